// The plaza-devhall process: --help, a clear error for a broken configuration or a taken
// port, and a run on free ports that serves a logon and stops cleanly on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HallTestSupport.h"
#include "engine/base/Log.h"
#include "plaza_services/CMD_LogonServer.h"

// Runs the hall executable as a child process and judges it only from outside, by its exit code,
// its two output streams and a real logon over TCP. A HallProcess spawns the child with both
// streams on pipes, and the waiting calls move what arrives there into strings that the tests
// search. The fixture gives each test its own directory and a list of arguments that lets the
// system pick the server ports. A test therefore has to wait for the ready line before it can read
// a port from the output.
extern char** environ;

namespace {

// One run of the hall's process with its output captured.
class HallProcess {
public:
    // Spawns the child at once. If a pipe or the spawn fails, m_pid stays or becomes -1, which
    // started() reports.
    explicit HallProcess(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child in the order they were added: the write ends become
        // descriptors 1 and 2, then the read ends are closed there.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> all = {PLAZA_DEVHALL_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of `all`, so `all` must not change or go away before
        // posix_spawn has returned. The list has to end with a null pointer.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, PLAZA_DEVHALL_EXE, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copies of the write ends. While one is open, read never reports
        // the end of the output, and the draining loop in waitExit would not finish.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    // A child that waitExit has not reaped is killed and reaped here, so a failed assertion or a
    // time-out leaves no process behind.
    ~HallProcess() {
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
        if (m_err >= 0) close(m_err);
    }

    bool started() const { return m_pid > 0; }
    // Needs a child that started and has not been reaped yet: with a pid of -1, kill addresses
    // every process the user may signal.
    void signal(int number) { kill(m_pid, number); }

    // Reads output until the text appears on stdout (true) or the time is up / the process
    // closed its output (false).
    bool waitForOutput(const std::string& text, int timeoutMs = 10000) {
        // The limit covers the whole wait: each pump gets only the time that is left, so steady
        // output without the text cannot extend it. The search runs over everything collected, so
        // a text split between two reads, or one that came earlier, is found.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_stdout.find(text) == std::string::npos) {
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  end - std::chrono::steady_clock::now())
                                                  .count());
            if (left <= 0 || !pump(left)) return m_stdout.find(text) != std::string::npos;
        }
        return true;
    }

    // Waits for the exit and returns its code (-1 on a time-out or a signal).
    int waitExit(int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // Reading while waiting keeps the child from blocking on a full pipe, which would stop
            // it from ever exiting.
            pump(10);
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
                // The child may have written its last lines after the previous pump. Since pump
                // also returns true on a time-out, this ends only when both pipes are at their
                // end, and out() and err() are then complete.
                while (pump(10)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    // Holds only what waitForOutput or waitExit has read so far, not what still waits in the pipe.
    const std::string& out() const { return m_stdout; }
    const std::string& err() const { return m_stderr; }

private:
    // Reads what is there on either pipe; false when both are closed.
    bool pump(int timeoutMs) {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (m_out < 0 && m_err < 0) return false;
        // A time-out counts as still open. A closed pipe has descriptor -1, which poll ignores.
        if (poll(fds, 2, timeoutMs) <= 0) return true;
        bool open = false;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? m_out : m_err;
            if (fd < 0) continue;
            if (fds[i].revents == 0) {
                open = true;
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            // Zero is the end of the stream and a negative value an error; both retire this pipe
            // while the other one is read on.
            if (n <= 0) {
                close(fd);
                fd = -1;
                continue;
            }
            (i == 0 ? m_stdout : m_stderr).append(buffer, static_cast<size_t>(n));
            open = true;
        }
        return open;
    }

    pid_t m_pid = -1;
    // Stays -1 until waitExit reaps the child; a real wait status is not negative, so the
    // destructor can tell the two apart.
    int m_status = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_stdout;
    std::string m_stderr;
};

// A base port whose next `count` ports are free, below the range the system hands out for
// port 0 (so the servers bound on free ports cannot take a room's port).
int freeRoomBase(int count = 40) {
    // Seeding with the process id lets test programs running side by side draw different bases,
    // and the static seed makes a later call go on with the sequence.
    static unsigned seed = static_cast<unsigned>(getpid());
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Gives 20000 to 31999, so with 40 ports the highest one probed is 31999 + 39 = 32038.
        const int base = 20000 + static_cast<int>(rand_r(&seed) % 12000);
        std::vector<int> held;
        bool free = true;
        for (int port = base; port < base + count && free; ++port) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(port));
            free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            // Kept even when bind failed, so that the loop below closes it. The others stay bound
            // until the whole range has been tried and are released before the base is returned.
            held.push_back(fd);
        }
        for (const int fd : held) close(fd);
        if (free) return base;
    }
    // Reached after 50 draws that each met a taken port; this base has not been probed.
    return 20000;
}

