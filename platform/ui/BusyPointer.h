#pragma once
// The hourglass pointer for the length of a scope. Guards nest: the pointer returns to
// normal only when the outermost one ends.

namespace vl::ui {

class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Gives this guard's pointer back early (before a message, say); later calls and the
    // destructor then do nothing.
    void Restore();

private:
    bool active_ = false;
};

}  // namespace vl::ui
