#pragma once
// The bridge to the Java host, both ways.
//
// Calls into the host (main loop thread): the web view, the browser, the device identifier and
// the pay view, through plat::host::javaBridge(). A call whose class or method the host does
// not have does nothing. On a desktop run there is no Java VM: each call does nothing and logs
// what it would have done ("HostBridge: no Java VM, would open web page ..."); passwords in a
// logged URL's query are masked.
//
// Calls from the host (the Java_com_io_kwel_JniCaller_* exports of jni/ are thin wrappers over
// the host* functions below): each posts its notification straight to the engine's
// notification centre, so the host makes them on the engine's main loop thread.
//
// Texts returned to callers are held by the engine's autorelease pool: valid until the end of
// the current frame.
#include <string>

#include "engine/base/Export.h"

// Opens url in the host's web view: "showWeb_with_heigth" when withHeight is not 0, else "showWeb".
PLAZA_EXPORT void showWeb(const char* url, int withHeight);
// Opens url in the device's browser.
PLAZA_EXPORT void openUrlFromExplore(const char* url);
// The host's device identifier, or null when the host has no such method (or no VM).
// A null Java string comes back as "".
PLAZA_EXPORT const char* GetDeviceIDJNI();
// Opens the host's pay view. A second request less than 5 s (of CoTimer::getCurrentTime())
// after the last one that went through is dropped.
PLAZA_EXPORT void platformOpenPayView(int amount, const char* account, const char* nickname, const char* userID);
// The account system: settled to 0 (the client's own) on the first call, never asked of the host.
PLAZA_EXPORT int platformGetPlatform();

// Back to the state at program start (platform code unsettled, no pay view opened). For tests.
PLAZA_EXPORT void hostBridgeReset();

// What the host's calls do. Null texts are taken as "".
// Posts "PLATFORM_AUTH_SUCCESS" with MTData(0, 0, 0, t, t, third), t = platform + "_" + userID.
void hostAuthSuccess(const char* platform, const char* userID, const char* third);
// Posts "PLATFORM_AUTH_FAILURE" without an object.
void hostAuthFail();
// Posts "PLATFORM_GAME_EXIT" with MTData(code, 0, 0, "", "", "").
void hostExit(int code);
// Posts "INSURE_QUERY" with MTData(3, 0, 0, "", "", "").
void hostRefreshCoins();
// Posts "CONNECT_SERVER" with MTData(serverID, 0, 0, "", "", ""): the host asks to enter a room.
void hostConnectServer(unsigned serverID);
// The server ID of the first room of the kind in the game list, in server ID order; 0 when none
// (then the rooms of the kind are asked of the logon server, once per kind, as the mode screen does).
unsigned hostRoomOfKind(unsigned kindID);
// Ends a server-list request hostRoomOfKind started; the application's destruction calls it
// before the socket queue goes.
void hostEndServerListRequest();

// The text, held until the end of the current frame.
const char* hostFrameText(const std::string& text);
