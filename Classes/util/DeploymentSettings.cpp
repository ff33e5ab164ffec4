/*
 * Builds one settings object on first use: the constructor puts in the defaults, loads the
 * dictionary, then lets the readers overwrite their members. The readers fetch through value(),
 * which answers a shared none value for an absent key, and store only after their checks have
 * passed, so a rejected entry leaves the earlier content standing. A pointer from shared() is dead
 * after purge(), and the next shared() call reads the file again.
 */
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
        // Only the low 32 bits are kept, so -1 becomes 0xFFFFFFFF.
        out = static_cast<uint32_t>(value.asInt());
        return true;
    }
    if (!value.isString()) return false;
    const std::string text = value.asString();
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x1F" gives 31, "010" is octal and gives 8, "10" gives ten.
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // Stopping short of the terminator refuses "12ab"; an empty text would pass that test, so it
    // is asked for separately.
    if (text.empty() || *end != '\0') return false;
    out = static_cast<uint32_t>(number);
    return true;
}

// Built-in key rows: a fixed, non-secret sequence per row, so that a build without a settings
// file still enciphers and deciphers consistently and the two modes differ.
DeploymentSettings::CipherKeyRows builtInCipherKeyRows() {
    DeploymentSettings::CipherKeyRows rows{};
    // Row 0 begins 17, 78, 139 and row 1 begins 43, 144, 245.
    for (size_t i = 0; i < DeploymentSettings::kCipherKeyRowLength; ++i) {
        rows[0][i] = static_cast<uint32_t>((i * 61 + 17) & 0xFF);
        rows[1][i] = static_cast<uint32_t>((i * 101 + 43) & 0xFF);
    }
    return rows;
}
}  // namespace

DeploymentSettings* DeploymentSettings::shared() {
    if (!s_settings) s_settings.reset(new DeploymentSettings);
    return s_settings.get();
}

void DeploymentSettings::purge() { s_settings.reset(); }

DeploymentSettings::DeploymentSettings() : m_cipherKeyRows(builtInCipherKeyRows()) {
    m_updateHosts.fill(kDefaultUpdateHost);
    auto* files = plat::FileUtils::getInstance();
    if (!files->isFileExist(kResourceName)) {
        plat::log("DeploymentSettings: %s not found, using the built-in defaults", kResourceName);
        return;
    }
    m_values = files->loadDictionary(kResourceName);
    // An empty dictionary counts as a failed load too, and loaded() stays false.
    if (m_values.empty()) {
        plat::log("DeploymentSettings: %s is not a settings dictionary, using the built-in defaults",
                  kResourceName);
        return;
    }
    m_loaded = true;
    readTextureKey();
    readHosts();
    readCipherKeyRows();
    readText("ip_unknown_area", m_ipUnknownArea);
}

void DeploymentSettings::readTextureKey() {
    const plat::PValue& key = value("texture_key");
    if (key.isNone()) return;
    // Collected apart from the member, so a bad third part cannot leave half of a new key in
    // place.
    std::array<uint32_t, 4> parts{};
    bool ok = key.isArray() && key.size() == parts.size();
    for (size_t i = 0; ok && i < parts.size(); ++i) ok = toUnsigned(key[i], parts[i]);
    if (!ok) {
        plat::log("DeploymentSettings: texture_key must be four 32-bit numbers, ignored");
        return;
    }
    m_textureKey = parts;
}

void DeploymentSettings::readText(const char* key, std::string& out) {
    const plat::PValue& text = value(key);
    if (text.isNone()) return;
    if (!text.isString() || text.asString().empty()) {
        plat::log("DeploymentSettings: %s must be a non-empty text, using \"%s\"", key, out.c_str());
        return;
    }
    out = text.asString();
}

void DeploymentSettings::readPort(const char* key, int& out) {
    const plat::PValue& port = value(key);
    if (port.isNone()) return;
    // A port written as text turns into -1 here and fails the range test, unlike the numbers
    // toUnsigned() accepts.
    const int64_t number = port.type() == plat::PValue::Type::Int ? port.asInt() : -1;
    if (number < 1 || number > 65535) {
        plat::log("DeploymentSettings: %s must be a port number from 1 to 65535, using %d", key, out);
        return;
    }
    out = static_cast<int>(number);
}

void DeploymentSettings::readHosts() {
    const plat::PValue& hosts = value("update_hosts");
    if (!hosts.isNone()) {
        bool ok = hosts.isArray() && hosts.size() >= 1 && hosts.size() <= kUpdateHostCount;
        for (size_t i = 0; ok && i < hosts.size(); ++i) ok = hosts[i].isString();
        if (ok) {
            // A valid list replaces all four slots: two texts fill slots 0 and 1 and empty slots 2
            // and 3, with no default left behind.
            for (size_t i = 0; i < kUpdateHostCount; ++i)
                m_updateHosts[i] = i < hosts.size() ? hosts[i].asString() : std::string();
        } else {
            plat::log("DeploymentSettings: update_hosts must be one to four texts, using the built-in hosts");
        }
    }

    // Must come before the copy to m_messageHost, which would otherwise keep the default host when
    // the file names another.
    readText("logon_host", m_logonHost);
    readPort("logon_port", m_logonPort);
    // The message server runs on the logon server's host.
    m_messageHost = m_logonHost;
    readPort("message_port", m_messagePort);
    readText("match_host", m_matchHost);
    readText("web_host", m_webHost);
    readText("download_page_android", m_downloadPageAndroid);
    readText("download_page_ios", m_downloadPageIOS);
}

void DeploymentSettings::readCipherKeyRows() {
    const plat::PValue& rows = value("cipher_key_rows");
    if (rows.isNone()) return;
    CipherKeyRows read{};
    bool ok = rows.isArray() && rows.size() == read.size();
    for (size_t r = 0; ok && r < read.size(); ++r) {
        // The row's size is settled before its entries are indexed; one bad number ends both loops
        // through ok.
        ok = rows[r].isArray() && rows[r].size() == kCipherKeyRowLength;
        for (size_t i = 0; ok && i < kCipherKeyRowLength; ++i) ok = toUnsigned(rows[r][i], read[r][i]);
    }
    if (!ok) {
        plat::log("DeploymentSettings: cipher_key_rows must be two rows of %zu numbers, using the built-in rows",
                  kCipherKeyRowLength);
        return;
    }
    m_cipherKeyRows = read;
}

const plat::PValue& DeploymentSettings::value(const std::string& key) const {
    auto it = m_values.find(key);
    // kNone has static storage, so the reference stays valid after the return.
    return it == m_values.end() ? kNone : it->second;
}
