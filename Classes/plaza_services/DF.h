#pragma once
// DF: the device and build facts the requests carry, and the MD5 digest text helper.
// One static instance (DF::shared()) from library load to unload. Main loop thread only
// (MD5Encrypt returns a text shared by every call).
#include <cstdint>
#include <string>

constexpr uint32_t PLAZA_VERSION = 0x06060003;

class DF {
public:
    static constexpr size_t kMachineIDSize = 33;
    static constexpr size_t kMobilePhoneSize = 12;
    static constexpr size_t kGameNameSize = 32;

    static DF* shared();

    // Sets the game facts; nothing in the client calls it, so they stay empty and zero.
    void init(uint16_t kindID, uint32_t playerCount, uint32_t version, const char* name, uint16_t platformID);

    // The lower-case hexadecimal MD5 digest of text (32 characters). The returned text is
    // shared and overwritten by the next call.
    static const char* MD5Encrypt(const char* text);

    static uint8_t GetDeviceType() { return 0; }
    static uint32_t GetPlazaVersion() { return PLAZA_VERSION; }
    static uint32_t GetFrameVersion() { return PLAZA_VERSION; }
    // Shared texts, empty in this client (room for 33 and 12 characters).
    static const char* GetMachineID();
    static const char* GetMobilePhone();

    uint16_t GetGameKindID() const { return m_wGameKindID; }
    uint16_t GetPlazzKindID() const { return m_wGameKindID; }
    uint32_t GetGamePlayer() const { return m_dwGamePlayer; }
    uint32_t GetGameVersion() const { return m_dwGameVersion; }
    uint16_t GetPlatformID() const { return m_wPlatformID; }
    // Copies the game name into out, at most kGameNameSize bytes with the terminator.
    void GetGameName(char* out) const;

private:
    std::string m_strGameName;
    uint32_t m_dwGameVersion = 0;
    uint16_t m_wGameKindID = 0;
    uint32_t m_dwGamePlayer = 0;
    uint16_t m_wPlatformID = 0;
};
