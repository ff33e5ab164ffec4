/*
 * Resolves resource names to full paths and reads files from memory or disk. A name becomes a list
 * of candidate paths, and the first that exists as a virtual or regular file wins; the data,
 * string and plist loaders all build on that lookup. One non-recursive mutex guards the root,
 * search paths, writable path and virtual files. Public methods take it, while joinRoot,
 * candidates and the Locked helpers expect it to be held, so they must not call back into public
 * methods.
 */
#include "engine/services/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"

namespace plat {
namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// An empty directory stays empty, so it does not turn into the file system root.
std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty prefix matches nothing; otherwise an unset resource root would admit every absolute
// path.
bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Takes the first variable that holds an absolute path; a relative value is ignored, as the result
// would depend on the working directory.
std::string defaultWritablePath() {
    if (const char* data = std::getenv("XDG_DATA_HOME")) {
        if (*data == '/') return withSlash(data) + "plaza/";
    }
    if (const char* home = std::getenv("HOME")) {
        if (*home == '/') return withSlash(home) + ".local/share/plaza/";
    }
    return "/tmp/plaza/";
}

}  // namespace

FileUtils::FileUtils() : m_writablePath(defaultWritablePath()) {}

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils;
    return instance;
}

// Compares whole components: "a/../b" is refused, while "a..b" passes. A NUL byte is refused
// because C file calls would stop at it and open another name than the one checked.
bool FileUtils::isSafeName(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

// Keeps the trailing slash, so a file name can be appended directly: "ui/a.png" gives "ui/", and
// "a.png" gives an empty string.
std::string FileUtils::directoryOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

void FileUtils::setResourceRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_root = root.empty() ? std::string() : withSlash(root);
}

std::string FileUtils::resourceRoot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_root;
}

std::string FileUtils::joinRoot(const std::string& relative) const { return m_root + relative; }

bool FileUtils::addSearchPath(const std::string& directory) {
    if (directory.empty() || !isSafeName(directory)) {
        log("FileUtils: search path \"%s\" refused", directory.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The root is joined in now, so a later setResourceRoot does not move search paths already
    // added.
    const std::string full = withSlash(isAbsolute(directory) ? directory : joinRoot(directory));
    for (const std::string& existing : m_searchPaths) {
        // A repeated directory counts as success and keeps its earlier place in the search order.
        if (existing == full) return true;
    }
    m_searchPaths.push_back(full);
    return true;
}

void FileUtils::clearSearchPaths() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_searchPaths.clear();
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_searchPaths;
}

// With root "/r/" and search path "/r/ui/", "a.png" gives "/r/ui/a.png" and then "/r/a.png", so
// search paths win over the root. An absolute name is its own single candidate, and only if it
// starts with the root, the writable path or a search path.
std::vector<std::string> FileUtils::candidates(const std::string& name) const {
    std::vector<std::string> out;
    if (name.empty() || !isSafeName(name)) return out;
    if (isAbsolute(name)) {
        bool inside = startsWith(name, m_root) || startsWith(name, m_writablePath);
        for (const std::string& dir : m_searchPaths) inside = inside || startsWith(name, dir);
        if (inside) out.push_back(name);
        return out;
    }
    for (const std::string& dir : m_searchPaths) out.push_back(dir + name);
    out.push_back(joinRoot(name));
    return out;
}

bool FileUtils::existsLocked(const std::string& fullPath) const {
    // Virtual files count first, so they hide a disk file at the same path.
    return m_virtualFiles.count(fullPath) > 0 || isRegularFile(fullPath);
}

std::string FileUtils::fullPathLocked(const std::string& name) const {
    for (const std::string& candidate : candidates(name)) {
        if (existsLocked(candidate)) return candidate;
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return fullPathLocked(name);
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

// Virtual bytes are copied under the lock, but disk reading happens after it is released, so a
// slow read does not block other callers. A missing, unreadable or empty file gives an empty
// vector in each case.
std::vector<uint8_t> FileUtils::getFileData(const std::string& name) const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = fullPathLocked(name);
        if (path.empty()) return {};
        auto it = m_virtualFiles.find(path);
        if (it != m_virtualFiles.end()) return it->second;
    }
    std::vector<uint8_t> data;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return data;
    unsigned char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::vector<uint8_t> data = getFileData(name);
    return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty path restores the default, worked out afresh from the environment.
    m_writablePath = path.empty() ? defaultWritablePath() : withSlash(path);
}

PValue::Dict FileUtils::loadDictionary(const std::string& name) const {
    const std::vector<uint8_t> data = getFileData(name);
    if (data.empty()) {
        log("FileUtils: plist \"%s\" not found", name.c_str());
        return {};
    }
    PValue value = PValue::parse(data);
    // Content of another kind is logged and gives an empty dictionary, so callers cannot tell it
    // from an empty plist by the result.
    if (!value.isDict()) {
        log("FileUtils: \"%s\" is not a dictionary plist", name.c_str());
        return {};
    }
    return value.asDict();
}

PValue::Array FileUtils::loadArray(const std::string& name) const {
    const std::vector<uint8_t> data = getFileData(name);
    if (data.empty()) {
        log("FileUtils: plist \"%s\" not found", name.c_str());
        return {};
    }
    PValue value = PValue::parse(data);
    if (!value.isArray()) {
        log("FileUtils: \"%s\" is not an array plist", name.c_str());
        return {};
    }
    return value.asArray();
}

void FileUtils::addVirtualFile(const std::string& name, std::vector<uint8_t> bytes) {
    if (name.empty() || !isSafeName(name)) {
        log("FileUtils: virtual file \"%s\" refused", name.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is the full path under the current root. After a root change, a relative name no
    // longer leads to files added before. An existing entry is replaced.
    m_virtualFiles[isAbsolute(name) ? name : joinRoot(name)] = std::move(bytes);
}

void FileUtils::addVirtualFile(const std::string& name, const std::string& text) {
    addVirtualFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void FileUtils::removeVirtualFile(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Builds the key as addVirtualFile does, so the root must be the same as when the file was
    // added.
    m_virtualFiles.erase(isAbsolute(name) ? name : joinRoot(name));
}

// Search paths and virtual files have the old root built into them, so they are cleared along with
// it.
void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_root.clear();
    m_searchPaths.clear();
    m_virtualFiles.clear();
    m_writablePath = defaultWritablePath();
}

}  // namespace plat
