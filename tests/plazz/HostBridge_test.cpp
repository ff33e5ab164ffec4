// The host bridge over the recording Java bridge (no VM): names, signatures and arguments of
// the calls into the host, the pay-view throttle on a manual clock, missing methods, the
// desktop fallback and its log, and the notifications of the host's calls.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/services/NotificationCenter.h"
#include "host/JavaVM.h"
#include "host/RecordingJavaBridge.h"
#include "jni/HostNames.h"
#include "plazz/DeviceInfo.h"
#include "plazz/HostBridge.h"
#include "plazz/MTData.h"
#include "plazz/NotificationNames.h"
#include "plazz/ShowWeb.h"
#include "util/Clock.h"

using plat::host::CRecordingJavaBridge;
using plat::host::JavaArg;
using plat::host::JavaArgs;
using plat::host::JavaCallStatus;

namespace {

// Plain copy of one notification, taken while it is delivered, so tests can read it after the
// posted object is gone. When a post carries no MTData, hasData stays false, the numbers stay 0
// and the texts stay empty.
struct Post {
    std::string name;
    bool hasData = false;
    unsigned numbers[3] = {};
    std::string texts[3];
};

// Observes one name and appends each of its posts, with the MTData (if any), to a shared list.
class CNameObserver : public plat::Ref {
public:
    // Registers the object under construction with the notification centre. The list behind posts
    // belongs to the caller and must outlive this observer, since onNotify writes through the bare
    // pointer.
    CNameObserver(std::string name, std::vector<Post>* posts) : m_name(std::move(name)), m_posts(posts) {
        plat::NotificationCenter::getInstance()->addObserver(this, plat::notifySel(&CNameObserver::onNotify), m_name);
    }
    // Takes the registration back, so that later posts in the same process no longer lead to a
    // destroyed observer.
    ~CNameObserver() override { plat::NotificationCenter::getInstance()->removeAllObservers(this); }

private:
    void onNotify(plat::Ref* object) {
        Post post;
        post.name = m_name;
        // The cast yields null both for a post without an object and for an object of another
        // type. Either way the post is still recorded, just without data.
        if (auto* data = dynamic_cast<MTData*>(object)) {
            post.hasData = true;
            // The numbers are kept unsigned, so a negative code comes out wrapped: an exit code of
            // -1 is read back as 0xFFFFFFFF.
            post.numbers[0] = data->m_dwData1;
            post.numbers[1] = data->m_dwData2;
            post.numbers[2] = data->m_dwData3;
            post.texts[0] = data->m_str1;
            post.texts[1] = data->m_str2;
            post.texts[2] = data->m_str3;
        }
        m_posts->push_back(post);
    }

    std::string m_name;
    std::vector<Post>* m_posts;
};

// The posts of several names, in the order they came.
class CPostRecorder {
public:
    // Each observer receives the address of the one shared list, which is what keeps posts of
    // different names in a single order of arrival. Moving the recorder would leave the observers
    // writing to the old address, so it has to stay where it was built.
    explicit CPostRecorder(const std::vector<std::string>& names) {
        for (const std::string& name : names) m_observers.push_back(std::make_unique<CNameObserver>(name, &posts));
    }
    // Declared before m_observers on purpose: members are destroyed in reverse order, so the
    // observers unregister while this list still exists.
    std::vector<Post> posts;

private:
    std::vector<std::unique_ptr<CNameObserver>> m_observers;
};

// Fixture that puts a recording bridge and a manual clock in place of the real ones for the length
// of a test. The bridge functions under test are free functions with state of their own, so that
// state is reset on both sides of each test.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        plat::NotificationCenter::getInstance()->reset();
        // Forgets earlier pay-view openings. Without this, an opening in one test could make the
        // throttle drop the first request of the next, as the manual clock starts at the same
        // reading each time.
        hostBridgeReset();
    }
    void TearDown() override {
        // Texts read from the host sit in the autorelease pool. Draining it here keeps them from
        // adding to the pool of the next test.
        plat::AutoreleasePool::instance().drain();
        hostBridgeReset();
        plat::setLogEcho(true);
    }

    // Sends a pay request in which only the amount varies, so a test can tell one opening from
    // another by its first argument.
    void pay(int amount = 600) { platformOpenPayView(amount, "player01", "Nick", "1001"); }

    // The order of these four members matters. Each scoped installer holds a pointer to the object
    // declared just before it, and reverse destruction takes the installer away before the object
    // it points to.
    CRecordingJavaBridge m_bridge;
    plat::host::CScopedJavaBridge m_installed{&m_bridge};
    CManualTickSource m_ticks{1000, 1000000};
    CScopedTickSource m_clock{&m_ticks};
};

}  // namespace

