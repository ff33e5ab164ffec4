#pragma once
// The entry points the engine's platform layer runs for the host: library load, renderer
// start, one frame, background, foreground and application destruction. The JNI exports of
// jni/ are thin wrappers over these; tests and the desktop runner call them directly.
#include <jni.h>

// Hands the Java VM to the engine's JNI layer; returns the JNI version 1.4.
jint appLibraryLoad(JavaVM* vm);
// First call: sets the view's frame size, creates the application delegate and runs it
// (launch finished). Later calls (the GL context was re-created): restore the GL state, reload
// the textures and post "event_come_to_foreground".
void appRendererStart(int width, int height);
// One frame of the main loop.
void appFrame(float dt);
void appEnterBackground();
void appEnterForeground();
// Application destruction, then the director ends.
void appDestroy();
// Resource root and writable directory of the platform layer.
void appSetResourceRoot(const char* directory);
void appSetWritablePath(const char* directory);
// A resource folder looked up before the root (search paths in the order added).
void appAddSearchPath(const char* directory);
// The language of the string table (before the renderer starts; "en": English over Chinese).
void appSetLanguage(const char* language);
// Whether an application delegate exists (one per process at most).
bool appRunning();
