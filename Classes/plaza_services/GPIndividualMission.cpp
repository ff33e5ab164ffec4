/*
 * Fetches the user's profile texts or sends changed ones, and keeps the global user record in step
 * with the server. query() and modify() store the operation and connect; the link event builds the
 * matching request, and the answer is stored before the sink is called. textField() maps a
 * describe type to a field for both the user record and a change, so sending, receiving and
 * applying share one mapping. m_wSentItems links a request to its success answer: it marks the
 * texts that really went out.
 */
#include "plaza_services/GPIndividualMission.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "net/RecvPacketHelper.h"
#include "net/SocketEngine.h"
#include "net/TextConvert.h"
#include "plaza_services/GPFieldText.h"
#include "plaza_services/GlobalUserInfo.h"

namespace {

// A view of a text array inside some record; it owns nothing and is valid only as long as that
// record. A null text means the type has no field.
struct TextField {
    char* text;
    size_t size;
};

// The text field of describe type `type` in the user record or in a change (both name their
// profile texts alike); none for other types.
template <class Record>
TextField textField(Record& record, unsigned type) {
    // The pointers lead into the record passed in, so writing through them changes it. The sizes
    // are those of the arrays, which may differ between the two record types.
    switch (type) {
    case DTP_GP_UI_NICKNAME: return {record.szNickName, sizeof record.szNickName};
    case DTP_GP_UI_USER_NOTE: return {record.szUserNote, sizeof record.szUserNote};
    case DTP_GP_UI_UNDER_WRITE: return {record.szUnderWrite, sizeof record.szUnderWrite};
    case DTP_GP_UI_QQ: return {record.szQQ, sizeof record.szQQ};
    case DTP_GP_UI_EMAIL: return {record.szEMail, sizeof record.szEMail};
    case DTP_GP_UI_SEAT_PHONE: return {record.szSeatPhone, sizeof record.szSeatPhone};
    case DTP_GP_UI_MOBILE_PHONE: return {record.szMobilePhone, sizeof record.szMobilePhone};
    case DTP_GP_UI_COMPELLATION: return {record.szCompellation, sizeof record.szCompellation};
    case DTP_GP_UI_DWELLING_PLACE: return {record.szDwellingPlace, sizeof record.szDwellingPlace};
    default: return {nullptr, 0};
    }
}

// The order in which the texts of a change go out.
constexpr unsigned kSendOrder[] = {DTP_GP_UI_NICKNAME,     DTP_GP_UI_UNDER_WRITE, DTP_GP_UI_USER_NOTE,
                                   DTP_GP_UI_COMPELLATION, DTP_GP_UI_SEAT_PHONE,  DTP_GP_UI_MOBILE_PHONE,
                                   DTP_GP_UI_QQ,           DTP_GP_UI_EMAIL,       DTP_GP_UI_DWELLING_PLACE};

// Counts characters, not bytes, and the limit itself is not enough: a nickname of five characters
// is left out, one of six is sent.
bool nickNameCounts(const std::string& nickName) {
    return utf8_len(nickName.c_str()) > CGPIndividualMission::kMinNickNameLength;
}

// Gives the shared record itself, not a copy, so writes through it are seen by all its readers.
// Callers must handle null.
tagGlobalUserData* userData() {
    CGlobalUserInfo* info = CGlobalUserInfo::GetInstance();
    return info ? info->GetGlobalUserData() : nullptr;
}

// The server's message after the result code, in UTF-8.
std::string operateMessage(const uint8_t* data, int size) {
    PacketAide reader(static_cast<const void*>(data), size);
    reader.skip(sizeof(CMD_GP_OperateResult));
    return ucs2_utf8(reader.readTrailingUTF16());
}

}  // namespace

CGPIndividualMission::CGPIndividualMission(const char* host, int port) : CSocketMission(host, port) {
    // The struct is zeroed so that its texts start out empty, and empty texts are not sent.
    std::memset(&m_ModifyIndividual, 0, sizeof m_ModifyIndividual);
}

CGPIndividualMission::~CGPIndividualMission() { stopAsynStart(); }

void CGPIndividualMission::query() {
    m_cbOperation = OPERATION_QUERY;
    start();
}

void CGPIndividualMission::modify(const tagModifyIndividual& change) {
    // The whole change is copied because it is needed twice after this call returns: at link to
    // build the request, and at success to update the user record.
    m_ModifyIndividual = change;
    m_cbOperation = OPERATION_MODIFY;
    start();
}

void CGPIndividualMission::onEventTCPSocketLink() {
    switch (m_cbOperation) {
    case OPERATION_QUERY: sendQuery(); break;
    case OPERATION_MODIFY: sendModify(); break;
    default: break;
    }
}

void CGPIndividualMission::sendQuery() {
    uint8_t buffer[sizeof(CMD_GP_QueryIndividual)] = {};
    PacketAide writer(buffer, sizeof buffer);
    const tagGlobalUserData* user = userData();
    writer.write4Byte(user ? user->dwUserID : 0);
    send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, buffer, writer.offset());
}