// The page address is the only argument that reaches the host: the position and the scale given to
// pfShowWeb do not appear in the recorded call.
TEST_F(HostBridgeTest, ShowWebHelperOpensThePageWithTheHeightVariant) {
    pfShowWeb("http://h/rank", nullptr, plat::Vec2(10, 20), 0.5f);
    const auto& calls = m_bridge.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, HOST_ACTIVITY_CLASS);
    EXPECT_EQ(calls[0].method, "showWeb_with_heigth");
    EXPECT_EQ(calls[0].args, (JavaArgs{JavaArg::string("http://h/rank")}));
}

TEST_F(HostBridgeTest, CallsIntoTheHostUseTheExactNamesAndSignatures) {
    showWeb("http://h/a", 1);
    showWeb("http://h/b", 0);
    openUrlFromExplore("http://h/download");
    GetDeviceIDJNI();
    DeviceInfo::getInstance()->getDeviceNameAndManufacturer();
    DeviceInfo::getInstance()->getDeviceName();
    DeviceInfo::getInstance()->getManufacturer();
    pay(600);

    struct Expected {
        CRecordingJavaBridge::Shape shape;
        const char* className;
        const char* method;
        const char* signature;
        JavaArgs args;
    };
    using Shape = CRecordingJavaBridge::Shape;
    // Rows stand in the order of the calls above, because the loop compares them by index.
    const Expected expected[] = {
        {Shape::StaticVoid, HOST_ACTIVITY_CLASS, "showWeb_with_heigth", "(Ljava/lang/String;)V", {JavaArg::string("http://h/a")}},
        {Shape::StaticVoid, HOST_ACTIVITY_CLASS, "showWeb", "(Ljava/lang/String;)V", {JavaArg::string("http://h/b")}},
        {Shape::StaticVoid, HOST_ACTIVITY_CLASS, "onOpenUrlFormExplore", "(Ljava/lang/String;)V",
         {JavaArg::string("http://h/download")}},
        {Shape::StaticString, HOST_APP_ACTIVITY_CLASS, "GetDeviceID", "()Ljava/lang/String;", {}},
        {Shape::StaticString, HOST_GAME_JNI_HELPER_CLASS, "getDeviceNameAndManufacturer", "()Ljava/lang/String;", {}},
        {Shape::StaticString, HOST_GAME_JNI_HELPER_CLASS, "getDeviceName", "()Ljava/lang/String;", {}},
        {Shape::StaticString, HOST_GAME_JNI_HELPER_CLASS, "getDeviceName", "()Ljava/lang/String;", {}},
        {Shape::SingletonVoid, "com/io/kwel/JniCaller", "jniCjOpenPayView",
         "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {JavaArg::integer(600), JavaArg::string("player01"), JavaArg::string("Nick"), JavaArg::string("1001")}},
    };
    const auto& calls = m_bridge.calls();
    // Has to stop the test on a mismatch: the loop runs over calls and would otherwise index past
    // the end of the table.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].shape, expected[i].shape) << i;
        EXPECT_EQ(calls[i].className, expected[i].className) << i;
        EXPECT_EQ(calls[i].method, expected[i].method) << i;
        EXPECT_EQ(calls[i].signature, expected[i].signature) << i;
        EXPECT_EQ(calls[i].args, expected[i].args) << i;
    }
    // The pay view is an instance method. The bridge first gets the object from the static getter
    // shared, whose descriptor names the class itself as return type, and then calls the method on
    // it.
    EXPECT_EQ(calls.back().getter, "shared");
    EXPECT_EQ(calls.back().getterSignature, "()Lcom/io/kwel/JniCaller;");
}

