// Prints what the machine policy at the given path decides, as the program would read it
// with its real user id map: "on" or "off", then the problem on a line of its own.
#include "platform/win/MachinePolicy.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const vl::win::MachinePolicy p = vl::win::LoadMachinePolicy(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n%s\n", p.allowHandOver ? "on" : "off", p.problem.toUtf8().constData());
    return 0;
}
