#pragma once
// The tables of a room and the seat rules.
//
// CTableViewFrame (ITableViewFrame) holds one CTableView (ITableView) per table of the room,
// created by ConfigTableFrame. The frame's lookup of a table view (GetTableViewItem) answers
// none, so the per-table operations of the frame have no effect: the server seats the player
// (queue request, automatic join) and nothing here is shown. The lookup is virtual, so a frame
// that answers its views can be derived.
//
// The seat rules (EfficacyTableRule, the sit-down, stand-up and lookon checks) and the table
// search (SearchGameTable) are the room connection's, written here as functions of what it
// knows (tagTableRuleContext); they read the global parameters (CParameterGlobal). A table
// the frame answers no view for is treated as a table that cannot be taken: a seat there is
// refused without message, a lookon is allowed (the lookon rules never read the table), and
// the search passes over it.
//
// Main loop thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "room/ClientUserItem.h"

class CParameterGame;
class ITableViewFrame;

// Texts of the seat rules (UTF-8; %s is a user's nick name).
constexpr char kTableInPlayText[] = "此游戏桌已经开始游戏了，暂时不能加入！";
constexpr char kTableDetestUserText[] = "您设置了不与不受欢迎的玩家游戏，此桌有您不欢迎的玩家 [ %s ] ！";
constexpr char kTableWinRateLowText[] = "[ %s ] 的胜率太低了，与您的设置不符！";
constexpr char kTableFleeRateHighText[] = "[ %s ] 的逃率太高了，与您的设置不符！";
constexpr char kTableScoreHighText[] = "[ %s ] 的积分太高了，与您的设置不符！";
constexpr char kTableScoreLowText[] = "[ %s ] 的积分太低了，与您的设置不符！";
constexpr char kSeatPlayingText[] = "您正在游戏中，暂时不能离开，请先结束当前游戏！";
constexpr char kSeatNoPlayRightText[] = "抱歉，您暂时没有加入游戏的权限！";
constexpr char kSeatNoLookonRightText[] = "抱歉，您暂时没有旁观游戏的权限！";

class ITableView {
public:
    virtual ~ITableView() = default;

    // Empty chairs among the table's chairs; firstEmpty gets the lowest, or INVALID_CHAIR.
    virtual uint16_t GetNullChairCount(uint16_t& firstEmpty) const = 0;
    virtual void InitTableView(uint16_t tableID, uint16_t chairCount, ITableViewFrame* frame) = 0;
    // None when chair is not a chair of the table.
    virtual IClientUserItem* GetClientUserItem(uint16_t chair) const = 0;
    // False when chair is not a chair of the table; else stores the user (null empties the
    // chair) and asks the frame to update the table.
    virtual bool SetClientUserItem(uint16_t chair, IClientUserItem* user) = 0;
    virtual void SetFocusFrame(bool focus) = 0;
    virtual void SetTableStatus(bool playing, bool locked) = 0;
    virtual bool GetPlayFlag() const = 0;
    virtual bool GetLockerFlag() const = 0;
};

class ITableViewFrame {
public:
    virtual ~ITableViewFrame() = default;

    virtual bool ConfigTableFrame(uint16_t tableCount, uint16_t chairCount, unsigned long serverRule,
                                  uint16_t serverType, uint16_t serverID) = 0;
    virtual uint16_t GetTableCount() const = 0;
    virtual uint16_t GetChairCount() const = 0;
    virtual IClientUserItem* GetClientUserItem(uint16_t table, uint16_t chair) = 0;
    virtual bool SetClientUserItem(uint16_t table, uint16_t chair, IClientUserItem* user) = 0;
    virtual bool GetPlayFlag(uint16_t table) = 0;
    virtual bool GetLockerFlag(uint16_t table) = 0;
    virtual void SetFocusFrame(uint16_t table, bool focus) = 0;
    virtual void SetTableStatus(uint16_t table, bool playing, bool locked) = 0;
    virtual bool FlashGameTable(uint16_t table) = 0;
    virtual bool FlashGameChair(uint16_t table, uint16_t chair) = 0;
    virtual bool UpdateTableView(uint16_t table) = 0;
    virtual ITableView* GetTableViewItem(uint16_t table) = 0;
    virtual uint16_t GetNullChairCount(uint16_t table, uint16_t& firstEmpty) = 0;
    virtual void SetTableStatus(bool playing) = 0;
    virtual bool VisibleTable(uint16_t table) const = 0;
};

