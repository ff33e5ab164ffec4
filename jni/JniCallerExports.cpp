// The native methods of the host's com.io.kwel.JniCaller: the host reports its own account
// logon, asks the client to exit or to refresh the coins. Thin wrappers over the host*
// functions of the bridge; the host calls them on the engine's main loop thread.
#include <jni.h>

#include <string>

#include "host/JavaStrings.h"
#include "plazz/HostBridge.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_io_kwel_JniCaller_jniCcAuthSuccess(JNIEnv* env, jobject, jstring platform,
                                                                    jstring userID, jstring third) {
    const std::string platformText = plat::host::javaStringToUtf8(env, platform);
    const std::string userText = plat::host::javaStringToUtf8(env, userID);
    const std::string thirdText = plat::host::javaStringToUtf8(env, third);
    hostAuthSuccess(platformText.c_str(), userText.c_str(), thirdText.c_str());
}

JNIEXPORT void JNICALL Java_com_io_kwel_JniCaller_jniCcAuthFail(JNIEnv*, jobject) { hostAuthFail(); }

JNIEXPORT void JNICALL Java_com_io_kwel_JniCaller_jniCcExit(JNIEnv*, jobject, jint code) { hostExit(code); }

JNIEXPORT void JNICALL Java_com_io_kwel_JniCaller_jniCcRefreshCoins(JNIEnv*, jobject) { hostRefreshCoins(); }

}  // extern "C"

// The host picks a room and asks the client to enter it (the hub's "CONNECT_SERVER" notice);
// the desktop runner's autopilot plays this part of the host. Main loop thread.
extern "C" JNIEXPORT void plaza_host_connect_server(unsigned serverID) { hostConnectServer(serverID); }

// The server ID of the first room of the game list of that kind (display order); 0 when the
// list holds none yet.
extern "C" JNIEXPORT unsigned plaza_room_of_kind(unsigned kindID) { return hostRoomOfKind(kindID); }
