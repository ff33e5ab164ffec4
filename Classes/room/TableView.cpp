/*
 * Keeps the users and flags of the room's tables and decides whether the player may sit down,
 * stand up or watch. A table view stores its users by chair and reports changes to its frame by
 * table ID. The frame owns the views, which ConfigTableFrame builds anew, while its calls by table
 * number go through GetTableViewItem and fall back to a default where that gives no view. The seat
 * rules are free functions that read a context passed in by the caller: both the table search and
 * the sit-down check rely on EfficacyTableRule for the limits on the users already seated.
 */
#include "room/TableView.h"

#include <cstdio>

#include "plaza_services/ParameterGame.h"
#include "plaza_services/ParameterGlobal.h"

// --- table view ----------------------------------------------------------------------------------

CTableView::CTableView() = default;

// Counts the free chairs and gives the lowest one: with 4 chairs and users on 0 and 2 it returns 2
// and sets firstEmpty to 1. On a full table firstEmpty stays INVALID_CHAIR.
uint16_t CTableView::GetNullChairCount(uint16_t& firstEmpty) const {
    firstEmpty = INVALID_CHAIR;
    uint16_t count = 0;
    for (uint16_t chair = 0; chair < m_wChairCount; ++chair) {
        if (GetClientUserItem(chair)) continue;
        if (firstEmpty == INVALID_CHAIR) firstEmpty = chair;
        ++count;
    }
    return count;
}

void CTableView::InitTableView(uint16_t tableID, uint16_t chairCount, ITableViewFrame* frame) {
    m_wTableID = tableID;
    // Capped at MAX_CHAIR, so a larger count from the caller cannot widen the table beyond it.
    m_wChairCount = chairCount < MAX_CHAIR ? chairCount : static_cast<uint16_t>(MAX_CHAIR);
    m_pIClientUserItem.clear();  // made with the first user seated
    m_pITableViewFrame = frame;
}

// The size check also covers a table where nobody has sat yet: its list is empty, so each chair
// reads as free.
IClientUserItem* CTableView::GetClientUserItem(uint16_t chair) const {
    return chair < m_pIClientUserItem.size() ? m_pIClientUserItem[chair] : nullptr;
}

// Puts a user on a chair, or frees it when user is null. A chair outside the table is refused
// before the list is touched. The pointer is not owned, so it must be taken out before the user's
// record goes away.
bool CTableView::SetClientUserItem(uint16_t chair, IClientUserItem* user) {
    if (chair >= m_wChairCount) return false;
    // The list gets its full size at once, which makes the index below valid for each chair that
    // passed the check.
    if (m_pIClientUserItem.empty()) m_pIClientUserItem.assign(m_wChairCount, nullptr);
    m_pIClientUserItem[chair] = user;
    UpdateFrame();
    return true;
}

void CTableView::SetFocusFrame(bool focus) {
    // Returning on an unchanged value saves the frame a needless update; SetTableStatus does the
    // same for its two flags.
    if (m_bFocusFrame == focus) return;
    m_bFocusFrame = focus;
    UpdateFrame();
}

void CTableView::SetTableStatus(bool playing, bool locked) {
    if (m_bPlayFlag == playing && m_bLockerFlag == locked) return;
    m_bPlayFlag = playing;
    m_bLockerFlag = locked;
    UpdateFrame();
}

void CTableView::UpdateFrame() {
    // The view works without a frame too; changes are then stored without a report.
    if (m_pITableViewFrame) m_pITableViewFrame->UpdateTableView(m_wTableID);
}

// --- table frame ---------------------------------------------------------------------------------

CTableViewFrame::CTableViewFrame() = default;
CTableViewFrame::~CTableViewFrame() = default;

// Replaces all tables with new, empty ones. Clearing the array destroys the old views, so a
// pointer taken earlier from CreatedTableView must not be used after this call.
bool CTableViewFrame::ConfigTableFrame(uint16_t tableCount, uint16_t chairCount,
                                       unsigned long serverRule, uint16_t serverType,
                                       uint16_t serverID) {
    (void)serverID;
    m_wTableCount = tableCount;
    m_wChairCount = chairCount;
    m_dwServerRule = static_cast<uint32_t>(serverRule);
    m_wServerType = serverType;
    m_TableViewArray.clear();
    m_TableViewArray.reserve(tableCount);
    for (uint16_t table = 0; table < tableCount; ++table) {
        auto view = std::make_unique<CTableView>();
        // Each view gets its array index as table ID, which is what lets CreatedTableView find it
        // by number.
        view->InitTableView(table, chairCount, this);
        m_TableViewArray.push_back(std::move(view));
    }
    return true;
}