class CTableView : public ITableView {
public:
    CTableView();

    uint16_t GetNullChairCount(uint16_t& firstEmpty) const override;
    // Chair counts above MAX_CHAIR are cut to MAX_CHAIR.
    void InitTableView(uint16_t tableID, uint16_t chairCount, ITableViewFrame* frame) override;
    IClientUserItem* GetClientUserItem(uint16_t chair) const override;
    bool SetClientUserItem(uint16_t chair, IClientUserItem* user) override;
    void SetFocusFrame(bool focus) override;
    void SetTableStatus(bool playing, bool locked) override;
    bool GetPlayFlag() const override { return m_bPlayFlag; }
    bool GetLockerFlag() const override { return m_bLockerFlag; }

    uint16_t GetTableID() const { return m_wTableID; }
    uint16_t GetChairCount() const { return m_wChairCount; }
    bool GetFocusFrame() const { return m_bFocusFrame; }

private:
    void UpdateFrame();

    bool m_bLockerFlag = false;
    bool m_bPlayFlag = false;
    bool m_bFocusFrame = false;
    uint16_t m_wTableID = 0;
    uint16_t m_wChairCount = 0;
    // By chair: none until the first user is seated, then m_wChairCount of them, so that a
    // room of many empty tables costs little.
    std::vector<IClientUserItem*> m_pIClientUserItem;
    ITableViewFrame* m_pITableViewFrame = nullptr;
};

class CTableViewFrame : public ITableViewFrame {
public:
    CTableViewFrame();
    ~CTableViewFrame() override;
    CTableViewFrame(const CTableViewFrame&) = delete;
    CTableViewFrame& operator=(const CTableViewFrame&) = delete;

    // Stores the counts, rule and type (the server ID is not used) and makes one view per
    // table; true.
    bool ConfigTableFrame(uint16_t tableCount, uint16_t chairCount, unsigned long serverRule,
                          uint16_t serverType, uint16_t serverID) override;
    uint16_t GetTableCount() const override { return m_wTableCount; }
    uint16_t GetChairCount() const override { return m_wChairCount; }
    // The per-table operations go to the table's view; without one they do nothing and
    // answer none / false / 0 (firstEmpty INVALID_CHAIR). SetClientUserItem answers true.
    IClientUserItem* GetClientUserItem(uint16_t table, uint16_t chair) override;
    bool SetClientUserItem(uint16_t table, uint16_t chair, IClientUserItem* user) override;
    bool GetPlayFlag(uint16_t table) override;
    bool GetLockerFlag(uint16_t table) override;
    void SetFocusFrame(uint16_t table, bool focus) override;
    void SetTableStatus(uint16_t table, bool playing, bool locked) override;
    // Nothing is drawn: false.
    bool FlashGameTable(uint16_t table) override;
    bool FlashGameChair(uint16_t table, uint16_t chair) override;
    bool UpdateTableView(uint16_t table) override;
    // None: see the top of this file.
    ITableView* GetTableViewItem(uint16_t table) override;
    uint16_t GetNullChairCount(uint16_t table, uint16_t& firstEmpty) override;
    void SetTableStatus(bool playing) override;
    bool VisibleTable(uint16_t table) const override { return table < m_wTableCount; }

    void SetMatchStatus(uint8_t status) { m_cbMatchStatus = status; }
    uint8_t GetMatchStatus() const { return m_cbMatchStatus; }
    void SetMatchNum(uint32_t waiting, uint32_t total) {
        m_dwWaitting = waiting;
        m_dwTotal = total;
    }
    uint32_t GetMatchWaitting() const { return m_dwWaitting; }
    uint32_t GetMatchTotal() const { return m_dwTotal; }
    uint32_t GetServerRule() const { return m_dwServerRule; }
    uint16_t GetServerType() const { return m_wServerType; }

