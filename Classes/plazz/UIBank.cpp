/*
 * Shows the player's coins and bank balance and moves amounts between them through the insure
 * mission. SetUILayer picks one of three pages, and the OK button acts according to that page. A
 * request is checked locally for digits, cover and, when withdrawing, a password; then the old
 * connection is stopped, the loading display goes up and the mission sends. An answer of the
 * expected size takes the display down. Success writes both balances into the shared user data and
 * notifies the other screens, while a refusal shows the server's text and leaves the balances
 * alone.
 */
#include "plazz/UIBank.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/core/Layer.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "game_base/NodeHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/ShieldLayer.h"
#include "game_base/StringData.h"
#include "net/TextConvert.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/Loading2Layer.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"

namespace {

constexpr int kUntouchableChildTag = 200;
constexpr int kBoxMaxLength = 16;
constexpr float kBoxFontSize = 28;
constexpr int kBoxTouchPriority = -129;
const plat::Size kBoxSize(250, 56);
const plat::Color3B kBoxFontColour(225, 194, 255);
// The amounts of an answer body.
constexpr int kBankScoreOffset = 4;
// Offsets 4 and 8 hold 32-bit amounts, so the text starts right behind them at 12.
constexpr int kScoreOffset = 8;
constexpr int kTextOffset = 12;

// Null when there is no user object; the callers test for it.
tagGlobalUserData* userData() {
    CGlobalUserInfo* info = CGlobalUserInfo::GetInstance();
    return info ? info->GetGlobalUserData() : nullptr;
}

int32_t readInt32(const void* data, int offset) {
    int32_t value;
    // Copied bytewise because an offset into a message body need not be aligned for an int32_t.
    std::memcpy(&value, static_cast<const uint8_t*>(data) + offset, sizeof value);
    return value;
}

// An empty text passes, so the callers test for emptiness first.
bool onlyDigits(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The coins a typed text stands for, in score units: its leading digits times the money
// display's factor. The wire carries amounts as 32 bits and the hall reads them signed, so a
// text standing for more than INT32_MAX gives LLONG_MAX, which no score covers.
long long typedAmount(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the next multiplication by ten stays far inside a long long
        // however long the text is. 2147483648 is the first value to end here.
        if (value > INT32_MAX) return LLONG_MAX;
    }
    CParameterGlobal* global = CParameterGlobal::shared();
    long long factor = 1;
    for (unsigned i = 0; i < global->GetRadixPoint(); ++i) {
        factor *= 10;
        // Ten decimal places are the first to exceed the limit: 10^9 still fits, 10^10 does not.
        // Zero stays zero with any factor.
        if (factor > INT32_MAX) return value == 0 ? 0 : LLONG_MAX;
    }
    // Dividing the limit avoids an overflowing product. With two places the factor is 100 and the
    // quotient 21474836: that number passes, 21474837 gives LLONG_MAX.
    if (value != 0 && value > INT32_MAX / factor) return LLONG_MAX;
    return static_cast<long long>(global->GetExchange(static_cast<long>(value)));
}

plat::EditBox* makeBankBox(const plat::Vec2& position, const char* name) {
    plat::EditBox* box = plat::EditBox::create(kBoxSize, plat::Scale9Sprite::create());
    box->setPosition(position);
    box->setFontSize(kBoxFontSize);
    box->setMaxLength(kBoxMaxLength);
    box->setReturnType(plat::KeyboardReturnType::Done);
    box->setFontColor(kBoxFontColour);
    box->setText("");
    box->setTouchPriority(kBoxTouchPriority);
    box->setName(name);
    return box;
}

// A tab: one frame for both looks of each of its two items; index 1 is the active look.
plat::MenuItemToggle* makeTab(const char* inactiveFrame, const char* activeFrame, int tag, const plat::Vec2& position,
                              plat::Ref* target, plat::SEL_Menu selector) {
    // The inner items have no target of their own; the toggle carries the callback and the tag
    // that onBankClick reads.
    plat::MenuItemToggle* tab = plat::MenuItemToggle::create(
        target, selector, pfCreateMenuItemSpriteFrameName(inactiveFrame, inactiveFrame, nullptr, nullptr),
        pfCreateMenuItemSpriteFrameName(activeFrame, activeFrame, nullptr, nullptr), nullptr);
    tab->setTag(tag);
    tab->setPosition(position);
    return tab;
}

plat::Sprite* makePanel(const char* frame) {
    plat::Sprite* panel = plat::Sprite::createWithSpriteFrameName(frame);
    // An empty sprite stands in for a missing frame, so labels and boxes have a parent and the
    // page switch needs no null test.
    return panel ? panel : plat::Sprite::create();
}

}  // namespace