// Gives null for a number past the last table. The frame keeps ownership of the view returned.
CTableView* CTableViewFrame::CreatedTableView(uint16_t table) const {
    return table < m_TableViewArray.size() ? m_TableViewArray[table].get() : nullptr;
}

ITableView* CTableViewFrame::GetTableViewItem(uint16_t table) {
    (void)table;
    return nullptr;
}

// Null can mean a free chair or a table without a view; the caller cannot tell the two apart.
IClientUserItem* CTableViewFrame::GetClientUserItem(uint16_t table, uint16_t chair) {
    ITableView* view = GetTableViewItem(table);
    return view ? view->GetClientUserItem(chair) : nullptr;
}

bool CTableViewFrame::SetClientUserItem(uint16_t table, uint16_t chair, IClientUserItem* user) {
    if (ITableView* view = GetTableViewItem(table)) view->SetClientUserItem(chair, user);
    return true;
}

bool CTableViewFrame::GetPlayFlag(uint16_t table) {
    ITableView* view = GetTableViewItem(table);
    return view ? view->GetPlayFlag() : false;
}

bool CTableViewFrame::GetLockerFlag(uint16_t table) {
    ITableView* view = GetTableViewItem(table);
    return view ? view->GetLockerFlag() : false;
}

void CTableViewFrame::SetFocusFrame(uint16_t table, bool focus) {
    if (ITableView* view = GetTableViewItem(table)) view->SetFocusFrame(focus);
}

void CTableViewFrame::SetTableStatus(uint16_t table, bool playing, bool locked) {
    if (ITableView* view = GetTableViewItem(table)) view->SetTableStatus(playing, locked);
}

bool CTableViewFrame::FlashGameTable(uint16_t table) {
    (void)GetTableViewItem(table);
    return false;
}

bool CTableViewFrame::FlashGameChair(uint16_t table, uint16_t chair) {
    (void)chair;
    (void)GetTableViewItem(table);
    return false;
}

bool CTableViewFrame::UpdateTableView(uint16_t table) {
    (void)GetTableViewItem(table);
    return false;
}

uint16_t CTableViewFrame::GetNullChairCount(uint16_t table, uint16_t& firstEmpty) {
    // Set before the lookup, so the caller has a defined chair even when there is no view and the
    // count is 0.
    firstEmpty = INVALID_CHAIR;
    ITableView* view = GetTableViewItem(table);
    return view ? view->GetNullChairCount(firstEmpty) : 0;
}

void CTableViewFrame::SetTableStatus(bool playing) { (void)playing; }

namespace {

// CHAIR_NO_PLACE is a chair value that names no seat: SearchGameTable gives it together with table
// 0, so testing the table alone would not be enough.
bool IsPlace(uint16_t table, uint16_t chair) {
    return table != INVALID_TABLE && chair != INVALID_CHAIR && chair != CHAIR_NO_PLACE;
}

}  // namespace

void CTableViewFrame::VacateUserSeat(uint16_t table, uint16_t chair, const IClientUserItem* user) {
    if (!IsPlace(table, chair) || !user) return;
    // Frees the chair only if this user still holds it; a late report about a former occupant must
    // not remove whoever sits there now.
    if (GetClientUserItem(table, chair) == user) SetClientUserItem(table, chair, nullptr);
}

void CTableViewFrame::TakeUserSeat(uint16_t table, uint16_t chair, IClientUserItem* user) {
    if (!IsPlace(table, chair)) return;
    SetClientUserItem(table, chair, user);
}

// --- seat rules ----------------------------------------------------------------------------------

