#pragma once
// File access over the resource root. Main loop thread, except the plain reads
// (getFileData, getStringFromFile, isFileExist, fullPathForFilename), which any thread may make
// once the paths are set.
//
// A resource name is looked up in each search path in the order added, then in the resource
// root. Names and search paths with a ".." component are refused (a name may not leave the
// resource tree); an absolute name is accepted only inside the root, a search path or the
// writable path. Names are kept verbatim otherwise (a double slash stays).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/PValue.h"

namespace plat {

class FileUtils {
public:
    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    static FileUtils* getInstance();

    void setResourceRoot(const std::string& root);
    std::string resourceRoot() const;
    // A relative directory lies under the resource root; an absolute one is used as it is.
    // Returns false (and logs) for a refused directory.
    bool addSearchPath(const std::string& directory);
    void clearSearchPaths();
    std::vector<std::string> searchPaths() const;

    // The full path of an existing file (virtual or on disk); "" when missing or refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file; empty when missing or refused.
    std::vector<uint8_t> getFileData(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Where the program may write (stored settings); ends with '/'.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // A plist of the resources: its top dictionary / array, empty (and logged) when the file
    // is missing, not a plist or of the other kind.
    PValue::Dict loadDictionary(const std::string& name) const;
    PValue::Array loadArray(const std::string& name) const;

    // Test hook: a file that exists only in memory, under the name resolved against the
    // current resource root (an absolute name as it is).
    void addVirtualFile(const std::string& name, std::vector<uint8_t> bytes);
    void addVirtualFile(const std::string& name, const std::string& text);
    void removeVirtualFile(const std::string& name);
    // Root back to the working directory, no search paths, no virtual files, default writable path.
    void reset();

    // True when the name has no ".." component.
    static bool isSafeName(const std::string& name);
    // The directory part of a name, with its trailing '/' ("" for a bare name).
    static std::string directoryOf(const std::string& name);

private:
    std::vector<std::string> candidates(const std::string& name) const;
    bool existsLocked(const std::string& fullPath) const;
    std::string fullPathLocked(const std::string& name) const;
    std::string joinRoot(const std::string& relative) const;

    mutable std::mutex m_mutex;
    std::string m_root;
    std::vector<std::string> m_searchPaths;  // full directories, each ending with '/'
    std::string m_writablePath;
    std::map<std::string, std::vector<uint8_t>> m_virtualFiles;  // by full path
};

}  // namespace plat
