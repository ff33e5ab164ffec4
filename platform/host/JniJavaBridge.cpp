// The JNI side of JavaBridge: class and method look-ups, argument conversion and the call,
// inside one local reference frame per call, so every local reference (class, strings,
// singleton) is released when the call returns. A pending Java exception (from a failed
// look-up or from the method) is cleared before returning, so the next JNI call is legal.
#include <jni.h>

#include <vector>

#include "engine/base/Log.h"
#include "host/JavaBridge.h"
#include "host/JavaStrings.h"
#include "host/JavaVM.h"

namespace plat {
namespace host {
namespace {

// Enough for the class, the singleton, the result and a few string arguments.
constexpr jint kLocalFrameCapacity = 16;

class CLocalFrame {
public:
    explicit CLocalFrame(JNIEnv* env) : m_env(env), m_bPushed(env->PushLocalFrame(kLocalFrameCapacity) == 0) {}
    ~CLocalFrame() {
        if (m_bPushed) m_env->PopLocalFrame(nullptr);
    }
    bool pushed() const { return m_bPushed; }
    CLocalFrame(const CLocalFrame&) = delete;
    CLocalFrame& operator=(const CLocalFrame&) = delete;

private:
    JNIEnv* m_env;
    bool m_bPushed;
};

// Clears a pending exception of a failed look-up (NoClassDefFoundError, NoSuchMethodError).
void clearLookupFailure(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

// Describes and clears an exception the Java method threw; true when there was one.
bool clearThrown(JNIEnv* env, const char* className, const char* method) {
    if (!env->ExceptionCheck()) return false;
    plat::log("JavaBridge: %s.%s threw", className, method);
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

// The arguments as JNI values; strings become local references of the current frame.
bool toJValues(JNIEnv* env, const JavaArgs& args, std::vector<jvalue>& values) {
    values.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind == JavaArg::Kind::Int) {
            values[i].i = args[i].intValue;
        } else {
            values[i].l = newJavaString(env, args[i].text.c_str());
            if (!values[i].l) {
                clearLookupFailure(env);  // OutOfMemoryError
                return false;
            }
        }
    }
    return true;
}

struct JniMethodInfo {
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

// A static method of a class; the class is a local reference of the current frame.
JavaCallStatus getStaticMethod(JNIEnv* env, const char* className, const char* method, const char* signature,
                               JniMethodInfo& info) {
    info.classID = env->FindClass(className);
    if (!info.classID) {
        clearLookupFailure(env);
        return JavaCallStatus::ClassMissing;
    }
    info.methodID = env->GetStaticMethodID(info.classID, method, signature);
    if (!info.methodID) {
        clearLookupFailure(env);
        return JavaCallStatus::MethodMissing;
    }
    return JavaCallStatus::Done;
}

// Finds the static getter of the singleton class, calls it for the object, then finds the
// instance method with its signature on that class.
JavaCallStatus getJniMethod(JNIEnv* env, jobject& object, JniMethodInfo& info, const char* className,
                            const char* getter, const char* getterSignature, const char* method,
                            const char* signature) {
    JniMethodInfo getterInfo;
    const JavaCallStatus found = getStaticMethod(env, className, getter, getterSignature, getterInfo);
    if (found != JavaCallStatus::Done) return found;
    object = env->CallStaticObjectMethod(getterInfo.classID, getterInfo.methodID);
    if (clearThrown(env, className, getter)) return JavaCallStatus::Threw;
    if (!object) return JavaCallStatus::NullObject;
    info.classID = getterInfo.classID;
    info.methodID = env->GetMethodID(info.classID, method, signature);
    if (!info.methodID) {
        clearLookupFailure(env);
        return JavaCallStatus::MethodMissing;
    }
    return JavaCallStatus::Done;
}

class CJniJavaBridge : public IJavaBridge {
public:
    JavaCallStatus callStaticVoid(const char* className, const char* method, const char* signature,
                                  const JavaArgs& args) override {
        JNIEnv* env = jniEnv();
        if (!env) return JavaCallStatus::NoVM;
        CLocalFrame frame(env);
        if (!frame.pushed()) return failedFrame(env);
        JniMethodInfo info;
        const JavaCallStatus found = getStaticMethod(env, className, method, signature, info);
        if (found != JavaCallStatus::Done) return found;
        std::vector<jvalue> values;
        if (!toJValues(env, args, values)) return JavaCallStatus::Threw;
        env->CallStaticVoidMethodA(info.classID, info.methodID, values.data());
        return clearThrown(env, className, method) ? JavaCallStatus::Threw : JavaCallStatus::Done;
    }

    JavaCallStatus callStaticString(const char* className, const char* method, const char* signature,
                                    std::string& result) override {
        JNIEnv* env = jniEnv();
        if (!env) return JavaCallStatus::NoVM;
        CLocalFrame frame(env);
        if (!frame.pushed()) return failedFrame(env);
        JniMethodInfo info;
        const JavaCallStatus found = getStaticMethod(env, className, method, signature, info);
        if (found != JavaCallStatus::Done) return found;
        jobject text = env->CallStaticObjectMethod(info.classID, info.methodID);
        if (clearThrown(env, className, method)) return JavaCallStatus::Threw;
        result = javaStringToUtf8(env, static_cast<jstring>(text));
        return JavaCallStatus::Done;
    }

    JavaCallStatus callSingletonVoid(const char* className, const char* getter, const char* getterSignature,
                                     const char* method, const char* signature, const JavaArgs& args) override {
        JNIEnv* env = jniEnv();
        if (!env) return JavaCallStatus::NoVM;
        CLocalFrame frame(env);
        if (!frame.pushed()) return failedFrame(env);
        jobject object = nullptr;
        JniMethodInfo info;
        const JavaCallStatus found =
            getJniMethod(env, object, info, className, getter, getterSignature, method, signature);
        if (found != JavaCallStatus::Done) return found;
        std::vector<jvalue> values;
        if (!toJValues(env, args, values)) return JavaCallStatus::Threw;
        env->CallVoidMethodA(object, info.methodID, values.data());
        return clearThrown(env, className, method) ? JavaCallStatus::Threw : JavaCallStatus::Done;
    }

private:
    static JavaCallStatus failedFrame(JNIEnv* env) {
        plat::log("JavaBridge: no room for local references");
        clearLookupFailure(env);
        return JavaCallStatus::Threw;
    }
};

}  // namespace

IJavaBridge* jniJavaBridge() {
    static CJniJavaBridge bridge;
    return &bridge;
}

}  // namespace host
}  // namespace plat
