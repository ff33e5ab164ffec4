/*
 * Holds the client-wide parameters in one instance created on first use: connection settings,
 * plaza billboards, and the parameters of each game kind and room. It also converts amounts
 * between stored whole numbers and decimal text, scaled by m_cbRadixPoint. The per-kind and
 * per-room objects are made on first request and owned by the maps, so callers must not delete
 * them, and pointers to them end with purge().
 */
#include "plaza_services/ParameterGlobal.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "util/DeploymentSettings.h"

namespace {
std::unique_ptr<CParameterGlobal> s_parameterGlobal;

constexpr const char* kDefaultSpreaderName = "guanwang";

// 10^exponent in integer arithmetic, wrapping around like the multiplications that use it.
unsigned long powerOfTen(unsigned exponent) {
    // An exponent of 0 gives 1, so amounts then stay unscaled.
    unsigned long power = 1;
    for (unsigned i = 0; i < exponent; ++i) power *= 10;
    return power;
}

// The nearest whole number, kept within the range of long. The written text has one decimal
// place, so text x 10^radix is meant to be whole; plain truncation would turn the double
// 2.3 x 100 = 229.999... into 229.
long roundToLong(double number) {
    // NaN fails both comparisons below and would otherwise reach llround, which has no defined
    // result for it.
    if (std::isnan(number)) return 0;
    // As a double this constant is 2^63, the first value too large for long, hence >= and not >.
    if (number >= 9223372036854775807.0) return LONG_MAX;
    if (number <= -9223372036854775808.0) return LONG_MIN;
    return static_cast<long>(std::llround(number));
}
}  // namespace

CParameterGlobal* CParameterGlobal::shared() {
    if (!s_parameterGlobal) s_parameterGlobal.reset(new CParameterGlobal);
    return s_parameterGlobal.get();
}

void CParameterGlobal::purge() { s_parameterGlobal.reset(); }

CParameterGlobal::CParameterGlobal() : m_ConnectInfo(DefaultConnectInfo()) {
    std::memset(m_szSpreaderName, 0, sizeof(m_szSpreaderName));
    // The copy stops one byte short of the field, so the zero from memset stays as terminator.
    std::strncpy(m_szSpreaderName, kDefaultSpreaderName, sizeof(m_szSpreaderName) - 1);
}

CParameterGlobal::~CParameterGlobal() = default;

// The constructor takes these values once, so an existing instance does not follow later changes
// of the deployment settings.
tagConnectInfo CParameterGlobal::DefaultConnectInfo() {
    const DeploymentSettings* settings = DeploymentSettings::shared();
    tagConnectInfo info;
    info.strLogonAddr = settings->logonHost();
    info.nLogonPort = settings->logonPort();
    info.strMessageAddr = settings->messageHost();
    info.nMsgPort = settings->messagePort();
    // Despite the similar names, strMsgAddr takes the match host, while strMessageAddr and
    // nMsgPort belong to the message server.
    info.strMsgAddr = settings->matchHost();
    info.strUrlAddr = settings->webHost();
    info.nVersionAndroid = CLIENT_VERSION_ANDROID;
    info.nVersionIOS = CLIENT_VERSION_IOS;
    info.strDownloadUrlAndroid = settings->downloadPageAndroid();
    info.strDownloadUrlIOS = settings->downloadPageIOS();
    info.nExchangeSwitch = 1;
    return info;
}

// Writes value / 10^m_cbRadixPoint as text; out must have room for kAmountTextSize bytes. With a
// radix of 2, 12300 gives "123.00" for places 0 and "123.0" for places 1.
void CParameterGlobal::GetRadixPoint_c(char* out, long value, unsigned char places) const {
    if (!out) return;
    float divisor = 1.0f;
    for (unsigned i = 0; i < m_cbRadixPoint; ++i) divisor *= 10.0f;
    const float quotient = static_cast<float>(value) / divisor;
    char format[16];
    // Builds the format first, such as "%.2f". Places 0 means the radix's own number of decimals,
    // not none.
    std::snprintf(format, sizeof(format), "%%.%df", places != 0 ? places : m_cbRadixPoint);
    std::snprintf(out, kAmountTextSize, format, static_cast<double>(quotient));
}

// Writes the scaled amount with one decimal and returns the value of that text, not the input.
// With a radix of 2, 1234 gives "12.3" and returns 1230.
long CParameterGlobal::GetRadixPoint(char* out, long value, bool trim) const {
    if (!out) return 0;
    float multiplier = 1.0f;
    for (unsigned i = 0; i < m_cbRadixPoint; ++i) multiplier *= 0.1f;
    const unsigned long power = powerOfTen(m_cbRadixPoint);

    float amount = static_cast<float>(value) * multiplier;
    const float whole = std::trunc(amount);
    // With trim, a positive amount loses a fraction up to one half: 1230 becomes 12.3, then
    // "12.0", and returns 1200, while 1270 stays "12.7" and returns 1270.
    if (trim && amount <= whole + 0.5f) amount = whole;
    std::snprintf(out, kAmountTextSize, "%.1f", static_cast<double>(amount));
    return roundToLong(std::strtod(out, nullptr) * static_cast<double>(power));
}

// Multiplies as unsigned because signed overflow would be undefined. With a radix of 2, 5 gives
// 500.
long CParameterGlobal::GetExchange(long value) const {
    return static_cast<long>(static_cast<unsigned long>(value) * powerOfTen(m_cbRadixPoint));
}

// Also replaces the web host that DefaultConnectInfo put in strUrlAddr; null empties both.
void CParameterGlobal::setPaymentUrl(const char* url) {
    const std::string text = url ? url : "";
    m_ConnectInfo.strPaymentUrl = text;
    m_ConnectInfo.strUrlAddr = text;
}

void CParameterGlobal::SetFrameSize(const plat::Size& size) {
    plat::GLView* view = plat::GLView::getInstance();
    plat::Director::getInstance()->setOpenGLView(view);
    view->setDesignResolutionSize(size.width, size.height, plat::ResolutionPolicy::ExactFit);
}

void CParameterGlobal::AddPlazaDillboard(const CMD_GP_PlazaDillboard& dillboard) {
    m_PlazaDillboards.push_back(dillboard);
}

bool CParameterGlobal::GetPlazaDillboard(size_t index, CMD_GP_PlazaDillboard& out) const {
    // Past the end, out is left as it was.
    if (index >= m_PlazaDillboards.size()) return false;
    out = m_PlazaDillboards[index];
    return true;
}

CParameterGame* CParameterGlobal::GetParameterGame(const tagGameKind* kind) {
    if (!kind) return nullptr;
    const uint16_t kindID = kind->wKindID;  // a packed field is never bound to a reference
    // The lookup inserts an empty slot for a new kind. The process name is taken only when the
    // slot is filled, so a later record with the same kind ID and another name changes nothing.
    std::unique_ptr<CParameterGame>& slot = m_ParameterGameMap[kindID];
    if (!slot) {
        slot.reset(new CParameterGame);
        slot->InitParameter(kind->szProcessName);  // reads at most 15 bytes of the field
    }
    return slot.get();
}

// Rooms are told apart by wServerID alone, so records with the same ID share one password entry.
CParameterServer* CParameterGlobal::GetParameterServer(const tagGameServer* server) {
    if (!server) return nullptr;
    const uint16_t serverID = server->wServerID;
    std::unique_ptr<CParameterServer>& slot = m_ParameterServerMap[serverID];
    if (!slot) slot.reset(new CParameterServer);
    return slot.get();
}
