#pragma once
// A network of a test's own: the calling thread moves into a new network namespace whose
// loopback interface is up and also carries a documentation address (192.0.2.1), so that a
// client and a server of the test can meet at an address that is not loopback without any
// traffic leaving the namespace. Threads and programs the test starts afterwards from this
// thread live there too. The destructor moves the thread back; whatever still runs inside
// must have been ended before.
//
// Needs the right to make a namespace (root, as in CI): without it Ok() is false and
// Problem() says why, for GTEST_SKIP.

#include <QString>

namespace vl::test {

class PrivateNetwork {
public:
    static constexpr const char* kAddress = "192.0.2.1";

    PrivateNetwork();
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    bool Ok() const { return problem_.isEmpty(); }
    const QString& Problem() const { return problem_; }

private:
    int saved_ = -1;  // the namespace to go back to
    bool entered_ = false;
    QString problem_;
};

}  // namespace vl::test
