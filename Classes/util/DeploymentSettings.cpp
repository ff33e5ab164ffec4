#include "util/DeploymentSettings.h"

#include <cstdlib>
#include <memory>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {
std::unique_ptr<DeploymentSettings> s_settings;
const plat::PValue kNone;

// A number given as an integer or as a (hexadecimal "0x...") text.
bool toUnsigned(const plat::PValue& value, uint32_t& out) {
    if (value.type() == plat::PValue::Type::Int) {
        out = static_cast<uint32_t>(value.asInt());
        return true;
    }
    if (!value.isString()) return false;
    const std::string text = value.asString();
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0') return false;
    out = static_cast<uint32_t>(number);
    return true;
}
}  // namespace

DeploymentSettings* DeploymentSettings::shared() {
    if (!s_settings) s_settings.reset(new DeploymentSettings);
    return s_settings.get();
}

void DeploymentSettings::purge() { s_settings.reset(); }

DeploymentSettings::DeploymentSettings() {
    auto* files = plat::FileUtils::getInstance();
    if (!files->isFileExist(kResourceName)) {
        plat::log("DeploymentSettings: %s not found, using the built-in defaults", kResourceName);
        return;
    }
    m_values = files->loadDictionary(kResourceName);
    if (m_values.empty()) {
        plat::log("DeploymentSettings: %s is not a settings dictionary, using the built-in defaults",
                  kResourceName);
        return;
    }
    m_loaded = true;
    readTextureKey();
}

void DeploymentSettings::readTextureKey() {
    const plat::PValue& key = value("texture_key");
    if (key.isNone()) return;
    std::array<uint32_t, 4> parts{};
    bool ok = key.isArray() && key.size() == parts.size();
    for (size_t i = 0; ok && i < parts.size(); ++i) ok = toUnsigned(key[i], parts[i]);
    if (!ok) {
        plat::log("DeploymentSettings: texture_key must be four 32-bit numbers, ignored");
        return;
    }
    m_textureKey = parts;
}

const plat::PValue& DeploymentSettings::value(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? kNone : it->second;
}
