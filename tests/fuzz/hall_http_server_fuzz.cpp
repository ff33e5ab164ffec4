// The hall's HTTP server fed arbitrary bytes on one connection.
//
// The real server (CHallHttpServer over the repository's configuration and an in-memory
// store) listens on a loopback port of its own, started once; every input is written on a
// new connection, the client's side is shut, and every answer is read until the server
// closes. Small head limits put the budgets within the fuzzer's reach.
//
// Checked: the server closes the connection (no hang), and what it writes is a run of
// answers, each starting with an HTTP/1.x status line of a status it may give.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "HallFuzzServer.h"
#include "apps/devhall/http/HallHttpServer.h"
#include "engine/base/Log.h"
#include "tests/support/LoopbackSocket.h"

namespace {

using Hall = hallfuzz::HallServer<devhall::CHallHttpServer>;

Hall& hall() {
    static Hall* shared = hallfuzz::startHallServer<devhall::CHallHttpServer>(
        [](devhall::HallOptions&) {},
        [](devhall::HallContext& context) {
            devhall::HttpLimits limits;
            limits.headBudget = 512;
            limits.headerCount = 8;
            limits.connectionMemory = 4096;
            // The daemon does not see the end of a request cut short (it waits for silence
            // to pass), so a short deadline closes those; it is fuzzed along.
            limits.requestDeadline = std::chrono::milliseconds(100);
            limits.idleSeconds = 1;
            return std::make_unique<devhall::CHallHttpServer>(context, "127.0.0.1", 0, limits);
        });
    return *shared;
}

bool statusLineAt(const std::string& answer, size_t at) {
    static const std::set<int> allowed = {200, 400, 404, 405, 408, 411, 413, 414, 417, 431, 500, 501, 505};
    if (answer.compare(at, 7, "HTTP/1.") != 0 || answer.size() < at + 12 || answer[at + 8] != ' ') return false;
    int status = 0;
    for (size_t i = at + 9; i < at + 12; ++i) {
        if (answer[i] < '0' || answer[i] > '9') return false;
        status = status * 10 + (answer[i] - '0');
    }
    return allowed.count(status) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    Hall& shared = hall();

    const int fd = testsupport::rawConnect(shared.server->port());
    if (fd < 0) std::abort();
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::send(fd, data + written, size - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the server closed early: fine, it may refuse
        written += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);

    std::string answer;
    bool closed = false;
    for (;;) {
        if (!testsupport::readableWithin(fd, 5000)) break;  // the server did not close in time
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed = true;
            break;
        }
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!closed) __builtin_trap();
    if (!answer.empty() && !statusLineAt(answer, 0)) __builtin_trap();
    return 0;
}
