#pragma once
// Texts across JNI. Java strings are UTF-16; the client's texts are UTF-8. JNI's own
// "UTF" functions speak a modified UTF-8 (zero bytes and characters beyond the first plane
// are encoded differently, and invalid input is a fatal error on some VMs), so texts cross
// as UTF-16 and are converted here. Invalid UTF-8 bytes and unpaired surrogates become
// U+FFFD. Pure functions, any thread; the JNI helpers need the calling thread's environment.
#include <jni.h>

#include <cstddef>
#include <string>

#include "engine/base/Export.h"

namespace plat {
namespace host {

std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* text, size_t length);

// A new local reference to a Java string of the text (null is taken as ""), or null when the
// VM is out of memory.
PLAZA_EXPORT jstring newJavaString(JNIEnv* env, const char* utf8);
// The text of a Java string in UTF-8; "" for null.
PLAZA_EXPORT std::string javaStringToUtf8(JNIEnv* env, jstring text);

}  // namespace host
}  // namespace plat
