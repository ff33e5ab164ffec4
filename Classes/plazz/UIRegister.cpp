/*
 * Shows the sign-up form, checks what was typed and sends it as one record over a login mission
 * that the panel owns. The answer does not come back to the panel directly: it goes to the sink
 * given to setMissionSink, and the panel itself only listens for UI_REGISTER_SUCCESS. That
 * notification brings up a popup, whose confirmation closes the panel the same way as the close
 * button does. The mission takes its address when the panel is constructed, so the connect
 * information has to be known by then.
 */
#include "plazz/UIRegister.h"

#include "engine/services/NotificationCenter.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/NodeHelpers.h"
#include "game_base/NumberText.h"
#include "net/TextConvert.h"
#include "plaza_services/GPFieldText.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/CheckItemPair.h"
#include "plazz/LogonAccountStore.h"
#include "plazz/LogonEditBox.h"
#include "plazz/LogonMessages.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"

namespace {

constexpr float kBoxWidth = 380, kBoxHeight = 50, kBoxFontSize = 60;
const plat::Color3B kBoxFontColour(224, 195, 251);
constexpr int kMinTextLength = 6, kMaxTextLength = 32;
constexpr uint32_t kLogonTag = 0x00020001;

// Counts characters rather than bytes, with both limits included: 5 fails, 6 and 32 pass, 33
// fails. Empty text counts 0 and so fails too.
bool lengthFits(const std::string& text) {
    const int length = utf8_len(text.c_str());
    return length >= kMinTextLength && length <= kMaxTextLength;
}

}  // namespace

UIRegister* UIRegister::create() { return plat::createNode<UIRegister>(); }

// Address and port are read once, here; a later change of the connect information does not reach
// this panel's mission.
UIRegister::UIRegister() {
    const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
    m_pMission = std::make_unique<CGPLoginMission>(info.strLogonAddr.c_str(), info.nLogonPort);
}

// Undoes the registration made in init and detaches the sink before the mission is destroyed, so
// neither keeps a pointer past the panel's life.
UIRegister::~UIRegister() {
    plat::NotificationCenter::getInstance()->removeObserver(this, UI_REGISTER_SUCCESS);
    m_pMission->setMissionSink(nullptr);
}

bool UIRegister::init() {
    if (!plat::Layer::init()) return false;
    addChild(plat::Sprite::createWithSpriteFrameName("bg_mark.png"));
    addChild(plat::Sprite::createWithSpriteFrameName("bg_quick_sign_up.png"));

    m_pQQBox = makeLogonEditBox(plat::Size(kBoxWidth, kBoxHeight), kBoxFontSize, plat::Vec2(-110, -40),
                                "register_qq_placeholder", kQQBoxName);
    m_pAccountBox = makeLogonEditBox(plat::Size(kBoxWidth, kBoxHeight), kBoxFontSize, plat::Vec2(-110, 112),
                                     "register_account_placeholder", kAccountBoxName);
    m_pPasswordBox = makeLogonEditBox(plat::Size(kBoxWidth, kBoxHeight), kBoxFontSize, plat::Vec2(-110, 36),
                                      "register_password_placeholder", kPasswordBoxName);
    m_pPasswordBox->setInputFlag(plat::EditBoxInputFlag::Password);
    // The colour is set here because makeLogonEditBox is not given one.
    for (plat::EditBox* box : {m_pQQBox, m_pAccountBox, m_pPasswordBox}) {
        box->setFontColor(kBoxFontColour);
        addChild(box);
    }

    plat::MenuItemSprite* close = pfCreateMenuItemSpriteFrameName("btn_pub_close_1.png", "btn_pub_close_2.png", this,
                                                                  plat::menuSel(&UIRegister::onCloseClick));
    close->setPosition(480, 245);
    close->setName(kCloseButtonName);
    plat::MenuItemSprite* confirm = pfCreateMenuItemSpriteFrameName("btn_pub_ok_1.png", "btn_pub_ok_2.png", this,
                                                                    plat::menuSel(&UIRegister::onConfirmClick));
    confirm->setPosition(0, -160);
    confirm->setTag(kConfirmTag);
    confirm->setName(kConfirmButtonName);
    m_pTickChecked = pfCreateMenuItemSpriteFrameName("btn_reg_checked.png", "btn_reg_checked.png", this,
                                                     plat::menuSel(&UIRegister::onReadmeTickClick));
    m_pTickUnchecked = pfCreateMenuItemSpriteFrameName("btn_reg_no_checked.png", "btn_reg_no_checked.png", this,
                                                       plat::menuSel(&UIRegister::onReadmeTickClick));
    // Both ticks share place and tag, so they act as one check box and onReadmeTickClick takes a
    // press on either.
    for (plat::MenuItem* tick : {m_pTickChecked, m_pTickUnchecked}) {
        tick->setPosition(-277, -256);
        tick->setTag(kReadmeTag);
    }
    // Passes the unchecked tick as the pressed one, so the form opens with the box ticked.
    swapCheckItems(m_pTickUnchecked, m_pTickUnchecked, m_pTickChecked);
    plat::Menu* menu = plat::Menu::create(close, confirm, m_pTickChecked, m_pTickUnchecked, nullptr);
    menu->setPosition(0, 0);
    addChild(menu);

    plat::NotificationCenter::getInstance()->addObserver(this, plat::notifySel(&UIRegister::registerFinish),
                                                         UI_REGISTER_SUCCESS);
    return true;
}

