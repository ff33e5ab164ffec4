/*
 * Keeps settings as text in a map and moves them between memory and a property-list file. Each
 * public method takes m_mutex itself or goes through one that does; the methods ending in Locked
 * expect it to be held already. Access runs through ensureLoadedLocked, which picks the default
 * path and reads the file the first time it is needed. Setters change only the map, and flush
 * writes the whole map out in one go.
 */
#include "engine/services/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PValue.h"

namespace plat {
namespace {

// mkdir -p of the directory part of `filePath`.
void makeParentDirectories(const std::string& filePath) {
    const std::string directory = FileUtils::directoryOf(filePath);
    // Creates each level in turn: for "/data/app/settings.plist" the directory is "/data/app/",
    // giving "/data" and then "/data/app". Results are ignored because existing levels fail with
    // EEXIST, and a real failure shows when flush opens its file.
    for (size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
        ::mkdir(directory.substr(0, slash).c_str(), 0700);
    }
}

// Loops because write may take only part of the text; a call interrupted by a signal is repeated
// from the same position.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(const std::string& filePath) : m_filePath(filePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
}

SettingsStore* SettingsStore::getInstance() {
    // Allocated once and not deleted, so the store stays usable while other static objects are
    // destroyed at exit.
    static SettingsStore* instance = new SettingsStore;
    return instance;
}

// The engine's store picks its file at first use, so that the writable path set at launch counts.
// Reads are const for callers; loading is not, hence the cast (stores are never const objects).
void SettingsStore::ensureLoadedLocked() const {
    // Requires m_mutex to be held. A store built with a path is already loaded and returns here.
    if (m_loaded) return;
    auto* self = const_cast<SettingsStore*>(this);
    self->m_filePath = FileUtils::getInstance()->getWritablePath() + "settings.plist";
    self->loadLocked();
}

void SettingsStore::setFilePath(const std::string& filePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_filePath = filePath;
    if (filePath.empty()) {
        m_values.clear();
        // Leaves the store unloaded, so the next access chooses the default path and reads it.
        m_loaded = false;
        return;
    }
    loadLocked();
}

std::string SettingsStore::filePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    return m_filePath;
}

void SettingsStore::loadLocked() {
    // Set before reading, so a missing or corrupt file counts as loaded and is not opened again on
    // each access.
    m_loaded = true;
    m_values.clear();
    if (m_filePath.empty()) return;
    FILE* file = std::fopen(m_filePath.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT) {
            log("SettingsStore: no settings file at \"%s\", starting empty", m_filePath.c_str());
        } else {
            log("SettingsStore: cannot read \"%s\" (%s), starting empty", m_filePath.c_str(), std::strerror(errno));
        }
        return;
    }
    std::vector<uint8_t> data;
    unsigned char buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
    // partly read file is not parsed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);

    const PValue root = failed ? PValue() : PValue::parse(data);
    if (!root.isDict()) {
        log("SettingsStore: settings file \"%s\" is corrupt, starting empty", m_filePath.c_str());
        return;
    }
    for (const auto& entry : root.asDict()) {
        const PValue::Type type = entry.second.type();
        // Containers and raw data have no text form here and are skipped; numbers and booleans are
        // stored as their text.
        if (type == PValue::Type::Array || type == PValue::Type::Dict || type == PValue::Type::Data) continue;
        m_values[entry.first] = entry.second.asString();
    }
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    auto it = m_values.find(key);
    // Returns a copy, which stays valid after the lock is gone.
    return it == m_values.end() ? fallback : it->second;
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Loading comes first because loadLocked clears the map and would wipe a value set before it.
    ensureLoadedLocked();
    m_values[key] = value;
}

int SettingsStore::getInt(const std::string& key, int fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    const char* text = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it converts nothing: "abc" gives the fallback, "42px"
    // gives 42 and "3000000000" gives INT_MAX.
    if (end == text) return fallback;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Takes no lock here: setString locks m_mutex, which is not recursive, so locking twice would
// deadlock.
void SettingsStore::setInt(const std::string& key, int value) { setString(key, std::to_string(value)); }

bool SettingsStore::getBool(const std::string& key, bool fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    // The match is exact, so "TRUE" or "2" gives the fallback, while a value stored by setInt(key,
    // 1) reads true.
    if (it->second == "true" || it->second == "1") return true;
    if (it->second == "false" || it->second == "0") return false;
    return fallback;
}

void SettingsStore::setBool(const std::string& key, bool value) { setString(key, value ? "true" : "false"); }

void SettingsStore::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    m_values.erase(key);
}

bool SettingsStore::flush() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    // Counts attempts, including those that fail below.
    ++m_flushCount;
    if (m_filePath.empty()) {
        log("SettingsStore: no settings file chosen, values not written");
        return false;
    }
    PValue root{PValue::Dict()};
    for (const auto& entry : m_values) root.dict()[entry.first] = PValue(entry.second);
    const std::string text = root.toXml();

    makeParentDirectories(m_filePath);
    const std::string temporary = m_filePath + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log("SettingsStore: cannot write \"%s\" (%s)", temporary.c_str(), std::strerror(errno));
        return false;
    }
    // fsync comes before the rename, so the new contents are on disk before the real name points
    // to them.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close stands on the left of && so that it runs even after a failed write; its own failure
    // also stops the rename.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), m_filePath.c_str()) != 0) ok = false;
    if (!ok) {
        log("SettingsStore: cannot write \"%s\" (%s)", m_filePath.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
    }
    return ok;
}

std::optional<std::string> SettingsStore::raw(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    auto it = m_values.find(key);
    // nullopt tells an absent key from one stored with empty text.
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

int SettingsStore::flushCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    return m_flushCount;
}

size_t SettingsStore::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    return m_values.size();
}

void SettingsStore::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without this load, clearing an unloaded store would let the next access fill it again from
    // the file.
    ensureLoadedLocked();
    m_values.clear();
    m_flushCount = 0;
}

}  // namespace plat
