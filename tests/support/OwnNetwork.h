#pragma once
// A network of a test's own: a thread in a new network namespace, whose loopback the test
// may take down to make a peer vanish (nothing reaches it, nothing comes back, no reset),
// which the shared loopback cannot do. Needs the right to make a network namespace.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// Brings the loopback of the calling thread's network namespace up or down.
inline bool setLoopback(bool up) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        if (up) {
            request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        } else {
            request.ifr_flags = static_cast<short>(request.ifr_flags & ~IFF_UP);
        }
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return ok;
}

// Runs body on a new thread in a network namespace of its own with its loopback up, and
// waits for it. False (with the reason) when the namespace cannot be made; body did not run.
// Sockets made on that thread (and threads it starts) belong to the namespace.
inline bool runInOwnNetwork(const std::function<void()>& body, std::string& why) {
    bool ran = false;
    std::thread thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            why = std::string("no network namespace: ") + std::strerror(errno);
            return;
        }
        if (!setLoopback(true)) {
            why = std::string("loopback not up: ") + std::strerror(errno);
            return;
        }
        ran = true;
        body();
    });
    thread.join();
    return ran;
}

}  // namespace testsupport
