/*
 * Asks the host's Java helper class for device texts through one shared routine. Each getter
 * passes a method name to askHelper, which makes the static call, logs a failure and hands the
 * text to the frame's text store, so callers get a pointer to read at once or copy.
 */
#include "plazz/DeviceInfo.h"

#include <string>

#include "engine/base/Log.h"
#include "host/JavaBridge.h"
#include "jni/HostNames.h"
#include "plazz/HostBridge.h"

namespace {

const char* askHelper(const char* method) {
    std::string text;
    const plat::host::JavaCallStatus status =
        plat::host::javaBridge()->callStaticString(HOST_GAME_JNI_HELPER_CLASS, method, "()Ljava/lang/String;", text);
    if (status == plat::host::JavaCallStatus::NoVM) {
        plat::log("HostBridge: no Java VM, no device name (%s)", method);
    } else if (status != plat::host::JavaCallStatus::Done) {
        plat::log("HostBridge: %s.%s: %s", HOST_GAME_JNI_HELPER_CLASS, method, plat::host::describe(status));
    }
    // Any outcome but Done yields an empty text, even if the call had already written something.
    if (status != plat::host::JavaCallStatus::Done) text.clear();
    return hostFrameText(text);
}

}  // namespace

DeviceInfo* DeviceInfo::getInstance() {
    static DeviceInfo instance;
    return &instance;
}

const char* DeviceInfo::getDeviceNameAndManufacturer() { return askHelper("getDeviceNameAndManufacturer"); }

const char* DeviceInfo::getDeviceName() { return askHelper("getDeviceName"); }

const char* DeviceInfo::getManufacturer() { return askHelper("getDeviceName"); }
