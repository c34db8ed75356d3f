// Stands in for the documentation program in tests: writes the arguments it was started with
// to "rarezavav.args" beside itself, NUL-separated after a line with their count, and ends.
// The file appears whole (written aside, then renamed), so a test can wait for it.

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    const std::string path(self);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string target = folder + "rarezavav.args";
    const std::string aside = target + ".part";

    std::FILE* f = std::fopen(aside.c_str(), "wb");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\0', f);
    }
    if (std::fclose(f) != 0) return 4;
    return std::rename(aside.c_str(), target.c_str()) == 0 ? 0 : 5;
}
