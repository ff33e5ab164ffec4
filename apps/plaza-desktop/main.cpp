// plaza-desktop: runs the client library as the host app would. It loads libplaza.so, starts
// the renderer, runs the main loop at 60 Hz in real time for a given time, then destroys the
// application. Everything the client does shows in its log on stderr.
#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Options {
    double seconds = 3;
    int fps = 60;
    int width = 1440;
    int height = 900;
    std::string resources = PLAZA_RESOURCE_DIR;
    std::string art = PLAZA_ART_DIR;
    std::string data = PLAZA_DESKTOP_DATA_DIR;
    std::string library = PLAZA_LIBRARY_PATH;
    std::string language;
};

void usage() {
    std::printf(
        "usage: plaza-desktop [options]\n"
        "  --seconds S     run the main loop for S seconds (default 3)\n"
        "  --fps N         frames per second of the main loop (default 60)\n"
        "  --size WxH      surface size handed to the renderer (default 1440x900)\n"
        "  --resources DIR the app's resources (default the project's resources/)\n"
        "  --art DIR       the generated art, looked up before the resources (default the build's)\n"
        "  --data DIR      where the client may write its stored settings\n"
        "  --library PATH  the client library to load (default the built libplaza.so)\n"
        "  --lang CODE     language of the texts: zh (default) or en\n"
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
        } else if (arg == "--lang" && hasValue) {
            options.language = argv[++i];
        } else {
            return false;
        }
    }
    return options.seconds >= 0 && options.fps > 0 && options.width > 0 && options.height > 0;
}

// The library's exports, looked up as the host's runtime does.
struct Library {
    using OnLoad = int (*)(void*, void*);
    using Init = void (*)(void*, void*, int, int);
    using Render = void (*)(void*, void*, float);
    using Plain = void (*)(void*, void*);
    using SetPath = void (*)(const char*);

    void* handle = nullptr;
    OnLoad onLoad = nullptr;
    Init init = nullptr;
    Render render = nullptr;
    Plain destroy = nullptr;
    SetPath setResourceRoot = nullptr;
    SetPath setWritablePath = nullptr;
    SetPath addSearchPath = nullptr;
    SetPath setLanguage = nullptr;

    template <class F>
    bool find(F& slot, const char* name) {
        slot = reinterpret_cast<F>(dlsym(handle, name));
        if (!slot) std::fprintf(stderr, "plaza-desktop: %s missing from the library\n", name);
        return slot != nullptr;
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
               find(addSearchPath, "plat_add_search_path") && find(setLanguage, "plaza_set_language");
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

    mkdir(options.data.c_str(), 0755);
    library.setResourceRoot(options.resources.c_str());
    if (!options.art.empty()) library.addSearchPath(options.art.c_str());
    library.setWritablePath(options.data.c_str());
    if (!options.language.empty()) library.setLanguage(options.language.c_str());

    // Library load (no Java VM on a desktop), renderer start, which launches the application.
    const int version = library.onLoad(nullptr, nullptr);
    std::fprintf(stderr, "plaza-desktop: library loaded, JNI version 0x%x\n", version);
    library.init(nullptr, nullptr, options.width, options.height);

    const auto frame = std::chrono::duration<double>(1.0 / options.fps);
    const long frames = static_cast<long>(options.seconds * options.fps + 0.5);
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) {
        library.render(nullptr, nullptr, static_cast<float>(1.0 / options.fps));
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        std::this_thread::sleep_until(next);
    }
    std::fprintf(stderr, "plaza-desktop: %ld frames run, destroying the application\n", frames);
    library.destroy(nullptr, nullptr);
    return 0;
}