namespace {

// The buffer must hold LEN_TABLE_RULE_MESSAGE characters. Longer text is cut and still terminated,
// and a caller that wants no text passes null.
void SetMessage(char* message, const char* format, const char* nickName) {
    if (!message) return;
    std::snprintf(message, LEN_TABLE_RULE_MESSAGE, format, nickName);
}

// rate x 1000, truncated; kept whole (a percentage x 1000 needs more than 16 bits). The
// product is taken in float, the rate's own precision: a rate such as 5.6 (stored as
// 5.5999999) then gives 5600, where a wider product would truncate to 5599.
uint32_t RateValue(float rate) {
    const float value = rate * 1000.0f;
    // Zero and negative rates give 0, because converting a negative float to an unsigned type is
    // not defined.
    return value <= 0.0f ? 0u : static_cast<uint32_t>(value);
}

// The first rule the user breaks, or null.
const char* BrokenRule(const IClientUserItem& user, const CParameterGame* limits, bool limitDetest) {
    // The detest check comes before the null test on limits, so it works even without game
    // settings.
    if (limitDetest && user.GetUserCompanion() == CP_DETEST) return kTableDetestUserText;
    if (!limits) return nullptr;
    // The limits are on the same scale of 1000: a rate of 45.5 becomes 45500 and fails a minimum
    // of 50000. A rate equal to the limit passes, here and for the flee rate.
    if (limits->m_bLimitWinRate && RateValue(user.GetUserWinRate()) < limits->m_wMinWinRate) {
        return kTableWinRateLowText;
    }
    if (limits->m_bLimitFleeRate && RateValue(user.GetUserFleeRate()) > limits->m_wMaxFleeRate) {
        return kTableFleeRateHighText;
    }
    // Both bounds are inclusive: with limits of 100 and 500, scores of 100 and 500 pass, while 99
    // and 501 fail.
    if (limits->m_bLimitGameScore) {
        if (user.GetUserScore() > limits->m_lMaxGameScore) return kTableScoreHighText;
        if (user.GetUserScore() < limits->m_lMinGameScore) return kTableScoreLowText;
    }
    return nullptr;
}

// INVALID_TABLE for a player without a record lets the search compare table numbers without a null
// check.
uint16_t MyTableID(const tagTableRuleContext& context) {
    return context.pMeUserItem ? context.pMeUserItem->GetTableID() : INVALID_TABLE;
}

// Table and chair must both match, so a request for another chair at the same table does not
// count.
bool IsPendingRequest(const tagTableRuleContext& context, uint16_t table, uint16_t chair) {
    return table == context.wRequestTableID && chair == context.wRequestChairID;
}

// Relies on a new tagSeatDecision starting out as not allowed; only Allow sets the flag.
tagSeatDecision Refuse(const char* prompt = "") {
    tagSeatDecision decision;
    decision.strPrompt = prompt;
    return decision;
}

tagSeatDecision Allow() {
    tagSeatDecision decision;
    decision.bAllowed = true;
    return decision;
}

}  // namespace

// Decides whether a table admits the player, either to sit or, with lookon, to watch. Watching
// needs only a serving room and numbers in range. Sitting also needs a view, a table not in play
// unless the room allows joining, and seated users who break none of the player's limits. When
// given, message must hold LEN_TABLE_RULE_MESSAGE characters.
bool EfficacyTableRule(const tagTableRuleContext& context, uint16_t table, uint16_t chair,
                       bool lookon, char* message) {
    // Emptied first, so a refusal without a reason leaves an empty text instead of old buffer
    // contents.
    if (message) message[0] = '\0';
    ITableViewFrame* frame = context.pTableFrame;
    if (!context.bServing || !frame) return false;
    if (table >= frame->GetTableCount() || chair >= frame->GetChairCount()) return false;

    ITableView* view = frame->GetTableViewItem(table);
    if (view && view->GetPlayFlag() && !(context.dwServerRule & SR_ALLOW_DYNAMIC_JOIN)) {
        if (lookon) return true;
        if (message) std::snprintf(message, LEN_TABLE_RULE_MESSAGE, "%s", kTableInPlayText);
        return false;
    }
    if (lookon) return true;
    // Without a view the players at the table cannot be checked: the seat is refused.
    if (!view) return false;
    // A player with a master order skips the limits below, but not the checks above on range and
    // play.
    if (context.pMeUserItem && context.pMeUserItem->GetMasterOrder() != 0) return true;

    const bool limitDetest = CParameterGlobal::shared()->m_bLimitDetest;
    const uint16_t chairCount = frame->GetChairCount();
    for (uint16_t seat = 0; seat < chairCount; ++seat) {
        IClientUserItem* user = view->GetClientUserItem(seat);
        // The limits describe whom the player accepts as company, so they are tested on the others
        // at the table and not on the player.
        if (!user || user == context.pMeUserItem) continue;
        if (const char* rule = BrokenRule(*user, context.pParameterGame, limitDetest)) {
            SetMessage(message, rule, user->GetNickName());
            return false;
        }
    }
    return true;
}

