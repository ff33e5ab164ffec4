/*
 * Looks for an id in three places in turn and stops at the first text that is not empty. Nothing
 * is cached, so each call asks the source again, and an id fetched before SetDeviceIDSource may
 * differ from one fetched after it.
 */
#include "plaza_services/GPMachineID.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "plaza_services/CMD_LogonServer.h"
#include "util/MD5Encrypt.h"
#include "util/UserDefault.h"

namespace {

CGPMachineID::DeviceIDSource s_deviceIDSource = nullptr;

const char kUdidGroup[] = "udid";
const char kUdidName[] = "udid";

std::string hostDeviceID() {
    const char* id = s_deviceIDSource ? s_deviceIDSource() : nullptr;
    if (id == nullptr) return std::string();
    std::string text(id);
    if (text.size() > LEN_GP_DEVICE_ID) text.resize(LEN_GP_DEVICE_ID);
    return text;
}

std::string newMachineID() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[96];
    // The fields have no padding or separators: 5 March 2024, 07:08:09 with random 42 gives 124,
    // 2, 5, 7, 8, 9, 42, so "1242578942". Seven ints of at most 11 characters need 77 bytes, which
    // fit in text.
    std::snprintf(text, sizeof text, "%d%d%d%d%d%d%d", local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(lrand48() % 10000));
    return text;
}

}  // namespace

void CGPMachineID::SetDeviceIDSource(DeviceIDSource source) { s_deviceIDSource = source; }

CGPMachineID::DeviceIDSource CGPMachineID::GetDeviceIDSource() { return s_deviceIDSource; }

std::string CGPMachineID::GetMachineID() {
    std::string id = hostDeviceID();
    if (!id.empty()) return id;
    UserDefault* settings = UserDefault::getInstance();
    id = settings->getStringForKey(kUdidGroup, kUdidName, "");
    if (id.size() > LEN_GP_DEVICE_ID) id.resize(LEN_GP_DEVICE_ID);
    if (!id.empty()) return id;
    id = newMachineID();
    // Only a newly made id is stored; a host id leaves the setting untouched.
    settings->setStringForKey(kUdidGroup, kUdidName, id);
    return id;
}

void CGPMachineID::GetMachineDigest(char out[33]) { CMD5Encrypt::EncryptData(GetMachineID().c_str(), out); }