// The mission is created with the logon server's address, and the panel is its sink until the
// destructor clears it.
UIBank::UIBank() {
    const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
    m_pMission = std::make_unique<CGPInsureMission>(info.strLogonAddr.c_str(), info.nLogonPort);
    m_pMission->setMissionSink(this);
}

UIBank* UIBank::create() {
    auto* panel = new UIBank();
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

UIBank::~UIBank() {
    // Detached before the mission is destroyed, so no late answer reaches the panel. The observer
    // is removed for the same reason.
    m_pMission->setMissionSink(nullptr);
    plat::NotificationCenter::getInstance()->removeObserver(this, BANK_SCORE);
    plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kFrames);
    plat::TextureCache::getInstance()->removeTextureForKey(kTexture);
}

bool UIBank::init() {
    if (!plat::Node::init()) return false;
    // Must come before the panels, tabs and buttons, which look their pictures up by frame name.
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrames);
    pfCreateMaskLayer(this, &m_pShield);

    plat::Sprite* container = plat::Sprite::create();
    addChild(container);

    m_pTotalPanel = makePanel("bg_coin_total.png");
    m_pSavePanel = makePanel("bg_coin_save.png");
    m_pOutPanel = makePanel("bg_coin_withdraw.png");

    m_pScoreLabel = pfCreateLabelAtlas("vm_altas_font/plaza_bank_num_mywealth.png", 1);
    m_pBankScoreLabel = pfCreateLabelAtlas("vm_altas_font/plaza_bank_num_mywealth.png", 1);
    // The labels are used as a pair: if either is missing, neither is placed, and onUserScore
    // returns without writing.
    if (m_pScoreLabel && m_pBankScoreLabel) {
        m_pScoreLabel->setAnchorPoint(plat::Vec2(0, 0.5f));
        m_pScoreLabel->setPosition(712, 260);
        m_pScoreLabel->setName(kScoreLabelName);
        m_pBankScoreLabel->setAnchorPoint(plat::Vec2(0, 0.5f));
        m_pBankScoreLabel->setPosition(290, 260);
        m_pBankScoreLabel->setName(kBankScoreLabelName);
        m_pTotalPanel->addChild(m_pScoreLabel);
        m_pTotalPanel->addChild(m_pBankScoreLabel);
    }

    // The boxes become children of the save and withdraw panels, so those must exist by now; they
    // are then shown and hidden with their page.
    addBoxes();

    container->addChild(m_pTotalPanel);
    container->addChild(m_pSavePanel);
    container->addChild(m_pOutPanel);
    addItems(container);

    // Fills the labels once from the stored balances; later changes made elsewhere arrive as
    // BANK_SCORE.
    onUserScore(nullptr);
    plat::NotificationCenter::getInstance()->addObserver(this, plat::notifySel(&UIBank::onUserScore), BANK_SCORE);
    return true;
}

void UIBank::addItems(plat::Node* container) {
    // All five items share one callback, which tells them apart by tag.
    const plat::SEL_Menu click = plat::menuSel(&UIBank::onBankClick);
    plat::MenuItemSprite* close = pfCreateMenuItemSpriteFrameName("btn_pub_close_1.png", "btn_pub_close_2.png", this, click);
    close->setTag(kCloseTag);
    close->setPosition(477, 230);
    close->setName("bank_close");
    plat::MenuItemSprite* ok = pfCreateMenuItemSpriteFrameName("btn_pub_big_ok_1.png", "btn_pub_big_ok_2.png", this, click);
    ok->setTag(kOkTag);
    ok->setPosition(0, -175);
    ok->setName("bank_ok");
    m_pOkItem = ok;

    m_pSaveTab = makeTab("btn_coin_save01.png", "btn_coin_save02.png", kDepositTabTag, plat::Vec2(0, 143), this, click);
    m_pOutTab = makeTab("btn_coin_withdraw01.png", "btn_coin_withdraw02.png", kWithdrawTabTag, plat::Vec2(291, 143),
                        this, click);
    m_pTotalTab = makeTab("btn_coin_total01.png", "btn_coin_total02.png", kOverviewTabTag, plat::Vec2(-291, 143),
                          this, click);
    m_pSaveTab->setName("bank_tab_deposit");
    m_pOutTab->setName("bank_tab_withdraw");
    m_pTotalTab->setName("bank_tab_overview");

    plat::Menu* menu = plat::Menu::create(m_pTotalTab, m_pSaveTab, m_pOutTab, ok, close, nullptr);
    menu->setPosition(0, 0);
    container->addChild(menu);
}

