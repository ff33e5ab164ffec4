#pragma once
// The hall's web pages (payment, exchange, events, service): the web host of the connect
// information, the logged-on account and its password digest, and the page type, in the form
// "<host>/Base/LoginToPage?account=<account>&password=<digest>&type=<type>". The account is
// percent-encoded, so that no character of it changes the query. Main loop thread only.
#include <string>

std::string hallWebPageUrl(int type);
// Every byte but the unreserved ones (letters, digits, '-', '.', '_', '~') as %XX.
std::string percentEncode(const std::string& text);
