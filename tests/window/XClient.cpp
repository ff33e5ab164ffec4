/*
 * Plays the user and the window manager for the window tests over an X connection of its own, and
 * reads back what a window shows. Pointer and key input goes through the XTEST extension, so the
 * program under test receives it as it would from real devices. Actions are only flushed to the
 * server: they return before the window has handled anything, and the caller has to wait for the
 * effect. The methods use the connection unchecked, so connected() must hold first. The PNG
 * functions at the end need no connection.
 */
#include "XClient.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <cstdio>
#include <memory>

namespace windowtest {

namespace {

// Position of a mask's lowest bit and its width, to read one channel out of a pixel.
int shiftOf(unsigned long mask) {
    int shift = 0;
    // The test for zero keeps an empty mask from looping forever. A mask of 0xff00 gives 8.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

uint8_t channel(unsigned long pixel, unsigned long mask) {
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long max = mask >> shiftOf(mask);
    // Scales any channel width to 0..255: in a 5-bit channel 31 gives 255 and 16 gives 16 * 255 /
    // 31 = 131. An empty mask gives 0 instead of a division by zero.
    return static_cast<uint8_t>(max ? value * 255 / max : 0);
}

// A request on a window that is gone fails the request, not the test program.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XClient::XClient(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
    // The handler holds for the whole process, not just this connection. Xlib's default one would
    // end the program.
    XSetErrorHandler(&ignoreError);
}

XClient::~XClient() {
    if (m_display) XCloseDisplay(m_display);
}

bool XClient::isViewable(unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
    return attributes.map_state == IsViewable;
}

unsigned long XClient::findWindow(const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Lists only the root's direct children. That finds top-level windows as long as no window
    // manager puts them inside frames of its own.
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(m_display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

void XClient::moveTo(unsigned long window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTEST takes positions on the root window, so the window's own coordinates are converted
    // first.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
    XFlush(m_display);
}

void XClient::press() {
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XFlush(m_display);
}

void XClient::release() {
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

void XClient::click(unsigned long window, int x, int y) {
    moveTo(window, x, y);
    press();
    release();
}

void XClient::typeKey(unsigned long keysym) {
    // Shift is never pressed, so a symbol that needs it comes out as the key's plain one.
    KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (!code) {
        // No key has it (a CJK character): the highest key code takes it over.
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        // The same symbol without and with Shift. The new mapping stays, and the next unmapped
        // character replaces it, so the window should have handled the first by then.
        KeySym symbols[2] = {keysym, keysym};
        XChangeKeyboardMapping(m_display, maxCode, 2, symbols, 1);
        XSync(m_display, False);
        code = static_cast<KeyCode>(maxCode);
    }
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

void XClient::setMinimised(unsigned long window, bool minimised) {
    const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(m_display, "_NET_WM_STATE_HIDDEN", False);
    if (minimised) {
        // Replaces the whole state list, dropping any other state. Xlib takes format 32 data as an
        // array of longs, which is what an Atom is stored in.
        XChangeProperty(m_display, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&hidden), 1);
    } else {
        XChangeProperty(m_display, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
    XFlush(m_display);
}

void XClient::sendClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window. It is a request:
    // the program itself decides to close.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

std::vector<uint8_t> XClient::readPixels(unsigned long window, int width, int height) {
    XSync(m_display, False);
    // Fails for a window that is gone, not viewable or smaller than the area asked for; the result
    // is then empty.
    XImage* image = XGetImage(m_display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return rgba;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero. A null
    // info also covers a null png, and setjmp is not reached in that case. The file is closed by
    // its owner on each path.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> readPng(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Must be set before PNG_IMAGE_SIZE, which depends on it, and makes libpng convert any PNG to
    // four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // Set only on success; after a failure the caller's values are unchanged and the result is
    // empty.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgba;
}

}  // namespace windowtest