void UIBank::addBoxes() {
    m_pSaveBox = makeBankBox(plat::Vec2(652, 243), kDepositBoxName);
    m_pSaveBox->setInputMode(plat::EditBoxInputMode::Numeric);
    m_pSavePanel->addChild(m_pSaveBox);
    m_pOutBox = makeBankBox(plat::Vec2(641, 266), kWithdrawBoxName);
    m_pOutPanel->addChild(m_pOutBox);
    // Only the withdraw page has a password box; a deposit is sent without a password.
    m_pPasswordBox = makeBankBox(plat::Vec2(641, 194), kPasswordBoxName);
    m_pPasswordBox->setInputMode(plat::EditBoxInputMode::Url);
    m_pPasswordBox->setInputFlag(plat::EditBoxInputFlag::Password);
    m_pOutPanel->addChild(m_pPasswordBox);
}

// Maps a page's tag to its tab; an unknown tag gives null.
plat::MenuItemToggle* UIBank::tab(int tag) const {
    switch (tag) {
    case kDepositTabTag: return m_pSaveTab;
    case kWithdrawTabTag: return m_pOutTab;
    case kOverviewTabTag: return m_pTotalTab;
    default: return nullptr;
    }
}

void UIBank::onExit() {
    plat::Node::onExit();
    if (auto* untouchable = dynamic_cast<plat::Layer*>(getChildByTag(kUntouchableChildTag))) {
        untouchable->setTouchEnabled(false);
    }
    if (m_pShield) {
        m_pShield->removeFromParent(true);
        // Cleared so that a second onExit does not touch the removed shield.
        m_pShield = nullptr;
    }
    // RoomScene observes this and resumes its online-count refresh as the panel leaves.
    plat::NotificationCenter::getInstance()->postNotification(BEGIN_UPDATE_ONLINE);
}

// --- pages --------------------------------------------------------------------------------------

void UIBank::SetUILayer(int page) {
    // Stored before the range test: a page outside the range leaves the display unchanged, and OK
    // then matches no branch in onBankClick.
    m_nCurPage = page;
    if (page < kDepositPage || page > kOverviewPage) return;
    // All three indexes are set on each change, so exactly one tab looks active, even when the
    // active tab itself was tapped.
    m_pTotalTab->setSelectedIndex(page == kOverviewPage ? 1 : 0);
    m_pSaveTab->setSelectedIndex(page == kDepositPage ? 1 : 0);
    m_pOutTab->setSelectedIndex(page == kWithdrawPage ? 1 : 0);
    ShowMyRmb(page == kOverviewPage);
    ShowStorageRmb(page == kDepositPage);
    ShowOutRmb(page == kWithdrawPage);
}

void UIBank::ShowMyRmb(bool show) { m_pTotalPanel->setVisible(show); }
void UIBank::ShowStorageRmb(bool show) { m_pSavePanel->setVisible(show); }
void UIBank::ShowOutRmb(bool show) { m_pOutPanel->setVisible(show); }

void UIBank::onBankClick(plat::Ref* sender) {
    auto* node = dynamic_cast<plat::Node*>(sender);
    if (node == nullptr) return;
    switch (node->getTag()) {
    case kDepositTabTag:
    case kWithdrawTabTag:
    // The tag is passed on as the page number, so each tab's tag must equal its page constant.
    case kOverviewTabTag: SetUILayer(node->getTag()); break;
    case kOkTag:
        if (m_nCurPage == kDepositPage) {
            SaveRmb();
        } else if (m_nCurPage == kWithdrawPage) {
            OutRmb();
        } else if (m_nCurPage == kOverviewPage) {
            // The parent may hold the last reference, so nothing after this call may use the
            // panel's members.
            removeFromParent(true);
        }
        break;
    case kCloseTag: removeFromParent(true); break;
    default: break;
    }
}

// --- requests -----------------------------------------------------------------------------------

bool UIBank::CheckStorageGold() {
    const tagGlobalUserData* user = userData();
    // A text too large to represent counts as LLONG_MAX and so fails this test. Missing user data
    // fails it too, so no request goes out.
    return user != nullptr && user->lUserScore >= typedAmount(m_pSaveBox->getText());
}

bool UIBank::CheckOutGold() {
    const tagGlobalUserData* user = userData();
    // Same test as for a deposit, but against the bank balance.
    return user != nullptr && user->lUserInsure >= typedAmount(m_pOutBox->getText());
}

void UIBank::SaveRmb() {
    const std::string text = m_pSaveBox->getText();
    // The order matters: the digit check accepts an empty text, and typedAmount reads only leading
    // digits, so "12a" must be turned away before it would count as 12.
    if (text.empty()) return showKeyMessage("bank_cash_gold");
    if (!onlyDigits(text)) return showKeyMessage("error_num");
    if (!CheckStorageGold()) return showKeyMessage("error_less_me");
    const long long amount = typedAmount(text);
    // Must come before save, because it stops a live connection and would otherwise cut off the
    // request just made.
    waitForAnswer();
    m_pMission->save(amount);
}

