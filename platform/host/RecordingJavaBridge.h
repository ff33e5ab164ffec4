#pragma once
// CRecordingJavaBridge: a JavaBridge for tests, with no VM behind it. It records every call
// (class, getter, method, signature, arguments and the status it answered), answers string
// calls with programmed texts, and can play a missing class or method, a null singleton, a
// throwing method or a desktop run without a VM. Main loop thread, like the bridge it replaces.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/JavaBridge.h"

namespace plat {
namespace host {

class CRecordingJavaBridge : public IJavaBridge {
public:
    enum class Shape { StaticVoid, StaticString, SingletonVoid };

    struct Call {
        Shape shape = Shape::StaticVoid;
        std::string className;
        std::string getter;  // singleton calls only
        std::string getterSignature;
        std::string method;
        std::string signature;
        JavaArgs args;
        JavaCallStatus status = JavaCallStatus::Done;
    };

    JavaCallStatus callStaticVoid(const char* className, const char* method, const char* signature,
                                  const JavaArgs& args) override;
    JavaCallStatus callStaticString(const char* className, const char* method, const char* signature,
                                    std::string& result) override;
    JavaCallStatus callSingletonVoid(const char* className, const char* getter, const char* getterSignature,
                                     const char* method, const char* signature, const JavaArgs& args) override;

    // Every call made, in order, whatever it answered.
    const std::vector<Call>& calls() const { return m_calls; }
    // The calls that reached Java (status Done), optionally only those of one method.
    std::vector<Call> reached(const std::string& method = std::string()) const;
    void clear() { m_calls.clear(); }

    // The text a static string method returns ("" unless set).
    void setStringResult(const std::string& className, const std::string& method, const std::string& text);
    // What calls of this class and method answer instead of Done (for a singleton call the
    // getter's name plays a missing getter). Done removes the override.
    void setStatus(const std::string& className, const std::string& method, JavaCallStatus status);
    // Every call answers NoVM, like the JNI bridge on a desktop run.
    void setNoVM(bool noVM) { m_bNoVM = noVM; }

private:
    JavaCallStatus statusOf(const std::string& className, const std::string& method) const;

    std::vector<Call> m_calls;
    std::map<std::pair<std::string, std::string>, std::string> m_strings;
    std::map<std::pair<std::string, std::string>, JavaCallStatus> m_statuses;
    bool m_bNoVM = false;
};

}  // namespace host
}  // namespace plat
