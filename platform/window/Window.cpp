/*
 * Turns SDL's event queue into AppCalls and copies the frame source's pictures onto the window's
 * surface. Window::runFrame drives both: pending events pass through Impl::handle to the mouse,
 * key and window handlers, then the application steps and present draws. The flags in Impl
 * (closed, minimised, touchDown) are shared by all of these and decide which calls go out.
 * Window::open is the way to get a window, and Impl's destructor undoes what it started.
 */
#include "window/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <utility>

namespace plat::window {

namespace {

// The mouse is the one finger of the desktop.
constexpr int kMouseTouchId = 0;

// Calling an empty std::function throws, so each optional call goes through this check.
template <class F, class... Args>
void call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}

// c · a / 255, rounded, for c and a in 0..255 (exact, without a division).
inline uint32_t scale(uint32_t c, uint32_t a) {
    // For c = 200 and a = 128: t = 25728, t >> 8 = 100, and (25728 + 100) >> 8 = 100, the rounded
    // value of 100.39. With a = 255 the result is c itself.
    const uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Straight RGBA over the black of an empty surface, as 0xAARRGGBB words (alpha opaque).
// Branch-free, so that the compiler vectorises it (opaque pixels come out unchanged).
void overBlack(const uint8_t* rgba, uint32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + i * 4;
        const uint32_t a = p[3];
        out[i] = 0xff000000u | scale(p[0], a) << 16 | scale(p[1], a) << 8 | scale(p[2], a);
    }
}

}  // namespace

// Holds the SDL state, so that Window.h needs no SDL header. width and height are the surface size
// asked for in open and do not follow a resize; rgba and opaque are kept between frames so that
// their memory is reused.
struct Window::Impl {
    SDL_Window* window = nullptr;
    int width = 0;
    int height = 0;
    bool closed = false;
    bool minimised = false;
    // True from touchBegan until the matching touchEnded or touchCancelled.
    bool touchDown = false;
    bool badPicture = false;
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> opaque;

    ~Impl() {
        // The window has to go before SDL_Quit shuts down the video system it belongs to. It is
        // null when open failed to create one.
        if (window) SDL_DestroyWindow(window);
        // SDL is this library's alone: all of it goes, the desktop bus connection it opened too.
        SDL_Quit();
    }

    // Window coordinates to surface pixels (the window may have been given another size).
    void toSurface(int x, int y, float& sx, float& sy) const {
        int w = width, h = height;
        SDL_GetWindowSize(window, &w, &h);
        // An 800-wide surface shown in a 1600-wide window puts a click at x = 400 on surface
        // column 200. The conversion to float comes before the division, so fractions are kept.
        sx = w > 0 ? static_cast<float>(x) * width / w : static_cast<float>(x);
        sy = h > 0 ? static_cast<float>(y) * height / h : static_cast<float>(y);
    }

    void cancelTouch(const AppCalls& app) {
        // Does nothing without a touch, so callers need not check. The flag is cleared before the
        // call goes out, so a nested cancel sends nothing more.
        if (!touchDown) return;
        touchDown = false;
        call(app.touchCancelled, kMouseTouchId);
    }

    void closeWindow(const AppCalls& app) {
        if (closed) return;
        // The touch is cancelled first, while the application still exists to hear of it. closed
        // is set before destroy is called, so a close made from inside destroy returns at once.
        cancelTouch(app);
        closed = true;
        call(app.destroy);
    }

    void mouse(const SDL_Event& event, const AppCalls& app);
    void key(const SDL_KeyboardEvent& event, const AppCalls& app);
    void windowEvent(const SDL_WindowEvent& event, const AppCalls& app);
    void handle(const SDL_Event& event, const AppCalls& app);
    void present(const FrameSource& source);
};

void Window::Impl::mouse(const SDL_Event& event, const AppCalls& app) {
    float x = 0, y = 0;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return;
            // If the release of an earlier press never arrived, that touch is cancelled here, so
            // one id never has two touches open.
            cancelTouch(app);
            toSurface(event.button.x, event.button.y, x, y);
            touchDown = true;
            call(app.touchBegan, kMouseTouchId, x, y);
            return;
        case SDL_MOUSEMOTION:
            // Plain hovering is no touch, so motion counts only between press and release.
            if (!touchDown) return;
            toSurface(event.motion.x, event.motion.y, x, y);
            call(app.touchMoved, kMouseTouchId, x, y);
            return;
        case SDL_MOUSEBUTTONUP:
            // A release can come after its touch was cancelled, for example by minimising; the
            // application must not get an end for it.
            if (event.button.button != SDL_BUTTON_LEFT || !touchDown) return;
            toSurface(event.button.x, event.button.y, x, y);
            touchDown = false;
            call(app.touchEnded, kMouseTouchId, x, y);
            return;
        default:
            return;
    }
}

void Window::Impl::key(const SDL_KeyboardEvent& event, const AppCalls& app) {
    switch (event.keysym.sym) {
        case SDLK_BACKSPACE:
            call(app.deleteBackward);  // held down, it repeats as a keyboard's backspace does
            return;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // A held key counts as one press.
            if (!event.repeat) call(app.pressReturn);
            return;
        case SDLK_ESCAPE:
            if (!event.repeat) call(app.backKey);
            return;
        default:
            return;
    }
}

