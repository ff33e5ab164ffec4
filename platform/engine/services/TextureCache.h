#pragma once
// Textures by key. The key is the path exactly as given (a double slash is kept), so a removal
// must name the key the texture was added under. The cache holds one reference to each
// texture. Main loop thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/services/Texture2D.h"

namespace plat {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    static TextureCache* getInstance();

    // The cached texture of the path, or a new one whose size comes from the PNG or JPEG header
    // of the resource file (FileUtils). Null (and a log line) when the file is missing or not
    // an image. The returned texture belongs to the cache: retain it to keep it.
    Texture2D* addImage(const std::string& path);
    Texture2D* textureForKey(const std::string& key) const;
    // A texture of the given size without an image file (sprite sheets whose texture is not
    // shipped, tests). An existing key keeps its texture.
    Texture2D* registerVirtual(const std::string& key, int pixelsWide, int pixelsHigh);

    // Exact key; false when no texture has it.
    bool removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    // Drops every texture that nobody but the cache holds; returns how many.
    int removeUnusedTextures();
    void removeAllTextures();
    // Renderer restart: every texture is reloaded (recorded).
    void reloadAllTextures();

    // Test hooks.
    size_t textureCount() const { return m_textures.size(); }
    std::vector<std::string> keys() const;
    // Keys of the textures removed, in removal order (at most removalLogLimit(); the oldest half
    // goes when full).
    const std::vector<std::string>& removalLog() const { return m_removalLog; }
    static constexpr size_t removalLogLimit() { return 8192; }
    int reloadAllCount() const { return m_reloadAllCount; }
    // Drops every texture and the logs.
    void reset();

private:
    void erase(std::map<std::string, Texture2D*>::iterator it);

    std::map<std::string, Texture2D*> m_textures;
    std::vector<std::string> m_removalLog;
    int m_reloadAllCount = 0;
};

}  // namespace plat
