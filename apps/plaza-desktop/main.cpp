// plaza-desktop: runs the client library as the host app would. It loads libplaza.so, starts
// the renderer, runs the main loop at 60 Hz in real time for a given time, then destroys the
// application. Everything the client does shows in its log on stderr. With --window it opens a
// window of the surface size and plays the host's surface: pictures, touches, keys, life cycle.
// With --snapshot DIR it writes a picture each time another scene is shown (after any
// transition) and one at the end, named in order with the scene's class: DIR/001-LogonScene.png.
// With --autopilot it walks the road of autopilot/Road.cpp as a person would (taps and typed
// text through the window's input calls) and exits 3 when a step fails. --update-host,
// --logon-server and --message-port point the client at a hall of the caller's (HallSettings.h).
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameKeys.h"
#include "HallSettings.h"
#include "LibraryDriver.h"
#include "Snapshots.h"
#include "WindowCalls.h"
#include "autopilot/Road.h"
#include "autopilot/Soak.h"
#include "window/MainLoop.h"
#include "window/Window.h"

namespace {

struct Options {
    double seconds = 3;
    bool secondsGiven = false;
    bool window = false;
    int fps = 60;
    int width = 1440;
    int height = 900;
    std::string resources = PLAZA_RESOURCE_DIR;
    std::string art = PLAZA_ART_DIR;
    std::string data = PLAZA_DESKTOP_DATA_DIR;
    std::string library = PLAZA_LIBRARY_PATH;
    std::string snapshots;  // "" = none
    std::string language;
    bool autopilot = false;
    int rounds = 0;  // > 0: the soak, the hall round that many times
    autopilot::RoadOptions road;
    HallAddress hall;
};

// Exit codes of an autopilot road that did not get to its end, and of a soak whose figures
// grew.
constexpr int kRoadFailed = 3;
constexpr int kSoakGrew = 4;

void usage() {
    std::printf(
        "usage: plaza-desktop [options]\n"
        "  --seconds S     run the main loop for S seconds (default 3; with --window until closed)\n"
        "  --window        show the app in a window; mouse and keyboard play the touch screen\n"
        "  --fps N         frames per second of the main loop (default 60)\n"
        "  --size WxH      surface size handed to the renderer (default 1440x900)\n"
        "  --resources DIR the app's resources (default the project's resources/)\n"
        "  --art DIR       the generated art, looked up before the resources (default the build's)\n"
        "  --data DIR      where the client may write its stored settings\n"
        "  --library PATH  the client library to load (default the built libplaza.so)\n"
        "  --snapshot DIR  a PNG of each scene shown and one at exit (DIR/001-LogonScene.png, ...)\n"
        "  --lang CODE     language of the texts: zh (default) or en\n"
        "  --update-host HOST:PORT   the hall's HTTP server, asked for the update configuration\n"
        "  --logon-server HOST:PORT  the logon server used when no update host answers\n"
        "  --message-port N          the message server's port on the logon host\n"
        "  --autopilot     walk the road of `make run` as a person would; exit 3 when a step fails\n"
        "  --kind N        the kind of room the autopilot enters (default 2000)\n"
        "  --rounds N      the autopilot's soak: the hall round N times from the mode screen, failing\n"
        "                  (exit 4) when the live nodes, textures, observers or scenes grow\n"
        "  --account A --password P   the account the autopilot logs on with (default demo01)\n"
        "  --help          this text\n");
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            usage();
            std::exit(0);
        } else if (arg == "--seconds" && hasValue) {
            options.seconds = std::atof(argv[++i]);
            options.secondsGiven = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--fps" && hasValue) {
            options.fps = std::atoi(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return false;
        } else if (arg == "--resources" && hasValue) {
            options.resources = argv[++i];
        } else if (arg == "--art" && hasValue) {
            options.art = argv[++i];
        } else if (arg == "--data" && hasValue) {
            options.data = argv[++i];
        } else if (arg == "--library" && hasValue) {
            options.library = argv[++i];
        } else if (arg == "--snapshot" && hasValue) {
            options.snapshots = argv[++i];
        } else if (arg == "--lang" && hasValue) {
            options.language = argv[++i];
        } else if (arg == "--update-host" && hasValue) {
            std::string host;
            int port = 0;
            options.hall.updateHost = argv[++i];
            if (!parseHostPort(options.hall.updateHost, host, port)) return false;
        } else if (arg == "--logon-server" && hasValue) {
            if (!parseHostPort(argv[++i], options.hall.logonHost, options.hall.logonPort)) return false;
        } else if (arg == "--message-port" && hasValue) {
            options.hall.messagePort = std::atoi(argv[++i]);
            if (options.hall.messagePort < 1 || options.hall.messagePort > 65535) return false;
        } else if (arg == "--autopilot") {
            options.autopilot = true;
        } else if (arg == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++i]);
            if (options.rounds < 1) return false;
        } else if (arg == "--kind" && hasValue) {
            options.road.kind = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (arg == "--account" && hasValue) {
            options.road.account = argv[++i];
        } else if (arg == "--password" && hasValue) {
            options.road.password = argv[++i];
        } else {
            return false;
        }
    }
    return options.seconds >= 0 && options.fps > 0 && options.width > 0 && options.height > 0;
}

