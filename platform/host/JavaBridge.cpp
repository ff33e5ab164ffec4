/*
 * Chooses the bridge that Java calls go through: one atomic pointer holds an installed bridge, and
 * javaBridge falls back to the JNI one while it is null. It also builds call arguments and names
 * statuses.
 */
#include "host/JavaBridge.h"

#include <atomic>

namespace plat {
namespace host {
namespace {
std::atomic<IJavaBridge*> g_installed{nullptr};
}

const char* describe(JavaCallStatus status) {
    switch (status) {
    case JavaCallStatus::Done: return "done";
    case JavaCallStatus::NoVM: return "no Java VM";
    case JavaCallStatus::ClassMissing: return "class not found";
    case JavaCallStatus::MethodMissing: return "method not found";
    case JavaCallStatus::NullObject: return "singleton is null";
    case JavaCallStatus::Threw: return "Java exception";
    }
    return "unknown";
}

JavaArg JavaArg::integer(int32_t value) {
    JavaArg arg;
    arg.kind = Kind::Int;
    arg.intValue = value;
    return arg;
}

JavaArg JavaArg::string(const char* utf8) {
    JavaArg arg;
    arg.kind = Kind::String;
    arg.text = utf8 ? utf8 : "";
    return arg;
}

IJavaBridge* javaBridge() {
    // Read the pointer once, so that the test and the return use the same value.
    IJavaBridge* installed = g_installed;
    return installed ? installed : jniJavaBridge();
}

void setJavaBridge(IJavaBridge* bridge) { g_installed = bridge; }

}  // namespace host
}  // namespace plat
