#include "game_base/IBaseClientView.h"

#include "engine/services/NotificationCenter.h"
#include "game_base/StringData.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"

namespace {
// The game look with an OK and a cancel button.
constexpr int kLeavePromptStyle = 35;
constexpr int kOkButtonTag = 1;
}  // namespace

IBaseClientView::IBaseClientView() {
    plat::NotificationCenter::getInstance()->addObserver(
        this, plat::notifySel(&IBaseClientView::onSystemOperateCallback), SYSTEM_OPERATE);
}

IBaseClientView::~IBaseClientView() { plat::NotificationCenter::getInstance()->removeAllObservers(this); }

void IBaseClientView::onSystemOperateCallback(plat::Ref* object) {
    auto* node = dynamic_cast<plat::Node*>(object);
    if (!node || node->getTag() != kSystemOperateReturnTag) {
        onColorChangeCallback();
        return;
    }
    IClientKernel* kernel = IClientKernel::get();
    if (kernel && kernel->GetIsPlaying()) {
        GameClosePrompt();
    } else {
        SendExitGame();
    }
}

void IBaseClientView::GameClosePrompt() {
    if (!m_bShowPrompt) return;
    m_bShowPrompt = false;
    popup("", StringData::shared()->stringFromKey("back_to_room_content"), kLeavePromptStyle, 0, this,
          plat::callNodeSel(&IBaseClientView::closeCallback));
}

void IBaseClientView::closeCallback(plat::Node* node) {
    m_bShowPrompt = true;
    if (!node || node->getTag() != kOkButtonTag) return;
    // Stands the player up and ends the kernel, whose close reaches the controller.
    if (IClientKernel* kernel = IClientKernel::get()) kernel->Intermit(0);
}

void IBaseClientView::SendExitGame() {
    // Ending the room's connection ends the kernel and with it the controller, which may take
    // this view with it: held until the last line.
    retain();
    if (IServerItem* room = IServerItem::get()) room->IntermitConnect(true);
    plat::NotificationCenter::getInstance()->postNotification(ROOM_COMPLETE);
    setVisible(false);
    CParameterGlobal::shared()->SetFrameSize(plat::Size(HALL_FRAME_WIDTH, HALL_FRAME_HEIGHT));
    release();
}

void IBaseClientView::Restart() {
    if (IServerItem* room = IServerItem::get()) room->ResetUserItem();
    IClientKernel* kernel = IClientKernel::get();
    if (!kernel) return;
    kernel->SendSocketData(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ);
    kernel->SendQueueConAgain();
}

void IBaseClientView::reacquireSceneMsg() {
    IClientKernel* kernel = IClientKernel::get();
    if (kernel && kernel->GetIsPlaying()) kernel->SendGameOption();
}
