#pragma once
// A private X server for tests that open windows: Xvfb on a display number it picks itself
// (-displayfd), without a window manager. Stopped (and reaped) when the object goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

class XvfbServer {
public:
    // Starts the server with one screen of width × height × 24 bits; nullptr, with the reason
    // in `why`, when it cannot be started.
    static std::unique_ptr<XvfbServer> start(int width, int height, std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe for Xvfb's display number";
            return nullptr;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                              "-nolisten", "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned =
            posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            why = "Xvfb is not installed (Debian package xvfb, tools/install-deps.sh installs it)";
            return nullptr;
        }
        std::unique_ptr<XvfbServer> server(new XvfbServer(pid));
        const std::string number = readLine(fds[0], std::chrono::seconds(10));
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb started but named no display within 10 s";
            return nullptr;
        }
        server->m_display = ":" + number;
        return server;
    }

    ~XvfbServer() {
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {  // at most 5 s
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& display() const { return m_display; }

private:
    explicit XvfbServer(pid_t pid) : m_pid(pid) {}

    // The digits Xvfb writes once it listens; "" on end of file or time-out.
    static std::string readLine(int fd, std::chrono::milliseconds timeout) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
            char c = 0;
            if (read(fd, &c, 1) != 1) return "";
            if (c == '\n') return line;
            if (c >= '0' && c <= '9') line += c;
        }
        return "";
    }

    pid_t m_pid;
    std::string m_display;
};

}  // namespace testsupport
