#pragma once
// The test's own connection to the X server: it clicks and types as a player (XTest), acts as
// a window manager would (minimise, restore, close) and reads a window's pixels back.
#include <cstdint>
#include <string>
#include <vector>

// Xlib's display, without its macros in the tests.
struct _XDisplay;

namespace windowtest {

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return m_display != nullptr; }
    bool isViewable(unsigned long window);
    // The first top-level window titled `title` (0 when none).
    unsigned long findWindow(const std::string& title);

    // Pointer to (x, y) of the window, then the left button, both through XTest.
    void moveTo(unsigned long window, int x, int y);
    void press();
    void release();
    void click(unsigned long window, int x, int y);
    // A key press and release of the keysym (remapped onto a spare key when no key has it).
    void typeKey(unsigned long keysym);

    // What a window manager does: _NET_WM_STATE hidden on or off, the close box.
    void setMinimised(unsigned long window, bool minimised);
    void sendClose(unsigned long window);

    // The window's pixels as straight RGBA (alpha 255), rows top first; empty when unreadable.
    std::vector<uint8_t> readPixels(unsigned long window, int width, int height);

private:
    _XDisplay* m_display = nullptr;
};

// Writes straight RGBA as PNG; false when the file cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
// Reads a PNG as straight RGBA; empty when the file is missing or not a PNG.
std::vector<uint8_t> readPng(const std::string& path, int& width, int& height);

}  // namespace windowtest
