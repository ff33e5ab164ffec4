/*
 * Resolves an image name to a texture, asking the cache before the disk so that textures cached
 * under non-file names are found.
 */
#include "engine/ui/ImageFile.h"

#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"

namespace plat {

Texture2D* textureOfImageFile(const std::string& file) {
    if (file.empty()) return nullptr;
    if (Texture2D* cached = TextureCache::getInstance()->textureForKey(file)) return cached;
    if (!FileUtils::getInstance()->isFileExist(file)) return nullptr;
    return TextureCache::getInstance()->addImage(file);
}

}  // namespace plat