// Looks for a table with a free chair that fits the wanted kinds, starting at wStartTableID and
// trying each table once. On success the result fields hold the table and its lowest free chair.
bool SearchGameTable(const tagTableRuleContext& context, tagSearchTable& search) {
    ITableViewFrame* frame = context.pTableFrame;
    const uint16_t tableCount = frame ? frame->GetTableCount() : 0;
    const uint16_t chairCount = frame ? frame->GetChairCount() : 0;
    // In this kind of room no table is searched; the result names table 0 without a definite
    // chair.
    if ((context.dwServerRule & SR_ALLOW_DYNAMIC_JOIN) && chairCount >= MAX_CHAIR) {
        search.wResultTableID = 0;
        search.wResultChairID = CHAIR_NO_PLACE;
        return true;
    }
    const uint16_t myTable = MyTableID(context);
    for (unsigned i = 0; i < tableCount; ++i) {
        // Wraps past the last table: with 10 tables and a start of 8 the order is 8, 9, 0 and on
        // to 7. With no tables the loop does not run, so there is no division by zero.
        const uint16_t table = static_cast<uint16_t>((unsigned{search.wStartTableID} + i) % tableCount);
        search.wResultTableID = table;
        if (table == myTable) continue;
        ITableView* view = frame->GetTableViewItem(table);
        if (!view) continue;
        if (view->GetPlayFlag()) continue;
        // Locked tables are passed over only when the caller asks for it.
        if (search.bFilterPass && view->GetLockerFlag()) continue;
        const uint16_t empty = view->GetNullChairCount(search.wResultChairID);
        if (empty == 0) continue;
        // Passes a null message, as the reason for skipping a table is not needed during a search.
        if (!EfficacyTableRule(context, table, search.wResultChairID, false, nullptr)) continue;
        // One match is enough. At a table of 4 with one free chair both bOneNull and bNotFull fit;
        // with all 4 free only bAllNull does. If no kind is wanted, the search fails.
        if ((search.bOneNull && empty == 1) || (search.bTwoNull && empty == 2) ||
            (search.bNotFull && empty < chairCount) || (search.bAllNull && empty == chairCount)) {
            return true;
        }
    }
    // The loop has written each table it tried into the result, so a failed search must clear it.
    search.wResultTableID = INVALID_TABLE;
    search.wResultChairID = INVALID_CHAIR;
    return false;
}

// Checks a sit-down request in stages: room and player, pending request, the player's status and
// rights, then the table. The earlier stages need no view; checkLock adds the lock test at the
// end.
tagSeatDecision EfficacySitDown(const tagTableRuleContext& context, uint16_t table, uint16_t chair,
                                bool checkLock) {
    if (!context.bServing || !context.pMeUserItem) return Refuse();
    if (context.wRequestTableID != INVALID_TABLE && context.wRequestTableID == table) return Refuse();
    if (context.wRequestChairID != INVALID_CHAIR && context.wRequestChairID == chair) return Refuse();
    // The comparison depends on the order of the US_ values: each status above US_LOOKON blocks
    // sitting down.
    if (context.pMeUserItem->GetUserStatus() > US_LOOKON) return Refuse(kSeatPlayingText);
    if (context.dwUserRight & UR_CANNOT_PLAY) return Refuse(kSeatNoPlayRightText);

    // Without a definite chair, as in the search result with CHAIR_NO_PLACE, there is no seat to
    // examine and the table checks are skipped.
    const bool place = IsPlace(table, chair);
    if (place) {
        char message[LEN_TABLE_RULE_MESSAGE];
        if (!EfficacyTableRule(context, table, chair, false, message)) return Refuse(message);
    }
    // A lock does not stop a player with a master order.
    if (place && checkLock && context.pMeUserItem->GetMasterOrder() == 0 && context.pTableFrame &&
        context.pTableFrame->GetLockerFlag(table)) {
        return Refuse();
    }
    return Allow();
}

// Standing up is blocked from US_PLAYING upwards, and while a request for this very place is
// pending. The table and its other users play no part.
tagSeatDecision EfficacyStandUp(const tagTableRuleContext& context, uint16_t table, uint16_t chair) {
    if (!context.bServing || !context.pMeUserItem || IsPendingRequest(context, table, chair)) {
        return Refuse();
    }
    if (context.pMeUserItem->GetUserStatus() >= US_PLAYING) return Refuse(kSeatPlayingText);
    return Allow();
}

// Does not consult EfficacyTableRule, so neither a game in play nor the limits on seated users
// stop a watcher here; only the player's own status and right to watch count.
tagSeatDecision EfficacyLookon(const tagTableRuleContext& context, uint16_t table, uint16_t chair) {
    if (!context.bServing || !context.pMeUserItem || IsPendingRequest(context, table, chair)) {
        return Refuse();
    }
    if (context.pMeUserItem->GetUserStatus() >= US_PLAYING) return Refuse(kSeatPlayingText);
    if (context.dwUserRight & UR_CANNOT_LOOKON) return Refuse(kSeatNoLookonRightText);
    return Allow();
}
