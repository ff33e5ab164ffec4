#pragma once
// The engine's JNI layer: the Java VM the host handed over at library load (none on a desktop
// run), and the JNI environment of the calling thread.
#include <jni.h>

namespace plat {
namespace host {

void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// The environment of the calling thread (attached on demand), or nullptr without a VM.
JNIEnv* jniEnv();

}  // namespace host
}  // namespace plat
