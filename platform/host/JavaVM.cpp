/*
 * Keeps the one VM pointer and finds the calling thread's JNI environment through it, attaching
 * the thread to the VM when GetEnv has none for it.
 */
#include "host/JavaVM.h"

#include <atomic>

namespace plat {
namespace host {
namespace {
std::atomic<JavaVM*> g_vm{nullptr};
}

void setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* javaVM() { return g_vm; }

JNIEnv* jniEnv() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK) return env;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    return env;
}

}  // namespace host
}  // namespace plat
