#pragma once
// The hall's web pages: "<host>/Base/LoginToPage?account=<a>&password=<digest>&type=<n>",
// logged on with the player's account and password digest (the user record's).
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
