#pragma once
// UIRegister: the registration panel: account, password and QQ boxes, the readme tick, OK and
// close. OK checks the texts (lengths, characters, QQ digits) and sends the registration on a
// logon mission of its own, made for the logon host and port known when the panel opens.
// Main loop thread only.
#include <memory>

#include "engine/core/Layer.h"
#include "plaza_services/GPLoginMission.h"

namespace plat {
class EditBox;
class MenuItem;
class Node;
}  // namespace plat

class UIRegister : public plat::Layer {
public:
    static constexpr int kConfirmTag = 0;
    static constexpr int kReadmeTag = 2;
    static constexpr const char* kAccountBoxName = "register_account";
    static constexpr const char* kPasswordBoxName = "register_password";
    static constexpr const char* kQQBoxName = "register_qq";
    static constexpr const char* kConfirmButtonName = "register_ok";
    static constexpr const char* kCloseButtonName = "register_close";

    UIRegister();
    static UIRegister* create();
    ~UIRegister() override;
    const char* className() const override { return "UIRegister"; }
    bool init() override;

    void setMissionSink(IGPLoginMissionSink* sink);
    void onConfirmClick(plat::Ref* sender);
    void onCloseClick(plat::Ref* sender);
    void onReadmeTickClick(plat::Ref* sender);
    void registerFinish(plat::Ref* object);
    void OnRegSucConfirm(plat::Node* node);
    static bool CheckStr(const char* text, int length);

    plat::EditBox* accountBox() const { return m_pAccountBox; }
    plat::EditBox* passwordBox() const { return m_pPasswordBox; }
    plat::EditBox* qqBox() const { return m_pQQBox; }
    CGPLoginMission& mission() { return *m_pMission; }

private:

    plat::EditBox* m_pAccountBox = nullptr;  // children
    plat::EditBox* m_pPasswordBox = nullptr;
    plat::EditBox* m_pQQBox = nullptr;
    plat::MenuItem* m_pTickChecked = nullptr;
    plat::MenuItem* m_pTickUnchecked = nullptr;
    std::unique_ptr<CGPLoginMission> m_pMission;
};