// The soak: logon, the hall round options.rounds times with the figures checked after each,
// logout; finish ends the run (pictures, the application destroyed) before the verdict.
int runSoak(const Options& options, autopilot::AutopilotDriver& driver, const std::function<void()>& finish) {
    autopilot::RoadResult walked = autopilot::walk(autopilot::logonRoad(options.road), driver, stderr);
    const autopilot::SoakResult soaked = walked.succeeded
                                             ? autopilot::soak(autopilot::hallRound(options.road), options.rounds,
                                                               driver, stderr)
                                             : autopilot::SoakResult{};
    if (soaked.succeeded) walked = autopilot::walk(autopilot::logoutRoad(options.road), driver, stderr);
    finish();
    if (!walked.succeeded) {
        std::printf("plaza-desktop: the road failed at step \"%s\": %s\n", walked.failedTitle.c_str(),
                    walked.reason.c_str());
        return kRoadFailed;
    }
    if (!soaked.succeeded) {
        std::printf("plaza-desktop: the soak failed in round %d: %s\n", soaked.failedRound, soaked.reason.c_str());
        return soaked.reason.rfind("grew", 0) == 0 ? kSoakGrew : kRoadFailed;
    }
    std::printf("plaza-desktop: the soak of %d rounds succeeded\n", options.rounds);
    return 0;
}

// The library's exports, looked up as the host's runtime does.
struct Library {
    using OnLoad = int (*)(void*, void*);
    using Init = void (*)(void*, void*, int, int);
    using Render = void (*)(void*, void*, float);
    using Plain = void (*)(void*, void*);
    using SetPath = void (*)(const char*);
    using ShownScene = const void* (*)();
    using SceneClass = const char* (*)();
    using Snapshot = int (*)(const char*);
    using Picture = const unsigned char* (*)(int*, int*);

    void* handle = nullptr;
    OnLoad onLoad = nullptr;
    Init init = nullptr;
    Render render = nullptr;
    Plain destroy = nullptr;
    SetPath setResourceRoot = nullptr;
    SetPath setWritablePath = nullptr;
    SetPath addSearchPath = nullptr;
    ShownScene shownScene = nullptr;
    SceneClass shownSceneClass = nullptr;
    Snapshot snapshot = nullptr;
    Picture picture = nullptr;
    SetPath setLanguage = nullptr;

    template <class F>
    bool find(F& slot, const char* name) {
        return lookUpExport(handle, slot, name);
    }

