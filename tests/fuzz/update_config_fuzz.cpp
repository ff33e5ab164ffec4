// The update configuration answer of an update host: any body gives either a usable connect
// information or nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plazz/UpdateConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tagConnectInfo info;
    if (parseUpdateConfig(std::string(reinterpret_cast<const char*>(data), size), info) && info.nExchangeSwitch != 1)
        __builtin_trap();
    return 0;
}