int portOf(const std::string& output, const std::string& server) {
    std::smatch match;
    const std::regex line(server + " server on 127\\.0\\.0\\.1:([0-9]+)");
    return std::regex_search(output, match, line) ? std::stoi(match[1]) : 0;
}

class HallProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/hall-process-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override {
        std::remove((m_dir + "/hall.db").c_str());
        std::remove((m_dir + "/broken.json").c_str());
        // rmdir removes only an empty directory, hence the two files go first.
        rmdir(m_dir.c_str());
    }
    std::vector<std::string> freeArgs() const {
        // The tests replace values by position: index 1 is the logon port, and the last but one,
        // index 11 of 13, is the configuration path. A new option has to keep both places.
        return {"--logon-port", "0", "--message-port", "0", "--http-port", "0", "--room-base-port",
                std::to_string(freeRoomBase()), "--database", m_dir + "/hall.db", "--config", PLAZA_DEVHALL_CONFIG,
                "--fast-password-hash"};
    }
    std::string m_dir;
};

TEST_F(HallProcessTest, HelpDocumentsTheOptions) {
    HallProcess process({"--help"});
    ASSERT_TRUE(process.started());
    EXPECT_EQ(process.waitExit(), 0);
    for (const char* option : {"--bind", "--logon-port", "--message-port", "--http-port", "--room-base-port",
                               "--database", "--config", "--fast-password-hash"}) {
        EXPECT_NE(process.out().find(option), std::string::npos) << option;
    }
    // A value that is no number ends with code 2, apart from the code 1 of a start that fails.
    HallProcess wrong({"--logon-port", "many"});
    EXPECT_EQ(wrong.waitExit(), 2);
    EXPECT_NE(wrong.err().find("--logon-port"), std::string::npos) << wrong.err();
}

TEST_F(HallProcessTest, BrokenConfigurationOrTakenPortIsAClearError) {
    // The temporary stream is closed at the end of this statement, so the child finds the whole
    // text on disk.
    std::ofstream(m_dir + "/broken.json") << "{\"types\": [";
    std::vector<std::string> args = freeArgs();
    args[args.size() - 2] = m_dir + "/broken.json";
    HallProcess broken(args);
    EXPECT_EQ(broken.waitExit(), 1);
    EXPECT_NE(broken.err().find("malformed JSON"), std::string::npos) << broken.err();

    // A port another program holds.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks one, and getsockname below tells which.
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t size = sizeof addr;
    getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &size);
    args = freeArgs();
    args[1] = std::to_string(ntohs(addr.sin_port));
    HallProcess taken(args);
    EXPECT_EQ(taken.waitExit(), 1);
    EXPECT_NE(taken.err().find("logon:"), std::string::npos) << taken.err();
    close(holder);
}

TEST_F(HallProcessTest, ServesALogonAndStopsCleanlyOnSigterm) {
    plat::setLogEcho(false);
    HallProcess process(freeArgs());
    ASSERT_TRUE(process.started());
    // The ports are printed by the child, so they can be read only once this line has come.
    ASSERT_TRUE(process.waitForOutput("plaza-devhall: ready")) << process.out() << process.err();
    const int logonPort = portOf(process.out(), "logon");
    ASSERT_GT(logonPort, 0) << process.out();
    EXPECT_GT(portOf(process.out(), "http"), 0) << process.out();

    {
        CMD_GP_LogonAccountsRequest request{};
        request.dwPlazaVersion = GP_LOGON_TAG;
        std::strcpy(request.szAccounts, "demo01");
        std::strcpy(request.szPassword, halltest::digest("123456").c_str());
        halltest::ScriptedClient client;
        ASSERT_TRUE(client.connect(logonPort));
        ASSERT_TRUE(client.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, request));
        // waitFor returns an index into the answers or -1, so 0 is already a success. The end of
        // the block disconnects the client before the signal is sent.
        EXPECT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH, 5000), 0);
    }

    process.signal(SIGTERM);
    EXPECT_EQ(process.waitExit(), 0) << process.err();
    EXPECT_NE(process.out().find("SIGTERM, stopping"), std::string::npos);
    EXPECT_NE(process.out().find("plaza-devhall: stopped"), std::string::npos) << process.out();

    // A second start finds the store seeded and runs the same way; SIGINT stops it too.
    HallProcess again(freeArgs());
    ASSERT_TRUE(again.waitForOutput("plaza-devhall: ready")) << again.err();
    again.signal(SIGINT);
    EXPECT_EQ(again.waitExit(), 0) << again.err();
}

}  // namespace
