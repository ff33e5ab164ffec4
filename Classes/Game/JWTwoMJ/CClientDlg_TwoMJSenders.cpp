// The controller's commands to the server and its chairs.
#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"

#include "room/CMD_GameServer.h"
#include "room/ClientKernel.h"

// With no kernel this returns false and sends nothing; otherwise the caller gets the kernel's own
// result.
bool CClientDlg_TwoMJ::SendData(int sub) {
    IClientKernel* kernel = IClientKernel::get();
    return kernel && kernel->SendSocketData(MDM_GF_GAME, sub);
}

bool CClientDlg_TwoMJ::SendData(int sub, const void* data, int size) {
    return SendData(MDM_GF_GAME, sub, data, size);
}

bool CClientDlg_TwoMJ::SendData(int main, int sub, const void* data, int size) {
    IClientKernel* kernel = IClientKernel::get();
    return kernel && kernel->SendSocketData(main, sub, data, size);
}

// The packet is zero-initialised before it is filled, so a field not set here goes out as zero.
void CClientDlg_TwoMJ::sendMyCard(uint8_t readyFlag, uint8_t tile) {
    twomj::CMD_C_OutCard out{};
    out.cbCardData = tile;
    out.cbListen = readyFlag;
    SendData(twomj::SUB_C_OUT_CARD, &out, sizeof(out));
}

void CClientDlg_TwoMJ::sendSelectOperate(uint8_t code, uint8_t tile) {
    twomj::CMD_C_OperateCard operate{};
    operate.cbOperateCode = code;
    operate.cbOperateCard = tile;
    SendData(twomj::SUB_C_OPERATE_CARD, &operate, sizeof(operate));
}

void CClientDlg_TwoMJ::sendLeaveRoom() { SendData(MDM_GR_USER, SUB_GR_USER_LEAVE_REQ, nullptr, 0); }

void CClientDlg_TwoMJ::sendForceLeave() { SendData(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ, nullptr, 0); }

void CClientDlg_TwoMJ::setMyChair() {
    IClientKernel* kernel = IClientKernel::get();
    // Without a kernel the seat becomes INVALID_CHAIR, a marker that stands for no seat.
    m_wMyChair = kernel ? kernel->GetMeChairID() : twomj::INVALID_CHAIR;
}

// Turns a server chair into a view index. With m_wMyChair at 1, chair 1 gives view 0 (local) and
// chair 0 gives view 1; whatever differs from the own chair counts as the opponent.
uint16_t CClientDlg_TwoMJ::switchChair(uint16_t chair) const { return chair == m_wMyChair ? 0 : 1; }
