/*
 * Shows a room's ranking in a panel that blocks touches to whatever lies beneath. init builds the
 * empty table and starts the per-frame update, setRoomServerId starts the fetch, and update polls
 * m_fetch until a text arrives, then parses it and fills the rows once. The caller must therefore
 * call setRoomServerId after create, or the table stays empty. The current player is looked up
 * twice, for the request address and for marking the player's own rows in red.
 */
#include "plazz/MatchInfoLayer.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "game_base/NodeHelpers.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/Loading2Layer.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"

namespace {

constexpr int kTouchPriority = -256;
// The scroll view and the menu sit one step ahead of the layer, which swallows every touch; behind
// it they would receive none.
constexpr int kInnerTouchPriority = -257;
constexpr int kLoadingAliveSeconds = 10;
const plat::Size kRowsView(457, 170);
const plat::Size kRowsContent(457, MatchInfoLayer::kRowCount * MatchInfoLayer::kRowHeight);
// An own entry after the ten best that ranks among them is a repeat of its row.
constexpr long long kShownRanks = 10;

// Who the player is: the room kernel's own record, or the logged-on user in the hall.
struct Player {
    uint32_t userID = 0;
    // Set only from the room kernel. In the hall it stays false, so no row counts as the player's
    // own.
    bool knowsGameID = false;
    long long gameID = 0;
};

Player currentPlayer() {
    Player player;
    IClientKernel* kernel = IClientKernel::get();
    // A missing kernel and a kernel without an own user record both lead to the hall branch below.
    if (IClientUserItem* me = kernel ? kernel->GetMeUserItem() : nullptr) {
        player.userID = me->GetUserID();
        player.knowsGameID = true;
        player.gameID = me->GetGameID();
    } else if (CGlobalUserInfo* user = CGlobalUserInfo::GetInstance()) {
        player.userID = user->GetGlobalUserData()->dwUserID;
    }
    return player;
}

bool isPlayer(const Player& player, const std::string& userNumber) {
    return player.knowsGameID && std::strtoll(userNumber.c_str(), nullptr, 10) == player.gameID;
}

plat::LabelTTF* rowLabel(const char* text, float x, float y, bool red) {
    plat::LabelTTF* label = plat::LabelTTF::create(text, "Arial", 20);
    // With this anchor x is the centre of a column and y the bottom edge of a row.
    label->setAnchorPoint(plat::Vec2(0.5f, 0));
    label->setPosition(x, y);
    if (red) label->setColor(plat::Color3B(255, 0, 0));
    return label;
}

}  // namespace

MatchInfoLayer* MatchInfoLayer::create() {
    auto* layer = new MatchInfoLayer;
    // A failed layer is deleted directly, as it has not been handed to the autorelease pool yet.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Covers a layer that is removed by another way than its confirm button.
MatchInfoLayer::~MatchInfoLayer() { m_fetch.abandon(); }

bool MatchInfoLayer::init() {
    if (!plat::LayerColor::initWithColor(plat::Color4B(0, 0, 0, 60))) return false;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kMatchFrames);

    m_pContainer = plat::Node::create();
    m_pContainer->setPosition(480, 320);
    addChild(m_pContainer);
    if (plat::Sprite* background = plat::Sprite::createWithSpriteFrameName("match_bg.png"))
        m_pContainer->addChild(background, -1);

    // The strip's first character is '0' and each cell is 30 by 34, so a digit is found by its
    // distance from '0': '7' is the eighth cell.
    m_pMatchNumber = plat::LabelAtlas::create("0", "vm_altas_font/match_info_num.png", 30, 34, '0');
    if (m_pMatchNumber) {
        m_pMatchNumber->setAnchorPoint(plat::Vec2(0.5f, 0.5f));
        m_pMatchNumber->setPosition(0, 112);
        m_pContainer->addChild(m_pMatchNumber);
    }

    m_pScrollView = plat::ScrollView::create(kRowsView);
    m_pScrollView->setDirection(plat::ScrollViewDirection::Vertical);
    m_pScrollView->setContentSize(kRowsContent);
    m_pScrollView->setPosition(-230, -120);
    m_pScrollView->setContentOffset(m_pScrollView->minContainerOffset());  // the top rows
    m_pScrollView->setTouchPriority(kInnerTouchPriority);
    m_pContainer->addChild(m_pScrollView);
    // Stripes lie under every second row, at 1, 3, 5, 7 and 9 row heights from the bottom. They
    // are added before the labels of fill, so the text is drawn over them.
    for (int i = 1; i <= 9; i += 2) {
        if (plat::Sprite* stripe = plat::Sprite::createWithSpriteFrameName("match_shadow.png")) {
            stripe->setAnchorPoint(plat::Vec2(0, 0));
            stripe->setPosition(0, i * kRowHeight);
            m_pScrollView->addChild(stripe);
        }
    }

    plat::MenuItemSprite* confirm = pfCreateMenuItemSpriteFrameName(
        "match_btn_confirm01.png", "match_btn_confirm02.png", this, plat::menuSel(&MatchInfoLayer::onBtnClick));
    m_pMenu = confirm ? plat::Menu::create(confirm, nullptr) : plat::Menu::create();
    m_pMenu->setPosition(0, 0);
    if (confirm) confirm->setPosition(0, -150);
    m_pMenu->setTouchPriority(kInnerTouchPriority);
    m_pContainer->addChild(m_pMenu);

    pfShowLoading(-1, kLoadingAliveSeconds);
    scheduleUpdate();
    return true;
}

