#pragma once
// MTNotificationImp: the hub's observer node. It turns the scene-flow notifications into scene
// replacements and the payment and mode notices into message boxes. It is never added to a
// scene; its one timer (the exit-timeout notice) runs on the scheduler unpaused.
#include "engine/core/Node.h"

class MTNotificationImp : public plat::Node {
public:
    // Registers the hub's observers with the engine's notification centre.
    MTNotificationImp();
    // Removes them all.
    ~MTNotificationImp() override;

    const char* className() const override { return "MTNotificationImp"; }
    int rememberedMode() const { return m_nMode; }

private:
    void onLogonComplete(plat::Ref* object);
    void onModeCompleteRight(plat::Ref* object);
    void onModeCompleteLeft(plat::Ref* object);
    void onRoomComplete(plat::Ref* object);
    void onBackToRoomList(plat::Ref* object);
    void onModeSelected(plat::Ref* object);
    void onConnectServer(plat::Ref* object);
    void onBackToServer(plat::Ref* object);
    void onGameExitTimeout(plat::Ref* object);
    void onExitTimeoutNotice(float dt);
    void onPaymentDisable(plat::Ref* object);
    void onPaymentProductNone(plat::Ref* object);
    void onPaymentPaying(plat::Ref* object);
    void onPaymentPay(plat::Ref* object);
    void onPaymentPayFinish(plat::Ref* object);
    void onPaymentPayFailed(plat::Ref* object);

    int m_nMode = 0;
};
