#pragma once
// DeploymentSettings: the facts of one deployment of the client (texture key, hosts, key rows
// of the local string cipher, ...), read once from the resource "deployment.plist".
// A missing or malformed file is logged and every value keeps its built-in default; the
// built-in defaults point at the development hall on loopback and carry no secret.
#include <array>
#include <cstdint>
#include <string>

#include "engine/services/PValue.h"

class DeploymentSettings {
public:
    static constexpr const char* kResourceName = "deployment.plist";

    static DeploymentSettings* shared();
    static void purge();

    // The compressed-texture key, four 32-bit parts (0 when not configured).
    const std::array<uint32_t, 4>& textureKey() const { return m_textureKey; }

    // The raw settings, for values other parts of the client read by key.
    const plat::PValue& value(const std::string& key) const;
    bool loaded() const { return m_loaded; }

private:
    DeploymentSettings();
    void readTextureKey();

    plat::PValue::Dict m_values;
    bool m_loaded = false;
    std::array<uint32_t, 4> m_textureKey{};
};