void CGPIndividualMission::sendModify() {
    // The request is the first packet of its connection, which has the smaller limit.
    uint8_t buffer[CSocketEngine::kMaxFirstSendBody] = {};
    PacketAide writer(buffer, sizeof buffer);
    const tagGlobalUserData* user = userData();
    writer.write1Byte(m_ModifyIndividual.cbGender);
    writer.write4Byte(user ? user->dwUserID : 0);
    const std::string digest = user ? GPFieldText(user->szPassword, sizeof user->szPassword) : std::string();
    writer.writeUTF16(utf8_ucs2(digest).data(), LEN_GP_MD5);

    // Starts from zero so that marks of an earlier request cannot make applyChange() store a text
    // this request did not carry.
    m_wSentItems = 0;
    for (unsigned type : kSendOrder) {
        const TextField field = textField(m_ModifyIndividual, type);
        const std::string text = GPFieldText(field.text, field.size);
        // An empty text means "no change", so an existing text cannot be emptied this way.
        if (text.empty()) continue;
        if (type == DTP_GP_UI_NICKNAME && !nickNameCounts(text)) continue;
        const std::vector<unsigned short> units = utf8_ucs2(text);
        // Two bytes for each UTF-16 unit, without the terminator: "abc" gives 6.
        const int bytes = ucs2_len(units.data()) * 2;
        if (bytes == 0) continue;
        // A change of very long texts may not fit one packet: what does not fit stays unsent.
        if (writer.remaining() < 4 + bytes) {
            plat::log("CGPIndividualMission::sendModify item %u does not fit", type);
            // Goes on instead of stopping, since a shorter text later in the order may still fit.
            continue;
        }
        // Each item is its byte count, its type and then the text, hence the 4 extra bytes in the
        // check above. "abc" takes 4 + 6 = 10 bytes.
        writer.write2Byte(static_cast<unsigned>(bytes));
        writer.write2Byte(type);
        writer.writeBytes(units.data(), bytes);
        // The mask has 16 bits, so the types in kSendOrder must stay below 16.
        m_wSentItems = static_cast<uint16_t>(m_wSentItems | (1u << type));
    }
    send(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, buffer, writer.offset());
}

bool CGPIndividualMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    const uint8_t* body = static_cast<const uint8_t*>(data);
    if (main != MDM_GP_USER_SERVICE || size < 0 || (size > 0 && body == nullptr)) return false;
    switch (sub) {
    case SUB_GP_USER_INDIVIDUAL: return onSubUserIndividual(body, size);
    case SUB_GP_OPERATE_SUCCESS: return onSubOperateSuccess(body, size);
    case SUB_GP_OPERATE_FAILURE: return onSubOperateFailure(body, size);
    default: return false;
    }
}

bool CGPIndividualMission::onSubUserIndividual(const uint8_t* data, int size) {
    if (size <= 3) return false;
    tagGlobalUserData* user = userData();
    CRecvPacketHelper helper(data, size, static_cast<int>(sizeof(CMD_GP_UserIndividual)));
    tagDataDescribe item{};
    for (;;) {
        const void* itemData = helper.GetData(item);
        // Type 0 marks the end of the items and is the only way out of this loop.
        if (item.wDataDescribe == 0) break;
        // Without a user record the items are still walked to the end, so the request finishes and
        // the sink is told as usual.
        if (!user) continue;
        const TextField field = textField(*user, item.wDataDescribe);
        // Types without a text field here are passed over, and the items after them are still
        // read.
        if (!field.text) continue;
        // The extra unit stays zero and ends the text. An odd last byte is dropped: 7 bytes give
        // three units plus the zero.
        std::vector<unsigned short> units(item.wDataSize / 2 + 1, 0);
        if (itemData) std::memcpy(units.data(), itemData, (item.wDataSize / 2) * 2);
        // The UTF-8 form can need more bytes than the field has, so the cut must fall between
        // characters.
        GPCopyUtf8(field.text, field.size, ucs2_utf8(units));
    }
    // Stops before the sink call, so that a new request started by the sink is not ended by this
    // stop().
    stop();
    if (mIGPIndividualMissionSink) mIGPIndividualMissionSink->onGPIndividualInfo(m_cbOperation);
    return true;
}

void CGPIndividualMission::applyChange() {
    tagGlobalUserData* user = userData();
    if (!user) return;
    // The gender goes out with every change, so it needs no mark in m_wSentItems.
    user->cbGender = m_ModifyIndividual.cbGender;
    for (unsigned type : kSendOrder) {
        // A nickname that was too short or a text that did not fit was never sent, so the record
        // keeps its old value.
        if (!(m_wSentItems & (1u << type))) continue;
        const TextField from = textField(m_ModifyIndividual, type);
        const TextField to = textField(*user, type);
        GPCopyUtf8(to.text, to.size, GPFieldText(from.text, from.size));
    }
}

bool CGPIndividualMission::onSubOperateSuccess(const uint8_t* data, int size) {
    if (size <= 3) return false;
    // The message is copied into a string before stop(), so the sink call does not depend on the
    // receive buffer.
    const std::string message = operateMessage(data, size);
    stop();
    // Only a change has something to store; success for another operation goes straight to the
    // sink.
    if (m_cbOperation == OPERATION_MODIFY) applyChange();
    if (mIGPIndividualMissionSink) mIGPIndividualMissionSink->onGPIndividualSuccess(m_cbOperation, message.c_str());
    return true;
}

bool CGPIndividualMission::onSubOperateFailure(const uint8_t* data, int size) {
    if (size < 4) return false;
    const std::string message = operateMessage(data, size);
    stop();
    if (mIGPIndividualMissionSink) mIGPIndividualMissionSink->onGPIndividualFailure(m_cbOperation, message.c_str());
    return true;
}
