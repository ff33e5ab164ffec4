#pragma once
// CParameterGlobal: the hall's global parameters: server addresses and update facts
// (tagConnectInfo), the amount format (radix point), the current game key and room, the
// per-game and per-room parameters, the billboard list and the hand label.
//
// A singleton: shared() creates it on first use, purge() deletes it at the application's
// destruction. Main loop thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "plaza_services/GameListRecords.h"
#include "plaza_services/ParameterGame.h"
#include "plaza_services/PlazaDillboard.h"

// Server addresses and update facts. Filled from the update configuration (the JSON key of
// each field is given) or from the deployment's built-in defaults.
struct tagConnectInfo {
    std::string strLogonAddr;           // "logonAddr"
    int nLogonPort = 0;                 // "logonPort"
    std::string strMessageAddr;         // "messageAddr"
    int nMsgPort = 0;                   // "msgPort"
    std::string strMsgAddr;             // "msgAddr": the match / announcement host
    std::string strUrlAddr;             // "urlAddr": web pages and the match ranking
    int nVersionAndroid = 0;            // "versionAndroid"
    int nVersionIOS = 0;                // "versionIOS"
    std::string strDownloadUrlAndroid;  // "downloadUrlAndroid"
    std::string strDownloadUrlIOS;      // "downloadUrlIOS"
    int nExchangeSwitch = 0;            // 1 whenever the information is filled
    std::string strPaymentUrl;
};

constexpr int CLIENT_VERSION_ANDROID = 3;
constexpr int CLIENT_VERSION_IOS = 4;
constexpr size_t LEN_SPREADER = 64;

// Design frames of the hall and of the game tables.
constexpr float HALL_FRAME_WIDTH = 1440;
constexpr float HALL_FRAME_HEIGHT = 900;
constexpr float GAME_FRAME_WIDTH = 960;
constexpr float GAME_FRAME_HEIGHT = 640;

class CParameterGlobal {
public:
    // Room the amount texts need: GetRadixPoint_c and GetRadixPoint write at most this many
    // bytes, terminator included (longer texts are cut).
    static constexpr size_t kAmountTextSize = 64;

    static CParameterGlobal* shared();
    static void purge();

    ~CParameterGlobal();
    CParameterGlobal(const CParameterGlobal&) = delete;
    CParameterGlobal& operator=(const CParameterGlobal&) = delete;

    // The connect information the deployment settings give before any update configuration:
    // logon and message hosts and ports, match and web hosts, client versions 3 and 4, the
    // download pages, exchange switch 1.
    static tagConnectInfo DefaultConnectInfo();

    // --- amounts --------------------------------------------------------------------------------
    void SetRadixPoint(unsigned char radixPoint) { m_cbRadixPoint = radixPoint; }
    unsigned char GetRadixPoint() const { return m_cbRadixPoint; }
    // value / 10^radix with `places` decimals (the radix point when places is 0), computed in
    // single precision: 12345 with radix 2 and one place gives "123.4". out: kAmountTextSize bytes.
    void GetRadixPoint_c(char* out, long value, unsigned char places) const;
    // value x 0.1^radix (single precision) with one decimal; with trim, a fraction of at most
    // one half is dropped. Returns the written number x 10^radix, rounded to a whole number
    // ("2.3" with radix 2 gives 230). out: kAmountTextSize bytes.
    long GetRadixPoint(char* out, long value, bool trim) const;
    // value x 10^radix, integer arithmetic (wraps around on overflow).
    long GetExchange(long value) const;

    // --- connect information --------------------------------------------------------------------
    void InitConnectInfo(const tagConnectInfo& info) { m_ConnectInfo = info; }
    const tagConnectInfo& GetConnectInfo() const { return m_ConnectInfo; }
    // Sets both the payment page and the web host.
    void setPaymentUrl(const char* url);

    // --- hall frame -----------------------------------------------------------------------------
    // Re-attaches the shared GL view to the director and sets the design resolution to size
    // with the exact-fit policy (HALL_FRAME_* in the hall, GAME_FRAME_* in games).
    void SetFrameSize(const plat::Size& size);

    // --- billboard ------------------------------------------------------------------------------
    void AddPlazaDillboard(const CMD_GP_PlazaDillboard& dillboard);
    // Copies the record at index into out; false (out untouched) when there is none.
    bool GetPlazaDillboard(size_t index, CMD_GP_PlazaDillboard& out) const;
    size_t GetPlazaDillCount() const { return m_PlazaDillboards.size(); }

    // --- game and room parameters -----------------------------------------------------------------
    // The parameter of the kind's kind ID, created (with the kind's process name) when there is
    // none yet; nullptr for a null kind. Owned by this object.
    CParameterGame* GetParameterGame(const tagGameKind* kind);
    // The parameter of the server's ID, created when there is none; nullptr for a null server.
    CParameterServer* GetParameterServer(const tagGameServer* server);

    // --- current game and room ------------------------------------------------------------------
    void SetCurrentGameKey(int key) { m_nCurrentGameKey = key; }
    int GetCurrentGameKey() const { return m_nCurrentGameKey; }
    void SetCurrentServerID(int serverID) { m_nCurrentServerID = serverID; }
    int GetCurrentServerID() const { return m_nCurrentServerID; }

    void SetHandLabel(const std::string& label) { m_strHandLabel = label; }
    const std::string& GetHandLabel() const { return m_strHandLabel; }

    const char* GetSpreaderName() const { return m_szSpreaderName; }

    bool m_bLimitDetest = false;      // unwelcome-limit flag of the table rules
    bool m_bRuleFlag = false;         // bit 0 of the user rule record
    bool m_bNotifyUserInOut = false;  // user enter and leave texts
    int m_nClientVersionAndroid = CLIENT_VERSION_ANDROID;  // compared with the update configuration
    int m_nClientVersionIOS = CLIENT_VERSION_IOS;

private:
    CParameterGlobal();

    unsigned char m_cbRadixPoint = 0;
    int m_nCurrentGameKey = 0;
    int m_nCurrentServerID = 0;
    tagConnectInfo m_ConnectInfo;
    std::vector<CMD_GP_PlazaDillboard> m_PlazaDillboards;
    std::map<uint16_t, std::unique_ptr<CParameterGame>> m_ParameterGameMap;
    std::map<uint16_t, std::unique_ptr<CParameterServer>> m_ParameterServerMap;
    std::string m_strHandLabel;
    char m_szSpreaderName[LEN_SPREADER];
};