// Pins two rules. A dropped request does not restart the wait: at 6 s only 1.001 s have passed
// since the last dropped one, yet the view opens. The limit itself is open: 4999 ms after an
// opening is too early, 5000 ms is enough.
TEST_F(HostBridgeTest, PayViewOpensOnceWithinFiveSecondsOfTheLastOpening) {
    pay();                    // t = 0: opens
    m_ticks.advance(3000);
    pay();                    // t = 3 s: dropped
    m_ticks.advance(1999);
    pay();                    // t = 4.999 s: dropped
    EXPECT_EQ(m_bridge.reached("jniCjOpenPayView").size(), 1u);
    m_ticks.advance(1001);
    pay(700);                 // t = 6 s: opens again
    ASSERT_EQ(m_bridge.reached("jniCjOpenPayView").size(), 2u);
    // The new amount shows that the second opening carries its own arguments and not those of the
    // first.
    EXPECT_EQ(m_bridge.reached("jniCjOpenPayView")[1].args[0], JavaArg::integer(700));
    m_ticks.advance(4999);
    pay();                    // 4.999 s after the second: dropped
    m_ticks.advance(1);
    pay();                    // exactly 5 s: opens
    EXPECT_EQ(m_bridge.reached("jniCjOpenPayView").size(), 3u);
}

// The elapsed time must be taken in 32-bit unsigned arithmetic. From 0xFFFFFFFE, 3000 ms later the
// reading is 2998, and 2998 - 0xFFFFFFFE modulo 2^32 is 3000, so the request is dropped. At 5998
// the difference is 6000 and the view opens. A plain comparison of the readings would fail here.
TEST_F(HostBridgeTest, PayViewThrottleSurvivesTheClockWrap) {
    // 1 ms before the 32-bit millisecond clock wraps.
    m_ticks.setTicks(0xFFFFFFFFull - 1);
    pay();
    m_ticks.advance(3000);  // wrapped: small reading, still within 5 s
    pay();
    EXPECT_EQ(m_bridge.reached("jniCjOpenPayView").size(), 1u);
    m_ticks.advance(3000);  // 6 s after the first
    pay();
    EXPECT_EQ(m_bridge.reached("jniCjOpenPayView").size(), 2u);
}

// With the clock at 0, a last-opening time that merely starts at 0 would look like an opening 0 ms
// ago. "Never opened" therefore has to be distinguishable from "opened at 0".
TEST_F(HostBridgeTest, FirstPayRequestOpensWhateverTheClockReads) {
    m_ticks.setTicks(0);
    pay();
    EXPECT_EQ(m_bridge.reached("jniCjOpenPayView").size(), 1u);
}

TEST_F(HostBridgeTest, MissingHostPiecesMakeTheCallsDoNothing) {
    m_bridge.setStatus(HOST_APP_ACTIVITY_CLASS, "GetDeviceID", JavaCallStatus::MethodMissing);
    m_bridge.setStatus(HOST_GAME_JNI_HELPER_CLASS, "getDeviceNameAndManufacturer", JavaCallStatus::ClassMissing);
    // Breaks the getter and not the pay method itself. The call then stops before
    // jniCjOpenPayView, while the log line still names the method that was wanted.
    m_bridge.setStatus(HOST_JNI_CALLER_CLASS, "shared", JavaCallStatus::MethodMissing);
    m_bridge.setStatus(HOST_ACTIVITY_CLASS, "showWeb", JavaCallStatus::Threw);
    plat::LogCapture log;

    // The two readers report failure differently: the device identifier comes back as null, the
    // device name as an empty string. Callers of GetDeviceIDJNI have to check for null.
    EXPECT_EQ(GetDeviceIDJNI(), nullptr);
    const char* device = DeviceInfo::getInstance()->getDeviceNameAndManufacturer();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device, "");
    pay();
    showWeb("http://h/", 0);
    // A call that was given a failing status does not count as reached, whether the class or
    // method was missing or the method threw.
    EXPECT_TRUE(m_bridge.reached().empty());
    EXPECT_TRUE(log.contains("com/io/kwel/JniCaller.jniCjOpenPayView: method not found"));
}

