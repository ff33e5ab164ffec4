#pragma once
// The resources a test reads as the runner finds them: the generated art of the build first
// (a search path), then the hand-written data plists of the source tree (the root).
#include <string>
#include <vector>

#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"

namespace plaza::test {

inline void useProjectResources() {
    plat::FileUtils* files = plat::FileUtils::getInstance();
    files->setResourceRoot(PLAZA_SOURCE_DIR "/resources");
    files->addSearchPath(PLAZA_ART_DIR);
}

// The sound files the audio engine was asked to preload or play that the resources lack.
inline std::vector<std::string> missingPlayedSounds() {
    std::vector<std::string> missing;
    for (const plat::AudioEngine::Call& call : plat::AudioEngine::getInstance()->calls()) {
        const bool opensFile = call.op == "playMusic" || call.op == "preloadMusic" || call.op == "playEffect" ||
                               call.op == "preloadEffect";
        if (opensFile && !plat::FileUtils::getInstance()->isFileExist(call.path)) missing.push_back(call.path);
    }
    return missing;
}

}  // namespace plaza::test
