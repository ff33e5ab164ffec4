#pragma once
// The hall's web pages: "<host>/Base/LoginToPage?account=<a>&password=<digest>&type=<n>",
// logged on with the player's account and password digest (the user record's). Both are
// percent-encoded, so that no character of an account changes the query. Main loop thread.
#include <string>

// The page type numbers the mode screen and the user panel open.
enum HallPageType {
    kHallPageLoadMoney = 1,
    kHallPageExchange = 2,
    kHallPageEvent = 3,
    kHallPageAccount = 5,
    // The account page on the built-in web host, when the exchange switch is off.
    kHallPageAccountBuiltIn = 3,
    kHallPageService = 6,
};

// The page URL on the host with the logged-on user's account and password digest.
std::string hallPageUrl(const std::string& host, int type);
// Every byte but the unreserved ones (letters, digits, '-', '.', '_', '~') as %XX.
std::string percentEncode(const std::string& text);
