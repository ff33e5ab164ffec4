/*
 * Holds the names under which screens notify each other, so that poster and observer share one
 * spelling checked by the compiler. Being constexpr at namespace scope, the arrays have internal
 * linkage and each source file gets its own copy: compare names by their text, never by address.
 */
#pragma once
// The notification names of the whole client. Screens post and observe them through the
// engine's notification centre (synchronous) or MTNotification::postNotify (next frame).

// Scene flow, handled by the hub (MTNotificationImp).
constexpr const char LOGON_COMPLETE[] = "LOGON_COMPLETE";
constexpr const char MODE_COMPLETER[] = "MODE_COMPLETER";
// Posted by the room list's back button, at most once for each time that layer is set up.
constexpr const char MODE_COMPLETEL[] = "MODE_COMPLETEL";
constexpr const char ROOM_COMPLETE[] = "ROOM_COMPLETE";
constexpr const char BACK_TO_ROOM_LIST[] = "BACK_TO_ROOM_LIST";
constexpr const char MODE_SELECTED[] = "MODE_SELECTED";
constexpr const char CONNECT_SERVER[] = "CONNECT_SERVER";
constexpr const char BACK_TO_SERVER[] = "BACK_TO_SERVER";
constexpr const char GAME_EXIT_TIMEOUT[] = "GAME_EXIT_TIMEOUT";
constexpr const char PAYMENT_DISABLE[] = "PAYMENT_DISABLE";
constexpr const char PAYMENT_PRODUCT_NONE[] = "PAYMENT_PRODUCT_NONE";
constexpr const char PAYMENT_PAY[] = "PAYMENT_PAY";
constexpr const char PAYMENT_PAYING[] = "PAYMENT_PAYING";
constexpr const char PAYMENT_PAY_FINISH[] = "PAYMENT_PAY_FINISH";
constexpr const char PAYMENT_PAY_FAILED[] = "PAYMENT_PAY_FAILED";

// Application life cycle.
constexpr const char GAME_PAUSE[] = "GAME_PAUSE";
constexpr const char GAME_RESUME[] = "GAME_RESUME";
constexpr const char EVENT_COME_TO_FOREGROUND[] = "event_come_to_foreground";

// Logon screen and host platform.
constexpr const char SOCKET_ERROR[] = "SOCKET_ERROR";
constexpr const char UI_REGISTER_OPEN_REQUEST[] = "UI_REGISTER_OPEN_REQUEST";
constexpr const char UI_REGISTER_CLOSE[] = "UI_REGISTER_CLOSE";
constexpr const char UI_REGISTER_SUCCESS[] = "UI_REGISTER_SUCCESS";
constexpr const char PLATFORM_AUTH_SUCCESS[] = "PLATFORM_AUTH_SUCCESS";
constexpr const char PLATFORM_AUTH_FAILURE[] = "PLATFORM_AUTH_FAILURE";
constexpr const char PLATFORM_GAME_EXIT[] = "PLATFORM_GAME_EXIT";

// Hall data refreshes.
constexpr const char INSURE_QUERY[] = "INSURE_QUERY";
// Posted by the mode scene for profile data and for a successful profile operation alike.
constexpr const char USER_INFO[] = "USER_INFO";
constexpr const char USER_SCORE[] = "USER_SCORE";
// Makes the room list rewrite its two amounts from the global user data; the notification's
// argument is ignored there.
constexpr const char USER_SCOREROOM[] = "USER_SCOREROOM";
constexpr const char BEGIN_UPDATE_ONLINE[] = "BEGIN_UPDATE_ONLINE";
// Posted by the room list before it opens the bank.
constexpr const char END_UPDATE_ONLINE[] = "END_UPDATE_ONLINE";
constexpr const char BANK_SCORE[] = "BANK_SCORE";
// The text differs from the constant's name in case and underscore, so a literal "REMOVE_LOADING"
// would not match.
constexpr const char REMOVE_LOADING[] = "RemoveLoading";

// Table operations.
constexpr const char SYSTEM_OPERATE[] = "system_operate";