void MatchInfoLayer::setRoomServerId(int serverID) {
    m_nServerId = serverID;
    const Player player = currentPlayer();
    char address[512];
    std::snprintf(address, sizeof address, "%s/Client/Json/RankInfoResult.aspx?iServerId=%d&userid=%u",
                  CParameterGlobal::shared()->GetConnectInfo().strUrlAddr.c_str(), serverID, player.userID);
    m_strAddress = address;
    if (!m_fetch.start(m_strAddress)) plat::log("MatchInfoLayer: the ranking fetch did not start");
}

// The removal comes last because it may drop the final reference to the layer; no member may be
// used after it.
void MatchInfoLayer::onBtnClick(plat::Ref* sender) {
    (void)sender;
    pfHideLoading();
    m_fetch.abandon();
    removeFromParent(true);
}

bool MatchInfoLayer::onTouchBegan(plat::Touch* touch) {
    (void)touch;
    return true;
}

void MatchInfoLayer::update(float dt) {
    (void)dt;
    std::string text;
    // A text of at most one character counts as no answer, and polling goes on with the next
    // frame.
    if (!m_fetch.takeText(text) || text.size() <= 1) return;
    // Stopped before parsing, so the document is handled once whether or not it can be read.
    unscheduleUpdate();
    std::vector<RankRow> rows;
    if (!parseRanking(text, rows)) {
        plat::log("MatchInfoLayer: the ranking of room %d is not a ranking document", m_nServerId);
        return;
    }
    fill(rows);
    pfHideLoading();
}

void MatchInfoLayer::fill(const std::vector<RankRow>& rows) {
    const Player player = currentPlayer();
    size_t count = rows.size();
    // The last row is left out when it is the player's own with an id of 10 or lower: id 4 drops
    // it, id 37 keeps it. Without a known game ID nothing is dropped.
    if (count > 0 && isPlayer(player, rows.back().userNumber) && rows.back().id <= kShownRanks) --count;
    if (count > static_cast<size_t>(kRowCount)) count = kRowCount;  // the rest lies below the rows
    for (size_t i = 0; i < count; ++i) {
        const RankRow& row = rows[i];
        char text[64];
        // Each row overwrites the number, so the batch of the last row shown is the one that
        // remains.
        if (m_pMatchNumber) {
            std::snprintf(text, sizeof text, "%lld", row.batchID);
            m_pMatchNumber->setString(text);
        }
        // Scroll content is measured from the bottom, so the order is turned round: row 0 gets
        // (kRowCount - 1) * kRowHeight at the top, and row kRowCount - 1 gets 0.
        const float y = static_cast<float>(kRowCount - static_cast<int>(i) - 1) * kRowHeight;
        const bool red = isPlayer(player, row.userNumber);
        std::snprintf(text, sizeof text, "%lld", row.id);
        m_pScrollView->addChild(rowLabel(text, 60, y, red));
        m_pScrollView->addChild(rowLabel(row.userNumber.c_str(), 185, y, red));
        std::snprintf(text, sizeof text, "%.2f", row.amount);
        m_pScrollView->addChild(rowLabel(text, 340, y, red));
    }
}

// Accepts the whole document or nothing: one entry with a missing or wrongly typed field returns
// false and leaves rows untouched. An empty array is valid and gives no rows.
bool MatchInfoLayer::parseRanking(const std::string& text, std::vector<RankRow>& rows) {
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested input cannot exhaust the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) return false;
    std::vector<RankRow> read;
    read.reserve(doc.Size());
    for (const rapidjson::Value& item : doc.GetArray()) {
        if (!item.IsObject()) return false;
        const auto id = item.FindMember("id");
        const auto number = item.FindMember("userNumber");
        const auto amount = item.FindMember("Amount");
        const auto batch = item.FindMember("BatchID");
        if (id == item.MemberEnd() || !id->value.IsInt64()) return false;
        if (number == item.MemberEnd() || !number->value.IsString()) return false;
        // IsNumber accepts whole numbers too, so an Amount of 5 is read as 5.0 and shown as
        // "5.00"; id and BatchID must be integers.
        if (amount == item.MemberEnd() || !amount->value.IsNumber()) return false;
        if (batch == item.MemberEnd() || !batch->value.IsInt64()) return false;
        RankRow row;
        row.id = id->value.GetInt64();
        row.userNumber.assign(number->value.GetString(), number->value.GetStringLength());
        row.amount = amount->value.GetDouble();
        row.batchID = batch->value.GetInt64();
        read.push_back(std::move(row));
    }
    // Swapped in only after each entry has passed, replacing whatever the caller's vector held.
    rows.swap(read);
    return true;
}