    // Seat bookkeeping of the seat operations. Both do nothing unless table and chair are
    // valid and chair is not CHAIR_NO_PLACE. Vacate empties the seat when it holds user.
    void VacateUserSeat(uint16_t table, uint16_t chair, const IClientUserItem* user);
    void TakeUserSeat(uint16_t table, uint16_t chair, IClientUserItem* user);

protected:
    // The view ConfigTableFrame made for table, or none.
    CTableView* CreatedTableView(uint16_t table) const;

private:
    uint16_t m_wTableCount = 0;
    uint16_t m_wChairCount = 0;
    uint32_t m_dwServerRule = 0;
    uint16_t m_wServerType = 0;
    std::vector<std::unique_ptr<CTableView>> m_TableViewArray;
    uint32_t m_dwWaitting = 0;
    uint32_t m_dwTotal = 0;
    uint8_t m_cbMatchStatus = 0;
};

// What the table search looks for, and what it found.
struct tagSearchTable {
    bool bOneNull = false;       // a table with exactly one empty chair
    bool bTwoNull = false;       // a table with exactly two empty chairs
    bool bAllNull = false;       // a table with every chair empty
    bool bNotFull = false;       // a table with at least one chair taken and one empty
    bool bFilterPass = false;    // skip locked tables
    uint16_t wStartTableID = 0;
    uint16_t wResultTableID = INVALID_TABLE;
    uint16_t wResultChairID = INVALID_CHAIR;
};

// What the room connection knows when it checks a seat.
struct tagTableRuleContext {
    bool bServing = false;                     // service status is "serving"
    ITableViewFrame* pTableFrame = nullptr;    // none: every table is unknown
    uint32_t dwServerRule = 0;                 // SR_*
    IClientUserItem* pMeUserItem = nullptr;    // the player, or none
    const CParameterGame* pParameterGame = nullptr;  // the player's limits; none: no limits
    uint32_t dwUserRight = 0;                  // UR_CANNOT_*
    uint16_t wRequestTableID = INVALID_TABLE;  // the last seat request
    uint16_t wRequestChairID = INVALID_CHAIR;
};

// May the player take (or, with lookon, watch) the seat? On refusal message (at least
// LEN_TABLE_RULE_MESSAGE bytes, may be null) gets the reason, or an empty text when there
// is none to show. Rates compare as rate x 1000, truncated, over the full range.
bool EfficacyTableRule(const tagTableRuleContext& context, uint16_t table, uint16_t chair,
                       bool lookon, char* message);

// Looks for a table from search.wStartTableID on (wrapping around), skipping the player's
// table, tables in play, locked ones when asked, full ones and those the rule check refuses.
// True with the table and its lowest empty chair in the result; false with INVALID_*.
bool SearchGameTable(const tagTableRuleContext& context, tagSearchTable& search);

// The verdict of a seat operation before it sends anything: allowed, or refused with the
// prompt to show (style 1), or refused silently (empty prompt).
struct tagSeatDecision {
    bool bAllowed = false;
    std::string strPrompt;
};

// Sit-down checks: serving, neither the table nor the chair of the pending request (each
// when valid), not playing, the right to play, the table rule (real seats only), the lock
// (unprivileged players, when checkLock). The player (context.pMeUserItem) is required.
tagSeatDecision EfficacySitDown(const tagTableRuleContext& context, uint16_t table, uint16_t chair,
                                bool checkLock);
// Stand-up checks: serving, another seat than the pending request, not in a running game.
tagSeatDecision EfficacyStandUp(const tagTableRuleContext& context, uint16_t table, uint16_t chair);
// Lookon checks: serving, another seat than the pending request, not playing, the right to
// look on.
tagSeatDecision EfficacyLookon(const tagTableRuleContext& context, uint16_t table, uint16_t chair);
