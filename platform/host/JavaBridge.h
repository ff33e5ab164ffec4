#pragma once
// JavaBridge: the one seam between the client and the Java host's methods.
//
// Three call shapes cover every call the client makes into the host: a static void method, a
// static method returning a string, and an instance void method on a singleton reached through
// a static getter. Each reports how it went; a call that did not reach Java (no VM, a class or
// method not found, a null singleton) changes nothing on the Java side. Texts are UTF-8 on
// this side and Java strings on the other.
//
// javaBridge() is the JNI bridge over the VM handed over at library load unless a test (or a
// desktop tool) installed another. Calls run on the engine's main loop thread; install or
// remove a bridge while no call is running.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {
namespace host {

enum class JavaCallStatus {
    Done,           // the Java method ran and returned
    NoVM,           // no Java VM (a desktop run)
    ClassMissing,   // the class was not found
    MethodMissing,  // the method (or the singleton's getter) with that signature was not found
    NullObject,     // the singleton getter returned null
    Threw,          // the Java method threw; the exception was described and cleared
};

const char* describe(JavaCallStatus status);

// One argument of a call: a Java int or a Java string (from UTF-8; null is taken as "").
struct JavaArg {
    enum class Kind { Int, String };
    Kind kind = Kind::Int;
    int32_t intValue = 0;
    std::string text;

    static JavaArg integer(int32_t value);
    static JavaArg string(const char* utf8);
    bool operator==(const JavaArg& other) const {
        return kind == other.kind && intValue == other.intValue && text == other.text;
    }
};
using JavaArgs = std::vector<JavaArg>;

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;

    // Class names are JNI names ("com/io/kwel/JniCaller"); signatures are JNI signatures.
    virtual JavaCallStatus callStaticVoid(const char* className, const char* method, const char* signature,
                                          const JavaArgs& args) = 0;
    // On Done, result is the returned text in UTF-8 ("" for a null string).
    virtual JavaCallStatus callStaticString(const char* className, const char* method, const char* signature,
                                            std::string& result) = 0;
    // Calls the static getter, then the instance method on the object it returned.
    virtual JavaCallStatus callSingletonVoid(const char* className, const char* getter, const char* getterSignature,
                                             const char* method, const char* signature, const JavaArgs& args) = 0;
};

// The installed bridge, or the JNI bridge.
IJavaBridge* javaBridge();
// Installs a bridge (not owned); null goes back to the JNI bridge.
void setJavaBridge(IJavaBridge* bridge);
// The bridge over JNI and the VM of setJavaVM (answers NoVM without one).
IJavaBridge* jniJavaBridge();

// Installs a bridge for the life of the guard.
class CScopedJavaBridge {
public:
    explicit CScopedJavaBridge(IJavaBridge* bridge) { setJavaBridge(bridge); }
    ~CScopedJavaBridge() { setJavaBridge(nullptr); }
    CScopedJavaBridge(const CScopedJavaBridge&) = delete;
    CScopedJavaBridge& operator=(const CScopedJavaBridge&) = delete;
};

}  // namespace host
}  // namespace plat