    bool load(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "plaza-desktop: cannot load %s: %s\n", path.c_str(), dlerror());
            return false;
        }
        return find(onLoad, "JNI_OnLoad") && find(init, "Java_com_io_kwel_PlazaRenderer_nativeInit") &&
               find(render, "Java_com_io_kwel_PlazaRenderer_nativeRender") &&
               find(destroy, "Java_com_io_kwel_PlazaRenderer_nativeOnDestroy") &&
               find(setResourceRoot, "plat_set_resource_root") && find(setWritablePath, "plat_set_writable_path") &&
               find(addSearchPath, "plat_add_search_path") && find(shownScene, "plat_shown_scene") &&
               find(shownSceneClass, "plat_shown_scene_class") && find(snapshot, "plat_snapshot_png") &&
               find(picture, "plat_render_picture") && find(setLanguage, "plaza_set_language");
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    Library library;
    if (!library.load(options.library)) return 1;
    plat::window::AppCalls windowCalls;
    if ((options.window || options.autopilot) && !loadWindowCalls(library.handle, windowCalls)) return 1;
    LibraryDriver::Exports autopilotExports;
    if (options.autopilot && !LibraryDriver::load(library.handle, autopilotExports)) return 1;
    // On a device the surface exists before the renderer starts.
    std::unique_ptr<plat::window::Window> window;
    if (options.window) {
        std::string error;
        window = plat::window::Window::open("Plaza", options.width, options.height, error);
        if (!window) {
            std::fprintf(stderr, "plaza-desktop: cannot open the window: %s\n", error.c_str());
            return 1;
        }
    }

    mkdir(options.data.c_str(), 0755);
    library.setResourceRoot(options.resources.c_str());
    if (!options.hall.empty()) {
        // The settings naming the hall, looked up before the generated art and the resources.
        const std::string folder = options.data + "/hall-settings";
        std::string error;
        if (!writeHallSettings(options.resources, folder, options.hall, error)) {
            std::fprintf(stderr, "plaza-desktop: %s\n", error.c_str());
            return 1;
        }
        library.addSearchPath(folder.c_str());
    }
    if (!options.art.empty()) library.addSearchPath(options.art.c_str());
    library.setWritablePath(options.data.c_str());
    if (!options.language.empty()) library.setLanguage(options.language.c_str());

    // Library load (no Java VM on a desktop), renderer start, which launches the application.
    const int version = library.onLoad(nullptr, nullptr);
    std::fprintf(stderr, "plaza-desktop: library loaded, JNI version 0x%x\n", version);
    library.init(nullptr, nullptr, options.width, options.height);

    Snapshots snapshots(library.shownScene, library.shownSceneClass, library.snapshot, options.snapshots);
    if (snapshots.enabled() && mkdir(options.snapshots.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "plaza-desktop: cannot create %s: %s\n", options.snapshots.c_str(), std::strerror(errno));
        return 1;
    }
    const auto finishSnapshots = [&] {
        if (!snapshots.enabled()) return;
        snapshots.atExit();
        std::printf("plaza-desktop: %d pictures in %s\n", snapshots.written(), options.snapshots.c_str());
    };

    if (window) {
        // The pictures the window shows: the running scene as the renderer draws it, after the
        // frame's step (and the snapshot of a newly shown scene).
        const plat::window::FrameSource pictures = [&](std::vector<uint8_t>& rgba, int& width, int& height) {
            if (snapshots.enabled()) snapshots.afterFrame();
            const unsigned char* pixels = library.picture(&width, &height);
            rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        };
        const long turns = plat::window::runMainLoop(*window, windowCalls, pictures, options.fps,
                                                     options.secondsGiven ? options.seconds : -1);
        std::fprintf(stderr, "plaza-desktop: %ld frames run, %s\n", turns,
                     window->isClosed() ? "the window was closed" : "destroying the application");
        if (!window->isClosed()) finishSnapshots();
        window->close(windowCalls);
        return 0;
    }

    if (options.autopilot) {
        // -1 when the kind is not in the game list: the road fails at the game's icon.
        options.road.gameKey = gameKeyOfKind(options.resources + "/gamekind.plist", options.road.kind);
        LibraryDriver driver(windowCalls, autopilotExports, snapshots, options.fps);
        options.road.newAccount = autopilot::newAccountName(static_cast<unsigned long>(std::time(nullptr)));
        if (options.rounds > 0) return runSoak(options, driver, [&] {
            finishSnapshots();
            library.destroy(nullptr, nullptr);
        });
        const autopilot::RoadResult result = autopilot::walk(autopilot::mainRoad(options.road), driver, stderr);
        finishSnapshots();
        library.destroy(nullptr, nullptr);
        if (!result.succeeded) {
            std::printf("plaza-desktop: the road failed at step %zu \"%s\": %s\n", result.failedStep,
                        result.failedTitle.c_str(), result.reason.c_str());
            return kRoadFailed;
        }
        std::printf("plaza-desktop: the road succeeded\n");
        return 0;
    }

    const auto frame = std::chrono::duration<double>(1.0 / options.fps);
    const long frames = static_cast<long>(options.seconds * options.fps + 0.5);
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) {
        library.render(nullptr, nullptr, static_cast<float>(1.0 / options.fps));
        if (snapshots.enabled()) snapshots.afterFrame();
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        std::this_thread::sleep_until(next);
    }
    finishSnapshots();
    std::fprintf(stderr, "plaza-desktop: %ld frames run, destroying the application\n", frames);
    library.destroy(nullptr, nullptr);
    return 0;
}