void Window::Impl::windowEvent(const SDL_WindowEvent& event, const AppCalls& app) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            // The flag folds repeated events into one, so enterBackground and enterForeground
            // strictly alternate.
            if (minimised) return;
            cancelTouch(app);
            minimised = true;
            call(app.enterBackground);
            return;
        case SDL_WINDOWEVENT_RESTORED:
        // A minimised window may come back maximised, so both events count as a return. Maximising
        // a window that was not minimised stops at the check below.
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (!minimised) return;
            minimised = false;
            call(app.enterForeground);
            return;
        case SDL_WINDOWEVENT_CLOSE:
            closeWindow(app);
            return;
        default:
            return;
    }
}

void Window::Impl::handle(const SDL_Event& event, const AppCalls& app) {
    switch (event.type) {
        case SDL_QUIT:
            // SDL also queues a quit when its last window is closed; closeWindow acts on whichever
            // comes first.
            closeWindow(app);
            return;
        case SDL_WINDOWEVENT:
            windowEvent(event.window, app);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            // Input is dropped while minimised, but window events above are still handled, since
            // one of them has to end that state.
            if (!minimised) mouse(event, app);
            return;
        case SDL_KEYDOWN:
            if (!minimised) key(event.key, app);
            return;
        case SDL_TEXTINPUT:
            // Typed characters arrive here as UTF-8, after the keyboard layout is applied, so
            // key() handles only keys that produce no text.
            if (!minimised) call(app.insertText, std::string(event.text.text));
            return;
        default:
            return;
    }
}

void Window::Impl::present(const FrameSource& source) {
    if (!source) return;
    int w = 0, h = 0;
    source(rgba, w, h);
    // The row copies below trust w and h, so the byte count must match exactly before anything is
    // read. A source that leaves w and h at 0 is refused here too.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
        // The last good picture stays; said once until a good one comes, not at every frame.
        if (!badPicture) {
            std::fprintf(stderr, "window: the frame source gave no picture of its size (%dx%d, %zu bytes)\n", w,
                         h, rgba.size());
        }
        badPicture = true;
        return;
    }
    badPicture = false;
    // Fetched for every picture, because SDL replaces the surface when the window changes size.
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) {
        std::fprintf(stderr, "window: no surface to draw on: %s\n", SDL_GetError());
        return;
    }
    const bool sameSize = w == screen->w && h == screen->h;
    const Uint32 format = screen->format->format;
    // Both formats keep red, green and blue where overBlack puts them; RGB888 ignores the top
    // byte.
    if (sameSize && (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
        // The usual case: straight into the window's framebuffer, row by row.
        if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
        for (int y = 0; y < h; ++y) {
            // pitch is in bytes and may exceed w * 4, so rows are found by pitch.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch);
            overBlack(&rgba[static_cast<size_t>(y) * w * 4], row, static_cast<size_t>(w));
        }
        if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    } else {
        opaque.resize(static_cast<size_t>(w) * h);
        overBlack(rgba.data(), opaque.data(), opaque.size());
        // This surface borrows opaque's memory, so opaque must not be resized until the surface is
        // freed.
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(opaque.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!picture) {
            std::fprintf(stderr, "window: no picture surface: %s\n", SDL_GetError());
            return;
        }
        // A surface with alpha starts with blending on; these pixels are already opaque and only
        // need copying.
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        if (sameSize) {
            SDL_BlitSurface(picture, nullptr, screen, nullptr);
        } else {
            SDL_BlitScaled(picture, nullptr, screen, nullptr);
        }
        SDL_FreeSurface(picture);
    }
    SDL_UpdateWindowSurface(window);
}

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window needs a positive size";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on impl owns SDL: an early return destroys it and so quits SDL.
    auto impl = std::make_unique<Impl>();
    impl->width = width;
    impl->height = height;
    // A click on a window without the focus is a tap too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The pictures go to the window as they are, through the video driver's own framebuffer
    // (no GL renderer, which would also re-create the window on the first picture).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_SHOWN);
    if (!impl->window) {
        // Read before the return, whose cleanup shuts SDL down.
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    // Text events arrive only while text input is on.
    SDL_StartTextInput();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// Events go first, so the step sees this turn's input, and the loop stops at a close, so nothing
// still queued reaches a destroyed application. hasEnded is asked right after the step, before a
// picture is drawn. A minimised turn returns true to keep the caller polling for the restore.
bool Window::runFrame(const AppCalls& app, const FrameSource& source, float dt) {
    if (m_impl->closed) return false;
    SDL_Event event;
    while (!m_impl->closed && SDL_PollEvent(&event)) m_impl->handle(event, app);
    if (m_impl->closed) return false;
    if (m_impl->minimised) return true;
    call(app.step, dt);
    if (app.hasEnded && app.hasEnded()) {
        m_impl->closeWindow(app);
        return false;
    }
    m_impl->present(source);
    return true;
}

void Window::close(const AppCalls& app) { m_impl->closeWindow(app); }

bool Window::isClosed() const { return m_impl->closed; }

bool Window::isMinimised() const { return m_impl->minimised; }

int Window::width() const { return m_impl->width; }

int Window::height() const { return m_impl->height; }

unsigned long Window::x11Window() const {
    SDL_SysWMinfo info;
    // SDL fills the struct only if the caller states the version it was built with.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_impl->window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
}

}  // namespace plat::window