// Each text returned by the host adds one object to the autorelease pool. The caller frees
// nothing, but must copy a text it wants to keep past the next drain.
TEST_F(HostBridgeTest, TextsFromTheHostLiveInTheFramePool) {
    m_bridge.setStringResult(HOST_APP_ACTIVITY_CLASS, "GetDeviceID", "a1b2c3");
    m_bridge.setStringResult(HOST_GAME_JNI_HELPER_CLASS, "getDeviceNameAndManufacturer", "Pixel 7 Google");
    const size_t pooled = plat::AutoreleasePool::instance().size();
    const char* id = GetDeviceIDJNI();
    const char* device = DeviceInfo::getInstance()->getDeviceNameAndManufacturer();
    EXPECT_EQ(plat::AutoreleasePool::instance().size(), pooled + 2);
    ASSERT_NE(id, nullptr);
    GetDeviceIDJNI();  // a second reading does not disturb the first
    EXPECT_STREQ(id, "a1b2c3");
    EXPECT_STREQ(device, "Pixel 7 Google");
    // An empty answer is still an answer: the result is an empty string, which keeps it apart from
    // the null of a failed call.
    m_bridge.setStringResult(HOST_APP_ACTIVITY_CLASS, "GetDeviceID", "");
    ASSERT_NE(GetDeviceIDJNI(), nullptr);
    EXPECT_STREQ(GetDeviceIDJNI(), "");
}

// Without a VM each request turns into a log line that says what would have been done, and the
// readers return the same values as for a missing method.
TEST_F(HostBridgeTest, DesktopRunWithoutVMLogsWhatWouldHaveHappened) {
    m_bridge.setNoVM(true);
    plat::LogCapture log;
    showWeb("http://127.0.0.1:9180/Base/LoginToPage?account=alice&password=0123456789abcdef&type=1", 1);
    openUrlFromExplore("http://127.0.0.1:9180/download/android.html");
    EXPECT_EQ(GetDeviceIDJNI(), nullptr);
    EXPECT_STREQ(DeviceInfo::getInstance()->getDeviceNameAndManufacturer(), "");
    pay(600);
    // The throttle works without a VM too: the logged opening counts as one, so the request 1000
    // ms later is ignored and the pay-view line appears once.
    m_ticks.advance(1000);
    pay(600);

    EXPECT_TRUE(log.contains("HostBridge: no Java VM, would open web page "
                             "http://127.0.0.1:9180/Base/LoginToPage?account=alice&password=***&type=1"));
    EXPECT_FALSE(log.contains("0123456789abcdef"));
    EXPECT_TRUE(log.contains("HostBridge: no Java VM, would open http://127.0.0.1:9180/download/android.html in the browser"));
    EXPECT_TRUE(log.contains("HostBridge: no Java VM, would read the device identifier"));
    EXPECT_TRUE(log.contains("HostBridge: no Java VM, would read the device name (getDeviceNameAndManufacturer)"));
    EXPECT_EQ(log.count("HostBridge: no Java VM, would open the pay view (amount 600, account player01, nickname Nick, user 1001)"),
              1u);
    EXPECT_TRUE(log.contains("HostBridge: pay view asked again within 5000 ms, ignored"));
}

// The parameter name is matched without regard to case and kept as written. The masked value ends
// at the next & or at #, so what follows stays readable. A name without = has no value and is left
// alone.
TEST_F(HostBridgeTest, LoggedUrlsMaskEveryPasswordLikeQueryValue) {
    m_bridge.setNoVM(true);
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"http://h/p", "http://h/p"},
        {"http://h/p?PassWord=x&pwd=y&user=z", "http://h/p?PassWord=***&pwd=***&user=z"},
        {"http://h/p?a=1&password=secret#top", "http://h/p?a=1&password=***#top"},
        {"http://h/p?password", "http://h/p?password"},
        {"http://h/p?", "http://h/p?"},
    };
    for (const Case& c : cases) {
        plat::LogCapture log;
        showWeb(c.url, 0);
        EXPECT_TRUE(log.contains(std::string("would open web page ") + c.logged)) << c.url;
    }
}

TEST_F(HostBridgeTest, NullTextsGoToTheHostAsEmptyStrings) {
    showWeb(nullptr, 1);
    platformOpenPayView(1, nullptr, nullptr, nullptr);
    ASSERT_EQ(m_bridge.reached().size(), 2u);
    EXPECT_EQ(m_bridge.reached()[0].args, JavaArgs{JavaArg::string("")});
    EXPECT_EQ(m_bridge.reached()[1].args[1], JavaArg::string(""));
}

