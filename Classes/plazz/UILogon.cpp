/*
 * Builds the logon panel and turns a press on logon or sign-up into a notification for the rest of
 * the program. Both presses take the same path: they note in m_nBusyCode what the player wants,
 * then act at once if the parent scene knows the link information, or start a repeating check that
 * acts later. BeginLogon tests the version and the typed text before it posts
 * PLATFORM_AUTH_SUCCESS with account and password. The panel has to be a direct child of a
 * LogonScene, since the link information is reached through the parent.
 */
#include "plazz/UILogon.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/services/NotificationCenter.h"
#include "engine/ui/Animate.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
#include "net/TextConvert.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/CheckItemPair.h"
#include "plazz/HostBridge.h"
#include "plazz/Loading2Layer.h"
#include "plazz/LogonAccountStore.h"
#include "plazz/LogonEditBox.h"
#include "plazz/LogonMessages.h"
#include "plazz/LogonScene.h"
#include "plazz/MTData.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"
#include "plazz/ShowWeb.h"

namespace {

constexpr float kAnimationFrameSeconds = 0.092f;
constexpr int kForever = -1;  // loops of an animation that never ends
constexpr float kBoxWidth = 500, kBoxHeight = 60, kBoxFontSize = 80;
constexpr int kLoadingAliveSeconds = 10;
// Compared with the count of the whole run, not of one wait: checks 1 to 10 only look, and from
// the 11th on the default link information is set.
constexpr int kMaxWaitChecks = 10;
// Takes the address, the account and the password, in this order; both uses below have to pass the
// same three arguments.
constexpr const char* kCustomServicePage = "%s/Base/LoginToPage?account=%s&password=%s&type=6";

// The one-second checks of the whole run.
int g_waitCount = 0;

}  // namespace

