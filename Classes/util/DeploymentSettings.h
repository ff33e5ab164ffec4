#pragma once
// DeploymentSettings: the facts of one deployment of the client (texture key, hosts, key rows
// of the local string cipher, ...), read once from the resource "deployment.plist".
// A missing or malformed file is logged and every value keeps its built-in default; the
// built-in defaults point at the development hall on loopback and carry no secret. A single
// malformed value is logged and keeps its own default, the others are still read.
//
// Keys of the file (all optional):
//   texture_key            array of four 32-bit numbers (integers or "0x..." texts)
//   update_hosts           array of up to four texts "host[:port]", asked in this order for
//                          "<host>/download/update.html"; missing entries are empty
//   logon_host, logon_port         the logon server (port 1..65535)
//   message_port           the message server, on the logon server's host
//   match_host             base address of the announcement documents ("http://host[:port]")
//   web_host               base address of the web pages and the match ranking
//   download_page_android, download_page_ios   client download pages
//   cipher_key_rows        array of two arrays of 144 numbers (only the low byte is used):
//                          the first row for every mode but 0, the second for mode 0
//   ip_unknown_area        the text the IP location file puts in place of an unknown area
//                          (its publisher's site name); the build's file generator reads it too
//
// Main loop thread for shared() / purge(); the getters of a loaded instance may be read from
// any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/PValue.h"

class DeploymentSettings {
public:
    static constexpr const char* kResourceName = "deployment.plist";
    static constexpr size_t kUpdateHostCount = 4;
    static constexpr size_t kCipherKeyRowLength = 144;
    using CipherKeyRow = std::array<uint32_t, kCipherKeyRowLength>;
    using CipherKeyRows = std::array<CipherKeyRow, 2>;

    // Built-in defaults: the development hall on loopback.
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr int kDefaultLogonPort = 9185;
    static constexpr int kDefaultMessagePort = 9183;
    // The development hall's HTTP server: update configuration, web pages and documents.
    static constexpr const char* kDefaultUpdateHost = "127.0.0.1:9180";
    static constexpr const char* kDefaultWebHost = "http://127.0.0.1:9180";
    static constexpr const char* kDefaultDownloadPageAndroid = "http://127.0.0.1:9180/download/android.html";
    static constexpr const char* kDefaultDownloadPageIOS = "http://127.0.0.1:9180/download/ios.html";
    // The marker of the IP location file the build generates.
    static constexpr const char* kDefaultIpUnknownArea = "plaza.test";

    static DeploymentSettings* shared();
    static void purge();

    // The compressed-texture key, four 32-bit parts (0 when not configured).
    const std::array<uint32_t, 4>& textureKey() const { return m_textureKey; }

    // Hosts of the update configuration, in the order they are asked.
    const std::array<std::string, kUpdateHostCount>& updateHosts() const { return m_updateHosts; }
    // Default connect information, used until (or unless) the update configuration answers.
    const std::string& logonHost() const { return m_logonHost; }
    int logonPort() const { return m_logonPort; }
    const std::string& messageHost() const { return m_messageHost; }  // the logon host
    int messagePort() const { return m_messagePort; }
    const std::string& matchHost() const { return m_matchHost; }
    const std::string& webHost() const { return m_webHost; }
    const std::string& downloadPageAndroid() const { return m_downloadPageAndroid; }
    const std::string& downloadPageIOS() const { return m_downloadPageIOS; }

    // The IP location file's text for an unknown area (UTF-8).
    const std::string& ipUnknownArea() const { return m_ipUnknownArea; }

    // Key rows of the local string cipher: [0] for every mode but 0, [1] for mode 0.
    const CipherKeyRows& cipherKeyRows() const { return m_cipherKeyRows; }

    // The raw settings, for values other parts of the client read by key.
    const plat::PValue& value(const std::string& key) const;
    bool loaded() const { return m_loaded; }

private:
    DeploymentSettings();
    void readTextureKey();
    void readHosts();
    void readCipherKeyRows();
    void readText(const char* key, std::string& out);
    void readPort(const char* key, int& out);

    plat::PValue::Dict m_values;
    bool m_loaded = false;
    std::array<uint32_t, 4> m_textureKey{};
    std::array<std::string, kUpdateHostCount> m_updateHosts;
    std::string m_logonHost = kDefaultHost;
    int m_logonPort = kDefaultLogonPort;
    std::string m_messageHost = kDefaultHost;
    int m_messagePort = kDefaultMessagePort;
    std::string m_matchHost = kDefaultWebHost;
    std::string m_webHost = kDefaultWebHost;
    std::string m_downloadPageAndroid = kDefaultDownloadPageAndroid;
    std::string m_downloadPageIOS = kDefaultDownloadPageIOS;
    std::string m_ipUnknownArea = kDefaultIpUnknownArea;
    CipherKeyRows m_cipherKeyRows{};
};
