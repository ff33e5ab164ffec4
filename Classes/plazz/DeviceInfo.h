#pragma once
// DeviceInfo: device facts from the host's GameJniHelper. A singleton without state; main loop
// thread. Texts are valid until the end of the current frame and empty when the host does not
// have the method (or on a desktop run without a Java VM).
#include "engine/base/Export.h"

class PLAZA_EXPORT DeviceInfo {
public:
    static DeviceInfo* getInstance();

    // "getDeviceNameAndManufacturer": what the logon request carries as the device.
    const char* getDeviceNameAndManufacturer();
    // Both ask the host's "getDeviceName".
    const char* getDeviceName();
    const char* getManufacturer();

private:
    DeviceInfo() = default;
};
