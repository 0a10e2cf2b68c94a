/*
 * Talks to QEMU's monitor over a Unix stream socket. The constructor connects and reads away the
 * greeting up to the first prompt; after that, command sends a line and takes what comes before
 * the next prompt as its answer, and memory turns such an answer into bytes. Each answer has to be
 * read to its prompt before the next line goes out, or the answers fall out of step. A negative
 * fd_ means no connection, and command then returns an empty string.
 */
#include "tests/freedos/monitor.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace freedos {

namespace {

constexpr const char* prompt = "(qemu) ";
// Generous: QEMU on a busy machine may be slow to answer, or to start.
constexpr int answer_timeout_ms = 30000;
constexpr auto start_patience = std::chrono::seconds(60);

}  // namespace

Monitor::Monitor(const std::filesystem::path& socket_path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    // Connecting fails until QEMU listens on the path, so each try takes a new socket and closes
    // it on failure.
    for (auto deadline = std::chrono::steady_clock::now() + start_patience; std::chrono::steady_clock::now() < deadline;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
            read_to_prompt();
            return;
        }
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Monitor::~Monitor() {
    if (fd_ >= 0) ::close(fd_);
}

std::string Monitor::read_to_prompt() {
    std::string got;
    char buf[4096];
    // The prompt is looked for at the end of all that has come, so one split over two reads is
    // still found.
    while (got.size() < std::strlen(prompt) || got.compare(got.size() - std::strlen(prompt), std::string::npos, prompt) != 0) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, answer_timeout_ms) <= 0) return got;
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {  // QEMU has ended
            ::close(fd_);
            fd_ = -1;
            return got;
        }
        got.append(buf, size_t(n));
    }
    return got.substr(0, got.size() - std::strlen(prompt));
}

std::string Monitor::command(const std::string& line) {
    if (fd_ < 0) return {};
    std::string out = line + "\n";
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) return {};
    // The monitor echoes the line with its own cursor movements first.
    std::string answer = read_to_prompt();
    size_t end_of_echo = answer.find("\r\n");
    return end_of_echo == std::string::npos ? std::string() : answer.substr(end_of_echo + 2);
}

std::vector<uint8_t> Monitor::memory(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    // For four bytes at 0x41A this sends "xp /4bx 1050". Without an answer the result is empty, so
    // callers check its size.
    std::istringstream answer(command("xp /" + std::to_string(count) + "bx " + std::to_string(address)));
    // Lines of "ADDRESS: 0xNN 0xNN ...".
    for (std::string line; std::getline(answer, line);) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::istringstream values(line.substr(colon + 2));
        for (std::string v; values >> v;) bytes.push_back(uint8_t(std::stoul(v, nullptr, 16)));
    }
    return bytes;
}

}  // namespace freedos
