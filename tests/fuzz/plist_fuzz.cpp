// Resource files the engine reads: plist values (XML and binary), frame files through the
// sprite-frame cache, and image headers. None of it may crash or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PValue.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        plat::setLogEcho(false);
        return true;
    }();
    (void)once;

    const plat::PValue value = plat::PValue::parse(data, size);
    (void)value.toXml();

    int width = 0, height = 0;
    plat::imageSizeFromHeader(data, size, width, height);

    auto* files = plat::FileUtils::getInstance();
    files->addVirtualFile("fuzz/sheet.plist", std::vector<uint8_t>(data, data + size));
    auto* frames = plat::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("fuzz/sheet.plist");
    frames->removeSpriteFramesFromFile("fuzz/sheet.plist");
    files->removeVirtualFile("fuzz/sheet.plist");
    return 0;
}