void UIBank::OutRmb() {
    const std::string text = m_pOutBox->getText();
    if (text.empty()) return showKeyMessage("bank_cash_gold");
    if (!onlyDigits(text)) return showKeyMessage("error_num");
    if (!CheckOutGold()) return showKeyMessage("error_less_bank");
    // Checked last, so a wrong amount is reported before a missing password.
    if (m_pPasswordBox->getText().empty()) return showKeyMessage("error_no_password");
    const long long amount = typedAmount(text);
    waitForAnswer();
    m_pMission->take(amount, m_pPasswordBox->getText().c_str());
}

void UIBank::waitForAnswer() {
    // A request on a connection that never answered would queue behind the lost one: each
    // request gets a fresh connection.
    if (m_pMission->isAlive()) m_pMission->stop();
    // The display is taken down by endWait when an answer of the right size arrives.
    pfShowLoading(-1, kAnswerWaitSeconds);
}

// --- answers ------------------------------------------------------------------------------------

bool UIBank::endWait(const void* data, int size) {
    // A body of another size is ignored as a whole: the loading display stays and no amount is
    // read. The answer handlers rely on this test before they read at fixed offsets.
    if (size != kAnswerSize || data == nullptr) return false;
    pfHideLoading();
    return true;
}

void UIBank::takeAmounts(const void* data) {
    if (tagGlobalUserData* user = userData()) {
        // The stored balances are replaced by the server's figures, not computed from the amount
        // sent.
        user->lUserScore = readInt32(data, kScoreOffset);
        user->lUserInsure = readInt32(data, kBankScoreOffset);
    }
    // The panel's own labels are refreshed directly; the two notifications are for the other
    // screens and come after the shared data is up to date.
    onUserScore(nullptr);
    plat::NotificationCenter* centre = plat::NotificationCenter::getInstance();
    centre->postNotification(USER_SCORE);
    centre->postNotification(USER_SCOREROOM);
}

void UIBank::onInsureSaveSuccess(void* data, int size) {
    if (!endWait(data, size)) return;
    takeAmounts(data);
    showKeyMessage("bank_save_success");
    // Emptied so that a second tap on OK cannot repeat the deposit.
    m_pSaveBox->setText("");
}

void UIBank::onInsureCashSuccess(void* data, int size) {
    if (!endWait(data, size)) return;
    takeAmounts(data);
    showKeyMessage("bank_cash_success");
    // The password goes with the amount, after a refusal as well, so each withdrawal needs it
    // typed again.
    m_pOutBox->setText("");
    m_pPasswordBox->setText("");
}

namespace {
// The refusal text of an answer: GBK from offset 12 to its zero or the end of the body.
std::string refusalText(const void* data, int size) {
    const char* text = static_cast<const char*>(data) + kTextOffset;
    // Limits the search for the zero to the body, since a text that fills it has no terminator.
    // endWait has already fixed the size.
    const size_t room = static_cast<size_t>(size - kTextOffset);
    return gbk_utf8(std::string(text, strnlen(text, room)));
}
}  // namespace

void UIBank::onInsureSaveError(void* data, int size) {
    if (!endWait(data, size)) return;
    // A refusal carries text that is shown as it comes; the amounts in the body are not read and
    // the balances stay.
    showMessage(refusalText(data, size));
    m_pSaveBox->setText("");
}

void UIBank::onInsureCashError(void* data, int size) {
    if (!endWait(data, size)) return;
    showMessage(refusalText(data, size));
    m_pOutBox->setText("");
    m_pPasswordBox->setText("");
}

// --- display ------------------------------------------------------------------------------------

void UIBank::onUserScore(plat::Ref*) {
    // The argument is unused, so init and takeAmounts can call this with null as well as the
    // notification centre.
    const tagGlobalUserData* user = userData();
    if (user == nullptr || m_pScoreLabel == nullptr || m_pBankScoreLabel == nullptr) return;
    m_pScoreLabel->setString(pfTtfToAtlas(static_cast<long>(user->lUserScore), 1));
    m_pBankScoreLabel->setString(pfTtfToAtlas(static_cast<long>(user->lUserInsure), 1));
}

void UIBank::showMessage(const std::string& text) { popup("", text, 1, 0, nullptr, nullptr, nullptr); }

// For the panel's own messages, looked up by key; the server's refusals go to showMessage
// directly.
void UIBank::showKeyMessage(const char* key) { showMessage(StringData::shared()->stringFromKey(key)); }
