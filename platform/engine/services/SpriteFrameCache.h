#pragma once
// Sprite frames by name, loaded from frame files (plists). Main loop thread only.
//
// Frame files: a "frames" dictionary of name -> frame description, and "metadata" with
// "format", "textureFileName" (or "realTextureFileName") and "size". Descriptions of format 0
// ("x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight"),
// 1 and 2 ("frame", "offset", "rotated", "sourceSize") and 3 ("textureRect",
// "textureRotated", "spriteOffset", "spriteSourceSize", "aliases") are read; without a
// declared format each description's keys tell its format. The texture path
// is relative to the frame file's directory (without metadata: the frame file's name with
// ".png"). A texture file that is missing becomes a virtual texture of the metadata size.
// A frame name already cached keeps its first frame.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services/SpriteFrame.h"

namespace plat {

class SpriteFrameCache {
public:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    static SpriteFrameCache* getInstance();

    // Loads the frames of a frame file once (a second call does nothing and returns true);
    // false (and a log line) when the file is missing or not a frame file.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture path given (resource name, not relative to the plist).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Removes the frames that file added.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Null when missing (an alias finds its frame).
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    // Caches the frame under the name (replacing a frame of that name).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    // Drops frames that nobody but the cache holds; returns how many.
    int removeUnusedSpriteFrames();
    // Drops every frame and forgets the loaded files.
    void purge();

    // Test hooks.
    const std::set<std::string>& loadedPlists() const { return m_loadedPlists; }
    bool isPlistLoaded(const std::string& plist) const { return m_loadedPlists.count(plist) > 0; }
    size_t frameCount() const { return m_frames.size(); }
    std::vector<std::string> frameNames() const;

private:
    bool load(const std::string& plist, const std::string* textureFile);

    std::map<std::string, SpriteFrame*> m_frames;
    std::map<std::string, std::string> m_aliases;  // alias -> frame name
    std::set<std::string> m_loadedPlists;
    std::map<std::string, std::vector<std::string>> m_framesOfPlist;
};

}  // namespace plat
