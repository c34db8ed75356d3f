// The test's own network namespace: entered with loopback and 192.0.2.1 up, and left again.
#include "testsupport/PrivateNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vl::test {

namespace {

// To be called straight after the failing call, before anything else can change errno.
QString Errno(const char* what) { return QString::fromLatin1(what) + ": " + QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

PrivateNetwork::PrivateNetwork() {
    // A namespace belongs to a thread, hence thread-self. It must be opened before unshare, after
    // which the same path would name the new one.
    saved_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (saved_ < 0) {
        problem_ = Errno("cannot open this thread's network namespace");
        return;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        problem_ = Errno("cannot make a network namespace (the test needs root)");
        return;
    }
    // Set before the remaining steps, so the destructor goes back even when one of them fails.
    entered_ = true;
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        problem_ = Errno("no socket in the new namespace");
        return;
    }
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(s, SIOCGIFFLAGS, &lo) != 0) problem_ = Errno("cannot read the loopback interface");
    // Adds to the flags just read, so the others stay as they were.
    lo.ifr_flags |= IFF_UP;
    if (problem_.isEmpty() && ioctl(s, SIOCSIFFLAGS, &lo) != 0) problem_ = Errno("cannot bring loopback up");
    ifreq alias{};
    // The label lo:1 gives loopback a second address and leaves its first in place.
    std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
    auto* address = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
    address->sin_family = AF_INET;
    inet_pton(AF_INET, kAddress, &address->sin_addr);
    if (problem_.isEmpty() && ioctl(s, SIOCSIFADDR, &alias) != 0) problem_ = Errno("cannot add the address");
    close(s);
}

PrivateNetwork::~PrivateNetwork() {
    // setns moves only the calling thread, so the object must be destroyed on the thread that made
    // it.
    if (entered_ && setns(saved_, CLONE_NEWNET) != 0) std::abort();  // the rest of the run must not stay inside
    if (saved_ >= 0) close(saved_);
}

}  // namespace vl::test
