#pragma once
// Everything of the core is built with hidden symbol visibility, so libplaza.so exports only
// what is marked: the JNI entry points (JNIEXPORT) and, with PLAZA_EXPORT, the declarations
// that code outside the library reaches through it (the host-bridge functions and the engine
// pieces the shared library's JNI test hook drives).
#define PLAZA_EXPORT __attribute__((visibility("default")))
