#pragma once
// The engine's stored settings: text values by key, kept in memory and written to one file by
// flush(), so that they survive a restart of the process. Guarded by a mutex (any thread).
//
// File: an XML property list holding one dictionary of strings, written to a temporary file
// beside it and renamed over it, so a crash never leaves half a file. A missing file gives an
// empty store; an unreadable or corrupt one gives an empty store and a log line.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace plat {

class SettingsStore {
public:
    // A store over `filePath`, read at once (no file: empty).
    explicit SettingsStore(const std::string& filePath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The engine's store: over "settings.plist" in FileUtils' writable path as it is at the
    // store's first use, unless setFilePath chose another file before.
    static SettingsStore* getInstance();

    // Points the store at another file and loads it (the values in memory are replaced). An
    // empty path: "settings.plist" in the writable path as it is at the next use.
    void setFilePath(const std::string& filePath);
    std::string filePath() const;

    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setString(const std::string& key, const std::string& value);
    // strtol of the stored text (base 10, leading blanks allowed, trailing text ignored,
    // clamped to int); the fallback when absent or when no digit starts the text.
    int getInt(const std::string& key, int fallback = 0) const;
    void setInt(const std::string& key, int value);
    // "true" or "1" read true, "false" or "0" false; anything else gives the fallback.
    bool getBool(const std::string& key, bool fallback = false) const;
    void setBool(const std::string& key, bool value);  // stores "true" / "false"
    void remove(const std::string& key);

    // Writes every value to the file; false (and a log line) when the file cannot be written.
    bool flush();

    // Test hooks.
    std::optional<std::string> raw(const std::string& key) const;
    int flushCount() const;
    size_t size() const;
    // Empties the values in memory and the flush count (the file stays until the next flush).
    void clear();

private:
    SettingsStore() = default;  // file chosen at first use
    void loadLocked();
    void ensureLoadedLocked() const;

    mutable std::mutex m_mutex;
    std::string m_filePath;
    std::map<std::string, std::string> m_values;
    int m_flushCount = 0;
    mutable bool m_loaded = false;
};

}  // namespace plat
