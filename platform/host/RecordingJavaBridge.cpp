/*
 * Stands in for Java by writing each call down and answering it from tables keyed by class and
 * method name. Each call function fills a Call, asks statusOf for the answer, stores the record
 * and returns that status, so failed calls are recorded too. Texts and statuses must be set before
 * the call they are meant for, and they outlast clear, which empties only the record.
 */
#include "host/RecordingJavaBridge.h"

namespace plat {
namespace host {

// The VM switch comes first and overrides programmed statuses; a pair without an entry answers
// Done. The signature plays no part, so overloads of a name share one status.
JavaCallStatus CRecordingJavaBridge::statusOf(const std::string& className, const std::string& method) const {
    if (m_bNoVM) return JavaCallStatus::NoVM;
    const auto it = m_statuses.find({className, method});
    return it == m_statuses.end() ? JavaCallStatus::Done : it->second;
}

JavaCallStatus CRecordingJavaBridge::callStaticVoid(const char* className, const char* method, const char* signature,
                                                    const JavaArgs& args) {
    Call call;
    call.shape = Shape::StaticVoid;
    call.className = className;
    call.method = method;
    call.signature = signature;
    call.args = args;
    call.status = statusOf(className, method);
    m_calls.push_back(call);
    return call.status;
}

JavaCallStatus CRecordingJavaBridge::callStaticString(const char* className, const char* method,
                                                      const char* signature, std::string& result) {
    Call call;
    call.shape = Shape::StaticString;
    call.className = className;
    call.method = method;
    call.signature = signature;
    call.status = statusOf(className, method);
    m_calls.push_back(call);
    // Any other status leaves result as the caller had it.
    if (call.status == JavaCallStatus::Done) {
        const auto it = m_strings.find({className, method});
        result = it == m_strings.end() ? std::string() : it->second;
    }
    return call.status;
}

JavaCallStatus CRecordingJavaBridge::callSingletonVoid(const char* className, const char* getter,
                                                       const char* getterSignature, const char* method,
                                                       const char* signature, const JavaArgs& args) {
    Call call;
    call.shape = Shape::SingletonVoid;
    call.className = className;
    call.getter = getter;
    call.getterSignature = getterSignature;
    call.method = method;
    call.signature = signature;
    call.args = args;
    // The getter's status is looked up first, as a real call runs the getter first; the method's
    // status counts only when the getter's is Done.
    call.status = statusOf(className, getter);
    if (call.status == JavaCallStatus::Done) call.status = statusOf(className, method);
    m_calls.push_back(call);
    return call.status;
}

std::vector<CRecordingJavaBridge::Call> CRecordingJavaBridge::reached(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& call : m_calls) {
        if (call.status == JavaCallStatus::Done && (method.empty() || call.method == method)) out.push_back(call);
    }
    return out;
}

void CRecordingJavaBridge::setStringResult(const std::string& className, const std::string& method,
                                           const std::string& text) {
    m_strings[{className, method}] = text;
}

void CRecordingJavaBridge::setStatus(const std::string& className, const std::string& method,
                                     JavaCallStatus status) {
    // A missing entry already means Done, so setting Done removes the entry.
    if (status == JavaCallStatus::Done) {
        m_statuses.erase({className, method});
    } else {
        m_statuses[{className, method}] = status;
    }
}

}  // namespace host
}  // namespace plat
