// Writes a QBASIC.EXE for a demonstration run into a folder: 194,309 bytes,
// byte i of value i mod 251, with "*.TXT" at byte 187,504, so that the
// program finds what it patches.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path target = folder / "QBASIC.EXE";
    std::filesystem::remove(target, ec);  // a read-only one from an earlier run too

    std::string bytes(194309, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
    bytes.replace(187504, 5, "*.TXT");
    std::ofstream file(target, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "demo-target: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