// Returns null when the init fails. Otherwise the panel is autoreleased, so the caller has to add
// it to a parent or retain it to keep it.
UILogon* UILogon::createWithAccountInfo(const std::string& account, const std::string& password) {
    auto* panel = new UILogon();
    if (!panel->initWithAccountInfo(account, password)) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

int UILogon::waitCount() { return g_waitCount; }
void UILogon::resetWaitCountForTest() { g_waitCount = 0; }

// The menu and the boxes have to exist before the remembered choice is applied, because that step
// uses both check items and may clear the password box.
bool UILogon::initWithAccountInfo(const std::string& account, const std::string& password) {
    if (!plat::Layer::init()) return false;

    plat::Sprite* animation = plat::Sprite::create();
    animation->setPosition(0, 350);
    animation->runAction(pfCreateAnimate("velmora_login", kAnimationFrameSeconds, kForever));
    addChild(animation);

    addMenu();

    m_pLabel = plat::LabelTTF::create("", "Arial", 24);
    m_pLabel->setPosition(0, 94);
    addChild(m_pLabel);

    addBoxes(account, password);
    // The stored choice is applied as if the player had pressed the opposite item: remembering
    // counts as a press on the unchecked one. Without it the password passed in is dropped, while
    // the account stays filled in.
    if (logon_store::rememberPassword()) {
        onPWRecordClick(m_pRecordUnchecked);
    } else {
        onPWRecordClick(m_pRecordChecked);
        m_pPasswordBox->setText("");
    }
    return true;
}

void UILogon::addMenu() {
    plat::MenuItemSprite* logon = pfCreateMenuItemSpriteFrameName("btn_login_quick01.png", "btn_login_quick02.png",
                                                                  this, plat::menuSel(&UILogon::uiLogonCallback));
    logon->setPosition(237, -90);
    logon->setName(kLogonButtonName);

    plat::MenuItemSprite* signUp = pfCreateMenuItemSpriteFrameName(
        "btn_sign_up_quick01.png", "btn_sign_up_quick02.png", this, plat::menuSel(&UILogon::uiRegisterCallback));
    signUp->setPosition(-240, -90);
    signUp->setName(kRegisterButtonName);
    // Sign-up is offered only with a spreader name of at least two bytes: "a" hides the button,
    // "ab" shows it.
    signUp->setVisible(std::string(CParameterGlobal::shared()->GetSpreaderName()).size() >= 2);

    plat::MenuItemSprite* reset = pfCreateMenuItemSpriteFrameName("btn_resetting_01.png", "btn_resetting_02.png", this,
                                                                  plat::menuSel(&UILogon::uiClickCallback));
    reset->setPosition(-176, -174);
    reset->setTag(kResetTag);
    reset->setName(kResetButtonName);

    m_pRecordUnchecked = pfCreateMenuItemSpriteFrameName("btn_login_no_check.png", "btn_login_no_check.png", this,
                                                         plat::menuSel(&UILogon::onPWRecordClick));
    m_pRecordChecked = pfCreateMenuItemSpriteFrameName("btn_login_checked.png", "btn_login_checked.png", this,
                                                       plat::menuSel(&UILogon::onPWRecordClick));
    // The two items lie on the same spot and share one tag, so they look like a single check box
    // and onPWRecordClick accepts a press on either.
    for (plat::MenuItem* item : {m_pRecordUnchecked, m_pRecordChecked}) {
        item->setPosition(185, -176);
        item->setTag(kRecordTag);
    }
    m_pRecordUnchecked->setName(kRecordUncheckedName);
    m_pRecordChecked->setName(kRecordCheckedName);

    plat::Menu* menu = plat::Menu::create(logon, signUp, reset, m_pRecordUnchecked, m_pRecordChecked, nullptr);
    menu->setPosition(0, 0);
    addChild(menu);
}

void UILogon::addBoxes(const std::string& account, const std::string& password) {
    m_pAccountBox = makeLogonEditBox(plat::Size(kBoxWidth, kBoxHeight), kBoxFontSize, plat::Vec2(-235, 135), "logon_account_placeholder", kAccountBoxName);
    m_pPasswordBox = makeLogonEditBox(plat::Size(kBoxWidth, kBoxHeight), kBoxFontSize, plat::Vec2(-235, 45), "logon_password_placeholder", kPasswordBoxName);
    m_pPasswordBox->setInputFlag(plat::EditBoxInputFlag::Password);
    addChild(m_pAccountBox);
    addChild(m_pPasswordBox);
    m_pAccountBox->setText(account);
    m_pPasswordBox->setText(password);
}

// Null while the panel has no parent or hangs under another kind of node; callers have to test for
// it.
LogonScene* UILogon::logonScene() const { return dynamic_cast<LogonScene*>(getParent()); }

// Also called directly by initWithAccountInfo. A sender that is no menu item or has another tag is
// ignored.
void UILogon::onPWRecordClick(plat::Ref* sender) {
    auto* item = dynamic_cast<plat::MenuItem*>(sender);
    if (item == nullptr || item->getTag() != kRecordTag) return;
    swapCheckItems(item, m_pRecordUnchecked, m_pRecordChecked);
}

// Serves the reset and the custom service button, told apart by their tags.
void UILogon::uiClickCallback(plat::Ref* sender) {
    auto* node = dynamic_cast<plat::Node*>(sender);
    if (node == nullptr) return;
    if (node->getTag() == kResetTag) {
        m_pAccountBox->setText("");
        m_pPasswordBox->setText("");
    } else if (node->getTag() == kCustomServiceTag) {
        const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
        std::string url = info.strUrlAddr;
        if (info.nExchangeSwitch != 0) {
            // The first call only measures. An address of 10 characters gives 53, as the fixed
            // text adds 43; the buffer then gets 54 for the closing zero, and the resize cuts that
            // zero off again. With the switch at 0 the plain address is opened instead.
            const int size = std::snprintf(nullptr, 0, kCustomServicePage, info.strUrlAddr.c_str(), "", "");
            std::string page(static_cast<size_t>(size) + 1, '\0');
            std::snprintf(&page[0], page.size(), kCustomServicePage, info.strUrlAddr.c_str(), "", "");
            page.resize(static_cast<size_t>(size));
            url = page;
        }
        pfShowWeb(url, this, plat::Vec2(0, 90), 0.57f);
    }
}

// Not part of the init: the button appears only when this is called, in a menu of its own, and
// each call adds another one.
void UILogon::showItemCustom() {
    plat::MenuItemSprite* service = pfCreateMenuItemSpriteFrameName(
        "online_custom_service_1.png", "online_custom_service_2.png", this, plat::menuSel(&UILogon::uiClickCallback));
    service->setPosition(-600, -300);
    service->setTag(kCustomServiceTag);
    service->setName(kCustomServiceButtonName);
    plat::Menu* menu = plat::Menu::create(service, nullptr);
    menu->setPosition(0, 0);
    addChild(menu);
}

void UILogon::waitForLinkInfo() {
    schedule(plat::scheduleSel(&UILogon::CheckingDownloadConfigFile), 1.0f);
    pfShowLoading(-1, kLoadingAliveSeconds);
}

// The wish is noted before the test, because the delayed check has nothing else to tell it which
// button was pressed.
void UILogon::uiLogonCallback(plat::Ref*) {
    m_nBusyCode = kWaitLogon;
    LogonScene* scene = logonScene();
    if (scene && scene->isLinkInfoKnown()) {
        BeginLogon();
    } else {
        waitForLinkInfo();
    }
}

// Opens nothing itself: the sign-up panel is asked for by notification, and only once the link
// information is known.
void UILogon::uiRegisterCallback(plat::Ref*) {
    m_nBusyCode = kWaitRegister;
    LogonScene* scene = logonScene();
    if (scene && scene->isLinkInfoKnown()) {
        plat::NotificationCenter::getInstance()->postNotification(UI_REGISTER_OPEN_REQUEST);
    } else {
        waitForLinkInfo();
    }
}

// Runs once a second until the link information is known, then stops itself and carries out the
// noted wish. Without a logon scene it returns early, so that tick is not counted and the check
// stays scheduled.
void UILogon::CheckingDownloadConfigFile(float) {
    LogonScene* scene = logonScene();
    if (scene == nullptr) return;
    // The count carries over between waits: if a first wait took 4 checks, the second one reaches
    // the default on its 7th. Once past the limit, a new wait gets it on its first check.
    ++g_waitCount;
    if (g_waitCount > kMaxWaitChecks) scene->setDefaultLinkInfo();
    if (!scene->isLinkInfoKnown()) return;
    unschedule(plat::scheduleSel(&UILogon::CheckingDownloadConfigFile));
    pfHideLoading();
    // A press on the other button during the wait replaces the code, so the last press wins. The
    // code goes back to idle before the action, and an idle code ends the wait without one.
    if (m_nBusyCode == kWaitLogon) {
        m_nBusyCode = kIdle;
        BeginLogon();
    } else if (m_nBusyCode == kWaitRegister) {
        m_nBusyCode = kIdle;
        plat::NotificationCenter::getInstance()->postNotification(UI_REGISTER_OPEN_REQUEST);
    }
}

// The length is in bytes, as both callers pass the size of the string.
bool UILogon::CheckStr(const char* text, int length) { return logon_store::isLettersAndDigits(text, length); }

// Each failed test shows its own message and returns, so nothing is posted or stored unless all of
// them pass.
void UILogon::BeginLogon() {
    CParameterGlobal* global = CParameterGlobal::shared();
    const int newest = global->GetConnectInfo().nVersionAndroid;
    plat::log("nVersionAndroid is %d", newest);
    // A newest version of 0 or less turns the test off. With client version 5, a newest of 7 stops
    // the logon with the update popup, while 5 lets it go on.
    if (newest > 0 && newest > global->m_nClientVersionAndroid) {
        popup("", logonText("update_notify_title"), 1, 0, this, plat::callNodeSel(&UILogon::onUpdateCallback));
        return;
    }
    const std::string account = m_pAccountBox->getText();
    const std::string password = m_pPasswordBox->getText();
    if (utf8_len(account.c_str()) == 0) {
        showLogonMessage("logon_account_null");
        return;
    }
    if (password.empty()) {
        showLogonMessage("logon_password_null");
        return;
    }
    if (!CheckStr(account.c_str(), static_cast<int>(account.size()))) {
        showLogonMessage("register_err_text_input");
        return;
    }
    pfShowLoading(-1, kLoadingAliveSeconds);
    plat::NotificationCenter::getInstance()->postNotification(PLATFORM_AUTH_SUCCESS,
                                                              MTData::create(0, 0, 0, account, password, ""));
    // The visible item is the only record of the player's choice, so it is read here rather than
    // from a flag.
    logon_store::storeRememberPassword(m_pRecordChecked->isVisible());
}

// Runs from the update popup. It only opens the download address; the stopped logon is not
// resumed.
void UILogon::onUpdateCallback(plat::Node*) {
    openUrlFromExplore(CParameterGlobal::shared()->GetConnectInfo().strDownloadUrlAndroid.c_str());
}
