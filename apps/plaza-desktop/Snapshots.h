#pragma once
// Pictures of what the client shows, numbered in order: one each time another scene is shown
// (after any transition), ones the autopilot asks for, and one at exit:
// DIR/001-LogonScene.png, DIR/002-LogonScene-type-the-password.png, ...
#include <string>
#include <utility>

class Snapshots {
public:
    using ShownScene = const void* (*)();
    using SceneClass = const char* (*)();
    using Write = int (*)(const char*);

    Snapshots(ShownScene shownScene, SceneClass sceneClass, Write write, std::string directory)
        : m_shownScene(shownScene), m_sceneClass(sceneClass), m_write(write), m_directory(std::move(directory)) {}

    bool enabled() const { return !m_directory.empty(); }
    const std::string& directory() const { return m_directory; }
    // After a frame: a picture when another scene is shown than at the last picture.
    void afterFrame();
    // A picture now, its name followed by the label.
    void take(const std::string& label);
    void atExit() { take(""); }
    int written() const { return m_count; }

private:
    ShownScene m_shownScene;
    SceneClass m_sceneClass;
    Write m_write;
    std::string m_directory;
    const void* m_last = nullptr;
    int m_count = 0;
};
