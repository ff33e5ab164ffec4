#pragma once
// The machine id and its digest, sent with the logon and the registration.
//
// The machine id is the host's device id (at most 39 characters). When the host gives an
// empty text, the stored setting "udid" / "udid" is used; when that is empty too, a new id
// is made from the local time (years since 1900, month 0-11, day, hour, minute, second) and
// a random number below 10000, printed "%d%d%d%d%d%d%d", and stored there for later runs.
//
// The host's device id comes from a source function, which the application's launch step sets
// to the host bridge's GetDeviceIDJNI (the bridge sits above this library); none gives an
// empty id. Tests install their own.
// Main loop thread only (the stored settings and the device id source are not guarded).
#include <string>

class CGPMachineID {
public:
    // Returns the host's device id text, or null / an empty text when there is none.
    using DeviceIDSource = const char* (*)();

    // Null: no host device id.
    static void SetDeviceIDSource(DeviceIDSource source);
    static DeviceIDSource GetDeviceIDSource();

    // The machine id as described above.
    static std::string GetMachineID();
    // MD5 digest text of the machine id into out (33 bytes: 32 hex digits and a zero).
    static void GetMachineDigest(char out[33]);
};
