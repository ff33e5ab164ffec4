/*
 * Turns frame files into named SpriteFrame objects and holds one reference to each until it is
 * removed or replaced. load parses the file, settles the texture path, gets the texture through
 * textureFor and has readFrame bring each description into a common FrameInfo. Four containers
 * must stay in step: frames by name, aliases to names, loaded files, and the names each file
 * added. Removal by file, by name or for lack of use goes through removeSpriteFrameByName, which
 * also drops the aliases.
 */
#include "engine/services/SpriteFrameCache.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PValue.h"
#include "engine/services/TextureCache.h"

namespace plat {
namespace {

float real(const PValue& value) { return static_cast<float>(value.asReal(0)); }

// The common form into which readFrame brings every format; aliases are filled only by format 3.
struct FrameInfo {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Without a declared format the keys of each description tell it.
int formatOf(const PValue& desc, int declared) {
    // A negative value means that the file declares no format.
    if (declared >= 0) return declared;
    if (desc.has("textureRect")) return 3;
    if (desc.has("frame")) return 2;
    return 0;
}

// Returns false for a description that is no dictionary or lacks its format's rectangle key; load
// then skips that frame and goes on with the rest.
bool readFrame(const PValue& desc, int declared, FrameInfo& info) {
    if (!desc.isDict()) return false;
    const int format = formatOf(desc, declared);
    switch (format) {
        case 0:
            info.rect = Rect(real(desc["x"]), real(desc["y"]), real(desc["width"]), real(desc["height"]));
            info.offset = Vec2(real(desc["offsetX"]), real(desc["offsetY"]));
            info.originalSize = Size(std::abs(real(desc["originalWidth"])), std::abs(real(desc["originalHeight"])));
            return true;
        case 1:
        case 2:
            if (!desc.has("frame")) return false;
            info.rect = rectFromString(desc["frame"].asString());
            // Formats 1 and 2 share their keys, but "rotated" counts only in format 2.
            info.rotated = format == 2 && desc["rotated"].asBool(false);
            info.offset = pointFromString(desc["offset"].asString());
            info.originalSize = sizeFromString(desc["sourceSize"].asString());
            return true;
        case 3: {
            if (!desc.has("textureRect")) return false;
            const Rect textureRect = rectFromString(desc["textureRect"].asString());
            const Size spriteSize =
                desc.has("spriteSize") ? sizeFromString(desc["spriteSize"].asString()) : textureRect.size;
            // The position comes from textureRect and the size from spriteSize: a textureRect at
            // (10, 20) of 32 x 64 with a spriteSize of 30 x 60 gives a 30 x 60 rectangle at (10,
            // 20).
            info.rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            info.rotated = desc["textureRotated"].asBool(false);
            info.offset = pointFromString(desc["spriteOffset"].asString());
            info.originalSize = sizeFromString(desc["spriteSourceSize"].asString());
            for (const PValue& alias : desc["aliases"].asArray()) {
                if (alias.isString()) info.aliases.push_back(alias.asString());
            }
            return true;
        }
        default:
            return false;
    }
}

// The frame file's name with its extension replaced by ".png".
std::string defaultTextureName(const std::string& plist) {
    const size_t dot = plist.rfind('.');
    const size_t slash = plist.rfind('/');
    // A dot counts only after the last slash: "ui/menu.plist" gives "ui/menu.png", while
    // "art.v2/hero" keeps its directory and gives "art.v2/hero.png".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
}

Texture2D* textureFor(const std::string& path, const PValue& metadata) {
    TextureCache* cache = TextureCache::getInstance();
    // A texture already cached under this path wins, so sheets naming the same path share it and
    // the disk is not touched.
    if (Texture2D* cached = cache->textureForKey(path)) return cached;
    if (FileUtils::getInstance()->isFileExist(path)) {
        // When addImage gives null, control falls through to the virtual texture below.
        if (Texture2D* texture = cache->addImage(path)) return texture;
    }
    // No image file behind the sheet (a test sheet, missing art): the texture has the size the
    // sheet declares.
    const Size size = sizeFromString(metadata["size"].asString());
    return cache->registerVirtual(path, static_cast<int>(size.width), static_cast<int>(size.height));
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache;
    return instance;
}

SpriteFrameCache::~SpriteFrameCache() {
    for (auto& entry : m_frames) entry.second->release();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return load(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, &textureFile);
}

bool SpriteFrameCache::load(const std::string& plist, const std::string* textureFile) {
    // Only the frame file's name is compared, so a repeated call with another texture path changes
    // nothing.
    if (m_loadedPlists.count(plist)) return true;
    const std::vector<uint8_t> data = FileUtils::getInstance()->getFileData(plist);
    if (data.empty()) {
        log("SpriteFrameCache: frame file \"%s\" not found", plist.c_str());
        return false;
    }
    const PValue root = PValue::parse(data);
    // Bytes that do not parse give a None value, whose members are None too, so the check below
    // catches them as well.
    const PValue& frames = root["frames"];
    if (!frames.isDict()) {
        log("SpriteFrameCache: \"%s\" is not a frame file", plist.c_str());
        return false;
    }
    const PValue& metadata = root["metadata"];
    // -1 stands for no declared format and passes on to formatOf. A declared format that is not a
    // number also becomes -1, but the next check rejects it because the key is present.
    const int format = metadata.has("format") ? static_cast<int>(metadata["format"].asInt(-1)) : -1;
    if (metadata.has("format") && (format < 0 || format > 3)) {
        log("SpriteFrameCache: \"%s\" has the unknown format %d", plist.c_str(), format);
        return false;
    }

    std::string texturePath;
    if (textureFile) {
        texturePath = *textureFile;
    } else {
        std::string name = metadata["realTextureFileName"].asString();
        if (name.empty()) name = metadata["textureFileName"].asString();
        // A name from the metadata is taken relative to the frame file's directory;
        // defaultTextureName already keeps that directory.
        texturePath = name.empty() ? defaultTextureName(plist) : FileUtils::directoryOf(plist) + name;
    }
    Texture2D* texture = textureFor(texturePath, metadata);

    std::vector<std::string>& added = m_framesOfPlist[plist];
    for (const auto& entry : frames.asDict()) {
        const std::string& name = entry.first;
        // A skipped name is not listed in added, so removing this file later leaves the earlier
        // file's frame in place.
        if (m_frames.count(name)) continue;  // the first frame of a name stays
        FrameInfo info;
        if (!readFrame(entry.second, format, info)) {
            log("SpriteFrameCache: frame \"%s\" of \"%s\" is malformed", name.c_str(), plist.c_str());
            continue;
        }
        // The creation reference becomes the cache's own, so there is no retain or autorelease
        // here; the frame itself retains the texture.
        auto* frame = new SpriteFrame(texture, info.rect, info.rotated, info.offset, info.originalSize);
        frame->setName(name);
        m_frames.emplace(name, frame);
        added.push_back(name);
        // Unlike frame names, a repeated alias is overwritten and points to the latest frame.
        for (const std::string& alias : info.aliases) m_aliases[alias] = name;
    }
    m_loadedPlists.insert(plist);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_framesOfPlist.find(plist);
    if (it != m_framesOfPlist.end()) {
        for (const std::string& name : it->second) removeSpriteFrameByName(name);
        m_framesOfPlist.erase(it);
    }
    // Forgetting the file lets a later addSpriteFramesWithFile read it again.
    m_loadedPlists.erase(plist);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    // Real names come before aliases, so an alias equal to a cached frame's name does not hide
    // that frame. The result is not retained for the caller.
    auto it = m_frames.find(name);
    if (it != m_frames.end()) return it->second;
    auto alias = m_aliases.find(name);
    if (alias == m_aliases.end()) return nullptr;
    it = m_frames.find(alias->second);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old frame is released: when the same frame is added again under its
    // name, releasing first could destroy it.
    frame->retain();
    // A frame that already has a name keeps it, so its name can differ from the key it is cached
    // under.
    if (frame->name().empty()) frame->setName(name);
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        m_frames.emplace(name, frame);
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) return;
    SpriteFrame* frame = it->second;
    m_frames.erase(it);
    for (auto alias = m_aliases.begin(); alias != m_aliases.end();) {
        alias = alias->second == name ? m_aliases.erase(alias) : std::next(alias);
    }
    // Released last because name may refer to the frame's own name string, which dies with the
    // frame and is still needed by the alias loop.
    frame->release();
}

int SpriteFrameCache::removeUnusedSpriteFrames() {
    // Names are collected first, since removing a frame erases from m_frames and would invalidate
    // the running iterator.
    std::vector<std::string> unused;
    for (const auto& entry : m_frames) {
        // A count of 1 is the cache's own reference.
        if (entry.second->refCount() == 1) unused.push_back(entry.first);
    }
    for (const std::string& name : unused) removeSpriteFrameByName(name);
    return static_cast<int>(unused.size());
}

void SpriteFrameCache::purge() {
    std::map<std::string, SpriteFrame*> old;
    // The map is emptied before any frame is released, so the cache no longer lists frames that
    // are being destroyed.
    old.swap(m_frames);
    m_aliases.clear();
    m_loadedPlists.clear();
    m_framesOfPlist.clear();
    for (auto& entry : old) entry.second->release();
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> out;
    out.reserve(m_frames.size());
    // Names come out in the map's sorted order, without aliases.
    for (const auto& entry : m_frames) out.push_back(entry.first);
    return out;
}

}  // namespace plat
