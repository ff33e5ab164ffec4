// The JNI test's hand on the client: native methods of com.io.kwel.test.NativeHook. This
// library links against libplaza.so and nothing of the client statically, so the bridge, the
// clock source and the notification centre it reaches are those of the loaded client.
#include <jni.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/services/NotificationCenter.h"
#include "host/JavaStrings.h"
#include "plazz/DeviceInfo.h"
#include "plazz/HostBridge.h"
#include "plazz/MTData.h"
#include "util/Clock.h"

namespace {

// Observes one name and writes each post as "NAME|n1|n2|n3|t1|t2|t3" (or "NAME|-").
class CPostRecorder : public plat::Ref {
public:
    // Registers itself with m_name because name has already been moved from when the body runs.
    // The posts vector is borrowed and must outlive the recorder.
    CPostRecorder(std::string name, std::vector<std::string>* posts) : m_name(std::move(name)), m_posts(posts) {
        plat::NotificationCenter::getInstance()->addObserver(this, plat::notifySel(&CPostRecorder::onNotify), m_name);
    }
    // Takes back the registration made in the constructor, so that no later post is delivered to a
    // destroyed object.
    ~CPostRecorder() override { plat::NotificationCenter::getInstance()->removeAllObservers(this); }

private:
    void onNotify(plat::Ref* object) {
        // The cast gives null both for a post without an object and for an object of another type,
        // so both end up as "NAME|-".
        auto* data = dynamic_cast<MTData*>(object);
        if (!data) {
            m_posts->push_back(m_name + "|-");
            return;
        }
        // A post of X with the numbers 1, 2, 3 and the texts a, b and an empty one becomes
        // "X|1|2|3|a|b|".
        m_posts->push_back(m_name + "|" + std::to_string(data->m_dwData1) + "|" + std::to_string(data->m_dwData2) +
                           "|" + std::to_string(data->m_dwData3) + "|" + data->m_str1 + "|" + data->m_str2 + "|" +
                           data->m_str3);
    }

    std::string m_name;
    std::vector<std::string>* m_posts;
};

// Shared by all recorders, so posts of different names stand in the order in which they were
// delivered.
std::vector<std::string> g_posts;
// Never destroyed: they stay observers until the JVM exits, whatever order libraries unload in.
std::vector<CPostRecorder*>* g_recorders = new std::vector<CPostRecorder*>;
// Static, because SetTickSource is handed its address and the client goes on reading it after the
// native call has returned.
CManualTickSource g_ticks(1000, 0);

std::string text(JNIEnv* env, jstring value) { return plat::host::javaStringToUtf8(env, value); }

// A Java null stays null on the way in, so the client's null handling is what is tested.
struct CText {
    CText(JNIEnv* env, jstring value) : isNull(value == nullptr), utf8(text(env, value)) {}
    // The pointer belongs to this object: a temporary CText keeps it valid until the end of the
    // full expression, which covers the call it is passed to.
    const char* c_str() const { return isNull ? nullptr : utf8.c_str(); }
    bool isNull;
    std::string utf8;
};

}  // namespace

extern "C" {

// Makes one recorder per array element. A name given twice gets two recorders, and each of its
// posts is then recorded twice.
JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_observe(JNIEnv* env, jclass, jobjectArray names) {
    const jsize count = env->GetArrayLength(names);
    for (jsize i = 0; i < count; ++i) {
        auto name = static_cast<jstring>(env->GetObjectArrayElement(names, i));
        g_recorders->push_back(new CPostRecorder(text(env, name), &g_posts));
        // Released in each round, so that a long array does not fill the JVM's table of local
        // references.
        env->DeleteLocalRef(name);
    }
}

// Hands over the posts gathered since the previous call and empties the list; with nothing posted
// in between, the result is an array of length zero, not null.
JNIEXPORT jobjectArray JNICALL Java_com_io_kwel_test_NativeHook_takePosts(JNIEnv* env, jclass) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(g_posts.size()), stringClass, nullptr);
    for (size_t i = 0; i < g_posts.size(); ++i) {
        jstring post = plat::host::newJavaString(env, g_posts[i].c_str());
        env->SetObjectArrayElement(out, static_cast<jsize>(i), post);
        // The array holds its own reference to the string by now, so the local one can go.
        env->DeleteLocalRef(post);
    }
    g_posts.clear();
    env->DeleteLocalRef(stringClass);
    return out;
}

JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_useManualClock(JNIEnv*, jclass, jlong millis) {
    // The time is set before the source is installed, so the client never reads an earlier value
    // through it. Calling this again sets the clock to the new absolute time.
    g_ticks.setTicks(static_cast<uint64_t>(millis));
    SetTickSource(&g_ticks);
}

// Moves g_ticks only; the client notices it once useManualClock has installed that source.
JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_advanceClock(JNIEnv*, jclass, jlong millis) {
    g_ticks.advance(static_cast<uint64_t>(millis));
}

JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_resetBridge(JNIEnv*, jclass) { hostBridgeReset(); }

// Stands in for the end of a frame: objects waiting in the autorelease pool are released here, at
// a moment the Java test chooses.
JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_endFrame(JNIEnv*, jclass) {
    plat::AutoreleasePool::instance().drain();
}

JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_showWeb(JNIEnv* env, jclass, jstring url, jint withHeight) {
    showWeb(CText(env, url).c_str(), withHeight);
}

JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_repeatShowWeb(JNIEnv* env, jclass, jstring url,
                                                                       jint withHeight, jint times) {
    // Converted once and kept for the whole loop, so every call gets the same pointer. With times
    // at zero or below, showWeb is not called.
    const CText page(env, url);
    for (jint i = 0; i < times; ++i) showWeb(page.c_str(), withHeight);
}

JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_openUrlFromExplore(JNIEnv* env, jclass, jstring url) {
    openUrlFromExplore(CText(env, url).c_str());
}

JNIEXPORT jstring JNICALL Java_com_io_kwel_test_NativeHook_getDeviceID(JNIEnv* env, jclass) {
    const char* id = GetDeviceIDJNI();
    // A null from the client is passed on as a Java null, which lets the test tell it from an
    // empty text.
    return id ? plat::host::newJavaString(env, id) : nullptr;
}

JNIEXPORT jstring JNICALL Java_com_io_kwel_test_NativeHook_deviceNameAndManufacturer(JNIEnv* env, jclass) {
    const char* name = DeviceInfo::getInstance()->getDeviceNameAndManufacturer();
    return name ? plat::host::newJavaString(env, name) : nullptr;
}

JNIEXPORT void JNICALL Java_com_io_kwel_test_NativeHook_openPayView(JNIEnv* env, jclass, jint amount, jstring account,
                                                                     jstring nickname, jstring userID) {
    // Each text is wrapped separately, so any one of them can be null while the others are not.
    platformOpenPayView(amount, CText(env, account).c_str(), CText(env, nickname).c_str(), CText(env, userID).c_str());
}

JNIEXPORT jint JNICALL Java_com_io_kwel_test_NativeHook_platformGetPlatform(JNIEnv*, jclass) {
    return platformGetPlatform();
}

}  // extern "C"
