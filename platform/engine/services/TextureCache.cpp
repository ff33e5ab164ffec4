/*
 * Keeps one texture per key in a sorted map and owns one reference to each. addImage and
 * registerVirtual look the key up first and create a texture only on a miss. The individual and
 * bulk removals go through erase, which logs the key, unlinks the entry and then releases the
 * reference. A reload keeps the texture objects and drops just their decoded pixels, so pointers
 * to the textures stay valid across it.
 */
#include "engine/services/TextureCache.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace plat {

TextureCache* TextureCache::getInstance() {
    // Allocated once and not deleted here, so the destructor does not run for this instance at
    // program exit.
    static TextureCache* instance = new TextureCache;
    return instance;
}

TextureCache::~TextureCache() {
    for (auto& entry : m_textures) entry.second->release();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (Texture2D* cached = textureForKey(path)) return cached;
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getFileData(path);
    // Failures are not cached: the next call with the same path reads the file and logs again.
    if (bytes.empty()) {
        log("TextureCache: image \"%s\" not found", path.c_str());
        return nullptr;
    }
    int width = 0;
    int height = 0;
    // Tested ahead of the general size check so that this container gets its own log message; the
    // length test keeps memcmp within the data.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "CCZp", 4) == 0) {
        // The deployment's texture key does not encipher the stand-in art: refused, not guessed.
        log("TextureCache: \"%s\" is an enciphered container (CCZp), which is not supported", path.c_str());
        return nullptr;
    }
    // Only the size is read here. A file with a good header and a damaged body is still cached,
    // and the failure shows when pixels() decodes it.
    if (!imageSizeFromHeader(bytes.data(), bytes.size(), width, height)) {
        log("TextureCache: \"%s\" is not a PNG, JPEG or .pvr.ccz image", path.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D(path, width, height);
    // No retain: the reference from construction becomes the cache's own, given back in erase or
    // the destructor.
    m_textures.emplace(path, texture);
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    return it == m_textures.end() ? nullptr : it->second;
}

Texture2D* TextureCache::registerVirtual(const std::string& key, int pixelsWide, int pixelsHigh) {
    if (Texture2D* cached = textureForKey(key)) return cached;
    // Negative sides become 0, so -5 by 64 is registered as 0 by 64.
    auto* texture = new Texture2D(key, pixelsWide < 0 ? 0 : pixelsWide, pixelsHigh < 0 ? 0 : pixelsHigh, true);
    m_textures.emplace(key, texture);
    return texture;
}

void TextureCache::erase(std::map<std::string, Texture2D*>::iterator it) {
    Texture2D* texture = it->second;
    // At 8192 entries the oldest 4096 go, and the push below leaves 4097. Dropping half at once
    // avoids shifting the whole vector on each removal.
    if (m_removalLog.size() >= removalLogLimit()) {
        m_removalLog.erase(m_removalLog.begin(),
                           m_removalLog.begin() + static_cast<std::ptrdiff_t>(removalLogLimit() / 2));
    }
    // The key is copied before the map entry that holds it is destroyed.
    m_removalLog.push_back(it->first);
    m_textures.erase(it);
    // Released last, when the map no longer points at the texture, because this may delete it.
    texture->release();
}

bool TextureCache::removeTextureForKey(const std::string& key) {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) return false;
    erase(it);
    return true;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // Searches by pointer, so the cost grows with the cache; a texture that is not cached is
    // ignored.
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            erase(it);
            return;
        }
    }
}

int TextureCache::removeUnusedTextures() {
    int removed = 0;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // Taken before erase, which invalidates it but leaves iterators to other map entries
        // valid.
        auto next = std::next(it);
        // A count of 1 is the cache's own reference, so nobody else has retained the texture.
        if (it->second->refCount() == 1) {
            erase(it);
            ++removed;
        }
        it = next;
    }
    return removed;
}

void TextureCache::removeAllTextures() {
    while (!m_textures.empty()) erase(m_textures.begin());
}

void TextureCache::reloadAllTextures() {
    ++m_reloadAllCount;
    for (auto& entry : m_textures) {
        ++entry.second->m_reloadCount;
        // Bitmap pointers obtained earlier from pixels() dangle after this. Clearing m_decoded as
        // well is what makes the next call decode again; without it that call would return null.
        entry.second->m_pixels.reset();  // decoded again when next drawn
        entry.second->m_decoded = false;
    }
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(m_textures.size());
    // Keys come out in the map's sorted order, not in the order they were added.
    for (const auto& entry : m_textures) out.push_back(entry.first);
    return out;
}

void TextureCache::reset() {
    // Must come before the log is cleared, since each removal writes its key there.
    removeAllTextures();
    m_removalLog.clear();
    m_reloadAllCount = 0;
}

}  // namespace plat