// The sink is not owned here. It has to outlive the panel or be replaced by null before it goes.
void UIRegister::setMissionSink(IGPLoginMissionSink* sink) { m_pMission->setMissionSink(sink); }

bool UIRegister::CheckStr(const char* text, int length) { return logon_store::isLettersAndDigits(text, length); }

void UIRegister::onReadmeTickClick(plat::Ref* sender) {
    auto* item = dynamic_cast<plat::MenuItem*>(sender);
    if (item == nullptr || item->getTag() != kReadmeTag) return;
    swapCheckItems(item, m_pTickUnchecked, m_pTickChecked);
}

// Tests run in a fixed order, account length, password length, account characters, then the
// number, and the first failure shows its message and ends the attempt. Only the account is
// limited to letters and digits; the password is tested for length alone.
void UIRegister::onConfirmClick(plat::Ref*) {
    const std::string account = m_pAccountBox->getText();
    const std::string password = m_pPasswordBox->getText();
    const std::string qq = m_pQQBox->getText();
    if (!lengthFits(account)) {
        showLogonMessage("register_err_account_len");
        return;
    }
    if (!lengthFits(password)) {
        showLogonMessage("register_err_password_len");
        return;
    }
    if (!CheckStr(account.c_str(), static_cast<int>(account.size()))) {
        showLogonMessage("register_err_text_input");
        return;
    }
    if (!pfCheckNum(qq.c_str(), static_cast<int>(qq.size()))) {
        showLogonMessage("register_err_qq");
        return;
    }
    // The braces zero the whole record first, so any field not set below goes out as zero.
    CMD_GP_RegisterAccounts record{};
    record.wFaceID = 0;
    record.cbGender = 1;
    record.dwPlazaVersion = kLogonTag;
    // Each copy is given the size of its own field, so a changed field length in the record needs
    // no change here.
    GPCopyUtf8(record.szAccounts, sizeof(record.szAccounts), account);
    GPCopyUtf8(record.szLogonPass, sizeof(record.szLogonPass), password);
    // The form has one password box, so the same text fills both password fields.
    GPCopyUtf8(record.szInsurePass, sizeof(record.szInsurePass), password);
    GPCopyUtf8(record.szQQ, sizeof(record.szQQ), qq);
    // Stored as the request goes out, before the answer is known.
    logon_store::storeAccount(account, password);
    m_pMission->registerServer(record);
}

// The panel stays open under the popup and closes only when the player confirms it.
void UIRegister::registerFinish(plat::Ref*) {
    popup(logonText("system_tips_title"), logonText("register_success"), 1, 0, this,
          plat::callNodeSel(&UIRegister::OnRegSucConfirm));
}

// Null is fine as the sender, since onCloseClick does not use it.
void UIRegister::OnRegSucConfirm(plat::Node*) { onCloseClick(nullptr); }

// Reached from the close button and from the success popup. The panel is already off its parent
// when observers of UI_REGISTER_CLOSE run. The final release may destroy it, so nothing may touch
// a member after that.
void UIRegister::onCloseClick(plat::Ref*) {
    // Keep the panel alive until the notification went out.
    retain();
    removeFromParent(true);
    plat::NotificationCenter::getInstance()->postNotification(UI_REGISTER_CLOSE);
    release();
}
