// The library entry and the exports of the engine's platform layer: the host's renderer calls
// them on the engine's main thread (Java class com.io.kwel.PlazaRenderer).
#include <jni.h>

#include "plazz/AppEntry.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) { return appLibraryLoad(vm); }

JNIEXPORT void JNICALL Java_com_io_kwel_PlazaRenderer_nativeInit(JNIEnv*, jobject, jint width, jint height) {
    appRendererStart(width, height);
}

JNIEXPORT void JNICALL Java_com_io_kwel_PlazaRenderer_nativeRender(JNIEnv*, jobject, jfloat dt) { appFrame(dt); }

JNIEXPORT void JNICALL Java_com_io_kwel_PlazaRenderer_nativeOnPause(JNIEnv*, jobject) { appEnterBackground(); }

JNIEXPORT void JNICALL Java_com_io_kwel_PlazaRenderer_nativeOnResume(JNIEnv*, jobject) { appEnterForeground(); }

JNIEXPORT void JNICALL Java_com_io_kwel_PlazaRenderer_nativeOnDestroy(JNIEnv*, jobject) { appDestroy(); }

}  // extern "C"

// Where the platform layer finds the app's resources and may write its files. On a device the
// platform knows both; the desktop runner names them before the renderer starts.
extern "C" JNIEXPORT void plat_set_resource_root(const char* directory) { appSetResourceRoot(directory); }
extern "C" JNIEXPORT void plat_set_writable_path(const char* directory) { appSetWritablePath(directory); }
// A folder looked up before the resource root (the desktop runner's generated art).
extern "C" JNIEXPORT void plat_add_search_path(const char* directory) { appAddSearchPath(directory); }
// The language of the user-interface texts (the desktop runner's --lang; on a device the
// Chinese table).
extern "C" JNIEXPORT void plaza_set_language(const char* language) { appSetLanguage(language); }
