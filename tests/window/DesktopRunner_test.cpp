// The desktop runner with --window, as a player starts it: a real process on a private X
// server, the library loaded as the host does, the window closed through the X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XClient.h"
#include "tests/support/XvfbServer.h"

extern char** environ;

namespace windowtest {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// The logon animation's frames (400 x 300 design points centred at (720, 710) of 1440 x 900,
// counted from the bottom) change while the scene shows; x and y are window pixels from the
// top left.
bool inLogonAnimation(int x, int y) {
    const double dx = x * 1440.0 / kWidth, dy = 900.0 - y * 900.0 / kHeight;
    return dx >= 520 - 2 && dx <= 920 + 2 && dy >= 560 - 2 && dy <= 860 + 2;
}

// The runner as a child process, its stdout and stderr in a file.
class Runner {
public:
    Runner(const std::vector<std::string>& args, const std::string& display, const std::string& output)
        : m_output(output) {
        std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(entry);
        }
        std::vector<char*> argv{const_cast<char*>(PLAZA_DESKTOP_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&m_pid, PLAZA_DESKTOP_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Runner() {
        if (m_pid && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid != 0; }
    // The exit code, or -1 when the runner has not ended within `seconds`.
    int wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string output() const {
        std::ifstream in(m_output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pid_t m_pid = 0;
    bool m_exited = false;
    std::string m_output;
};

int occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class DesktopRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server = testsupport::XvfbServer::start(1024, 768, why);
        if (!server) GTEST_SKIP() << "no X server could be started: " << why;
        x = std::make_unique<XClient>(server->display());
        ASSERT_TRUE(x->connected());
    }
    // Per process, so that runs side by side keep to their own files.
    std::string outputFile(const char* name) const {
        return ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
    }

    std::unique_ptr<testsupport::XvfbServer> server;
    std::unique_ptr<XClient> x;
};

TEST_F(DesktopRunnerTest, TheWindowShowsTheRenderedSceneUntilClosedAndClosingDestroysTheApplicationOnce) {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string pictures = outputFile("runner_snapshots");
    Runner runner({"--window", "--size", size, "--snapshot", pictures}, server->display(),
                  outputFile("runner_window.log"));
    ASSERT_TRUE(runner.started());
    unsigned long window = 0;
    for (int i = 0; i < 500 && !(window && x->isViewable(window)); ++i) {  // at most 10 s
        window = x->findWindow("Plaza");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(window, 0u) << runner.output();

    // The picture the runner wrote when the first scene was shown is what the window shows
    // (the scene stands still once shown, but for the logon animation, which is left out).
    int width = 0, height = 0;
    std::vector<uint8_t> snapshot;
    for (int i = 0; i < 500 && snapshot.empty(); ++i) {  // at most 10 s
        snapshot = readPng(pictures + "/001-LogonScene.png", width, height);
        if (snapshot.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(snapshot.empty()) << runner.output();
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few more frames drawn
    const std::vector<uint8_t> shown = x->readPixels(window, kWidth, kHeight);
    ASSERT_EQ(shown.size(), snapshot.size());
    writePng(outputFile("runner_window.png"), shown, kWidth, kHeight);
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); i += 4) {
        if (inLogonAnimation(static_cast<int>(i / 4) % kWidth, static_cast<int>(i / 4) / kWidth)) continue;
        // The window shows the picture over black; the snapshot keeps its alpha.
        for (int c = 0; c < 3; ++c) {
            const int expected = snapshot[i + c] * snapshot[i + 3] / 255;
            if (std::abs(int(shown[i + c]) - expected) > 1) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels of the window unlike the offscreen render";

    EXPECT_EQ(runner.wait(0.3), -1) << "the runner stopped before the window was closed";
    x->sendClose(window);
    EXPECT_EQ(runner.wait(10), 0) << runner.output();
    const std::string log = runner.output();
    EXPECT_EQ(occurrences(log, "the window was closed"), 1) << log;
    EXPECT_EQ(occurrences(log, "AppDelegate: application destruction"), 1) << log;
}

TEST_F(DesktopRunnerTest, WithoutADisplayTheWindowFailsToOpenAndTheHeadlessRunStillRuns) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{"--window", "--seconds", "0.2"}, 1, "cannot open the window"},
        {{"--seconds", "0.2"}, 0, "frames run, destroying the application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Runner runner(c.args, ":9999", outputFile("runner_no_display.log"));  // no server there
        ASSERT_TRUE(runner.started());
        EXPECT_EQ(runner.wait(10), c.exitCode);
        EXPECT_NE(runner.output().find(c.says), std::string::npos) << runner.output();
    }
}

}  // namespace
}  // namespace windowtest
