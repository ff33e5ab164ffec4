#pragma once
// The Java classes the client looks up in the host application, as JNI class names. The
// singleton's class and its package are the host's fixed contract (the native exports are
// named after them); the other three are this client's choice of host classes, kept here so
// that one place says what the host must provide.

// The host's singleton (pay view); its native methods are the Java_com_io_kwel_JniCaller_* exports.
#define HOST_JNI_CALLER_CLASS "com/io/kwel/JniCaller"
#define HOST_JNI_CALLER_SIGNATURE "()Lcom/io/kwel/JniCaller;"

// The host activity: web view and browser hand-off (static methods).
#define HOST_ACTIVITY_CLASS "com/io/kwel/PlazaActivity"
// AppActivity: the device identifier (static method).
#define HOST_APP_ACTIVITY_CLASS "com/io/kwel/AppActivity"
// GameJniHelper, in the host's package under the product's name: device name and manufacturer.
#define HOST_GAME_JNI_HELPER_CLASS "com/io/kwel/plaza/GameJniHelper"
