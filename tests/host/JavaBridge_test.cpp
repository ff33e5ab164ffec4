// The Java bridge seam without a VM: text conversion for Java strings, the JNI bridge's
// answer on a desktop run, bridge installation, and the recording fake the client's tests use.
#include <string>

#include <gtest/gtest.h>

#include "host/JavaBridge.h"
#include "host/JavaStrings.h"
#include "host/JavaVM.h"
#include "host/RecordingJavaBridge.h"

using namespace plat::host;

TEST(JavaStrings, Utf8ToUtf16AndBackForEveryPlane) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The surrogate pair in numbers: U+1F4F1 less 0x10000 is 0xF4F1, whose upper ten bits give
    // 0xD83D and lower ten 0xDCF1.
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // a zero travels as a character
        {"\xc3\xa9", u"\u00e9"},
        {"\xe4\xb8\xad\xe6\x96\x87", u"\u4e2d\u6587"},
        {"\xf0\x9f\x93\xb1", u"\U0001F4F1"},  // beyond the first plane: a surrogate pair
        {"\xef\xbf\xbf", u"\uffff"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        // The length is passed along, so a zero inside the text doesn't end it.
        EXPECT_EQ(utf16ToUtf8(c.utf16.data(), c.utf16.size()), c.utf8) << c.utf8;
    }
}

TEST(JavaStrings, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The number of replacements follows the shape of the input. E0 80 AF has a proper lead with
    // its two continuation bytes and becomes one U+FFFD as a whole. C0 can never lead, so it is
    // replaced alone, and the AF after it is a stray byte with a replacement of its own.
    const Case cases[] = {
        {"\x80", u"\ufffd"},                   // stray continuation byte
        {"a\xc3", u"a\ufffd"},                 // truncated at the end
        {"\xc3z", u"\ufffdz"},                 // truncated before an ASCII byte, which is kept
        {"\xc0\xaf", u"\ufffd\ufffd"},         // overlong leads are invalid
        {"\xe0\x80\xaf", u"\ufffd"},           // overlong three-byte form
        {"\xed\xa0\x80", u"\ufffd"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd"},       // beyond U+10FFFF
        {"\xff\xfe", u"\ufffd\ufffd"},
    };
    // Reports the index of the case, since the invalid bytes themselves wouldn't print readably.
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << "case " << (&c - cases);

    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    // Each unpaired half becomes EF BF BD and the letters survive. The literal is split because
    // "\xbdb" would be read as one hex escape that swallows the letter b.
    EXPECT_EQ(utf16ToUtf8(lone, 4), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
    // A high half as the last unit: the converter must not look for its partner beyond the given
    // length.
    const char16_t highAtEnd[] = {0xD83D};
    EXPECT_EQ(utf16ToUtf8(highAtEnd, 1), "\xef\xbf\xbd");
}

TEST(JavaBridge, JniBridgeWithoutVMAnswersNoVMForEveryShape) {
    // Clears the VM explicitly, so the result doesn't depend on what ran earlier in the process.
    setJavaVM(nullptr);
    IJavaBridge* jni = jniJavaBridge();
    std::string text = "unchanged";
    EXPECT_EQ(jni->callStaticVoid("a/B", "m", "()V", {}), JavaCallStatus::NoVM);
    EXPECT_EQ(jni->callStaticString("a/B", "m", "()Ljava/lang/String;", text), JavaCallStatus::NoVM);
    // A failed call leaves the caller's output text as it was.
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(jni->callSingletonVoid("a/B", "shared", "()La/B;", "m", "(I)V", {JavaArg::integer(1)}),
              JavaCallStatus::NoVM);
}

TEST(JavaBridge, InstalledBridgeReplacesTheJniBridgeUntilRemoved) {
    EXPECT_EQ(javaBridge(), jniJavaBridge());
    CRecordingJavaBridge fake;
    {
        // The fake is declared outside this block so that it outlives its installation; leaving
        // the block brings the JNI bridge back.
        CScopedJavaBridge scoped(&fake);
        EXPECT_EQ(javaBridge(), &fake);
    }
    EXPECT_EQ(javaBridge(), jniJavaBridge());
}

TEST(JavaBridge, NullStringArgumentIsEmptyText) {
    EXPECT_EQ(JavaArg::string(nullptr), JavaArg::string(""));
    // The type counts in the comparison: the text "1" and the number 1 differ.
    EXPECT_FALSE(JavaArg::string("1") == JavaArg::integer(1));
}

TEST(RecordingJavaBridge, RecordsEveryCallWithItsStatusAndPlaysFailures) {
    CRecordingJavaBridge fake;
    fake.setStringResult("a/B", "name", "Pixel");
    // The failure is set on the getter "shared", not on "pay", so a singleton call fails before
    // its method is reached.
    fake.setStatus("a/S", "shared", JavaCallStatus::MethodMissing);
    fake.setStatus("a/B", "gone", JavaCallStatus::MethodMissing);

    std::string text;
    EXPECT_EQ(fake.callStaticString("a/B", "name", "()Ljava/lang/String;", text), JavaCallStatus::Done);
    EXPECT_EQ(text, "Pixel");
    EXPECT_EQ(fake.callStaticVoid("a/B", "gone", "()V", {}), JavaCallStatus::MethodMissing);
    EXPECT_EQ(fake.callSingletonVoid("a/S", "shared", "()La/S;", "pay", "(I)V", {JavaArg::integer(7)}),
              JavaCallStatus::MethodMissing);

    // calls() holds failed calls too, while reached() leaves them out: of the three, only "name"
    // got through.
    ASSERT_EQ(fake.calls().size(), 3u);
    EXPECT_EQ(fake.calls()[2].getter, "shared");
    EXPECT_EQ(fake.calls()[2].args, JavaArgs{JavaArg::integer(7)});
    EXPECT_EQ(fake.reached().size(), 1u);
    EXPECT_TRUE(fake.reached("pay").empty());

    // With the getter working again the same call reaches "pay", which makes the single entry
    // counted at the end.
    fake.setStatus("a/S", "shared", JavaCallStatus::Done);
    EXPECT_EQ(fake.callSingletonVoid("a/S", "shared", "()La/S;", "pay", "(I)V", {}), JavaCallStatus::Done);
    // NoVM takes precedence over the result stored for "name", and the earlier record of "pay" is
    // kept.
    fake.setNoVM(true);
    EXPECT_EQ(fake.callStaticString("a/B", "name", "()Ljava/lang/String;", text), JavaCallStatus::NoVM);
    EXPECT_EQ(fake.reached("pay").size(), 1u);
}