TEST_F(HostBridgeTest, PlatformIsAlwaysTheClientsOwnWithoutAskingTheHost) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platformGetPlatform(), 0);
    EXPECT_TRUE(m_bridge.calls().empty());
}

// The six host calls give posts 0 to 5 in call order, and the checks below rely on those
// positions.
TEST_F(HostBridgeTest, HostCallsPostTheirNotificationsAtOnce) {
    CPostRecorder recorder({PLATFORM_AUTH_SUCCESS, PLATFORM_AUTH_FAILURE, PLATFORM_GAME_EXIT, INSURE_QUERY});
    plat::LogCapture log;
    hostAuthSuccess("qq", "8812", "token=abc");
    ASSERT_EQ(recorder.posts.size(), 1u);  // synchronous: delivered before the call returns
    hostAuthFail();
    hostExit(7);
    hostExit(-1);
    hostRefreshCoins();
    hostAuthSuccess(nullptr, nullptr, nullptr);

    ASSERT_EQ(recorder.posts.size(), 6u);
    const auto& auth = recorder.posts[0];
    EXPECT_EQ(auth.name, PLATFORM_AUTH_SUCCESS);
    ASSERT_TRUE(auth.hasData);
    EXPECT_EQ(auth.numbers[0] + auth.numbers[1] + auth.numbers[2], 0u);
    // Platform and id are joined with an underscore, and the result fills both the first and the
    // second text; the third takes the token unchanged.
    EXPECT_EQ(auth.texts[0], "qq_8812");
    EXPECT_EQ(auth.texts[1], "qq_8812");
    EXPECT_EQ(auth.texts[2], "token=abc");
    EXPECT_TRUE(log.contains("authSuccess............................"));
    EXPECT_TRUE(log.contains("Platform:qq id:8812"));

    EXPECT_EQ(recorder.posts[1].name, PLATFORM_AUTH_FAILURE);
    EXPECT_FALSE(recorder.posts[1].hasData);
    EXPECT_EQ(recorder.posts[2].name, PLATFORM_GAME_EXIT);
    EXPECT_EQ(recorder.posts[2].numbers[0], 7u);
    EXPECT_EQ(recorder.posts[2].texts[0] + recorder.posts[2].texts[1] + recorder.posts[2].texts[2], "");
    EXPECT_EQ(recorder.posts[3].numbers[0], 0xFFFFFFFFu);
    EXPECT_EQ(recorder.posts[4].name, INSURE_QUERY);
    // A coin refresh travels as an INSURE_QUERY post with 3 as its first number.
    EXPECT_EQ(recorder.posts[4].numbers[0], 3u);
    EXPECT_EQ(recorder.posts[4].numbers[1] + recorder.posts[4].numbers[2], 0u);
    // Null platform and id count as empty texts, so only the joining underscore remains.
    EXPECT_EQ(recorder.posts[5].texts[0], "_");
    EXPECT_EQ(recorder.posts[5].texts[2], "");
}

// Stands outside the fixture because that would install the recording bridge, and here the real
// one has to meet a null VM. Setup and cleanup are therefore done by hand. Only EXPECT checks are
// used, so a failed check still lets the cleanup at the end run.
TEST(HostBridgeDesktop, WithoutAJavaVMTheRealBridgeDoesNothingAndSaysSo) {
    plat::setLogEcho(false);
    plat::host::setJavaVM(nullptr);
    hostBridgeReset();
    plat::LogCapture log;
    showWeb("http://127.0.0.1:9180/page", 1);
    EXPECT_EQ(GetDeviceIDJNI(), nullptr);
    platformOpenPayView(600, "player01", "Nick", "1001");
    EXPECT_TRUE(log.contains("HostBridge: no Java VM, would open web page http://127.0.0.1:9180/page"));
    EXPECT_TRUE(log.contains("HostBridge: no Java VM, would open the pay view"));
    hostBridgeReset();
    plat::AutoreleasePool::instance().drain();
    plat::setLogEcho(true);
}
