#pragma once
// UILogon: the logon panel of the logon scene: the account and password boxes, the logon,
// sign-up and reset buttons, the remember-password check and the logon animation. A logon
// or sign-up pressed before the link information is known waits for it, checking once a
// second, with the loading overlay. Main loop thread only.
//
// Stable names for drivers of the panel: kAccountBoxName, kPasswordBoxName, kLogonButtonName,
// kRegisterButtonName, kResetButtonName.
#include <string>

#include "engine/core/Layer.h"

namespace plat {
class EditBox;
class LabelTTF;
class MenuItem;
class Node;
}  // namespace plat

class LogonScene;

class UILogon : public plat::Layer {
public:
    enum BusyCode { kIdle = 0, kWaitLogon = 1, kWaitRegister = 2 };
    // Tags of the panel's buttons.
    static constexpr int kResetTag = 0;
    static constexpr int kCustomServiceTag = 2;
    static constexpr int kRecordTag = 3;
    static constexpr const char* kAccountBoxName = "logon_account";
    static constexpr const char* kPasswordBoxName = "logon_password";
    static constexpr const char* kLogonButtonName = "logon_button";
    static constexpr const char* kRegisterButtonName = "logon_register";
    static constexpr const char* kResetButtonName = "logon_reset";
    static constexpr const char* kCustomServiceButtonName = "logon_custom_service";
    static constexpr const char* kRecordUncheckedName = "logon_record_unchecked";
    static constexpr const char* kRecordCheckedName = "logon_record_checked";

    static UILogon* createWithAccountInfo(const std::string& account, const std::string& password);
    bool initWithAccountInfo(const std::string& account, const std::string& password);
    const char* className() const override { return "UILogon"; }

    void uiLogonCallback(plat::Ref* sender);
    void uiRegisterCallback(plat::Ref* sender);
    void uiClickCallback(plat::Ref* sender);
    void onPWRecordClick(plat::Ref* sender);
    void CheckingDownloadConfigFile(float dt);
    void BeginLogon();
    static bool CheckStr(const char* text, int length);
    void showItemCustom();
    void onUpdateCallback(plat::Node* node);

    int busyCode() const { return m_nBusyCode; }
    void setBusyCode(int code) { m_nBusyCode = code; }
    plat::EditBox* accountBox() const { return m_pAccountBox; }
    plat::EditBox* passwordBox() const { return m_pPasswordBox; }
    // One-second checks counted since the program started (never reset).
    static int waitCount();
    // Tests only: a new run of the program.
    static void resetWaitCountForTest();

private:
    UILogon() = default;
    LogonScene* logonScene() const;
    // The wait for the link information: once a second, with the loading overlay.
    void waitForLinkInfo();
    void addMenu();
    void addBoxes(const std::string& account, const std::string& password);

    plat::EditBox* m_pAccountBox = nullptr;  // children
    plat::EditBox* m_pPasswordBox = nullptr;
    plat::MenuItem* m_pRecordUnchecked = nullptr;
    plat::MenuItem* m_pRecordChecked = nullptr;
    plat::LabelTTF* m_pLabel = nullptr;
    int m_nBusyCode = kIdle;
};
