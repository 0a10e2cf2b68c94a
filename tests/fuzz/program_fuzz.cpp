// Fuzzes the whole program on the modelled PC with arbitrary keys, display
// and DOS start states, and checks that the target file is never damaged:
// it is either left alone or patched in exactly its five bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/entry.h"
#include "platform/virtual/machine.h"

namespace {

constexpr uint32_t pattern_at = 187504;

std::vector<uint8_t> target(uint32_t size, bool with_pattern) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i % 251);
    const uint8_t pattern[5] = {'*', '.', 'T', 'X', 'T'};
    for (uint32_t i = 0; with_pattern && i < 5 && pattern_at + i < size; ++i) bytes[pattern_at + i] = pattern[i];
    return bytes;
}

bool patched_correctly(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    const uint8_t replacement[5] = {'*', '.', '*', 0, 0};
    std::vector<uint8_t> want = before;
    if (want.size() < pattern_at + 16) want.resize(pattern_at + 16, 0);
    for (int i = 0; i < 5; ++i) want[pattern_at + i] = replacement[i];
    return after == want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t sizes[4] = {194309, 187509, 187520, 1000};
    uint8_t setup = data[0];
    std::vector<uint8_t> before = target(sizes[setup & 3], setup & 4);
    bool read_only = setup & 8;

    virt::Machine m;
    m.disk.add_file("QBASIC.EXE", before, read_only);
    if (setup & 0x10) m.set_display(virt::Adapter::cga, 1);
    if (setup & 0x20) m.set_cursor(24, 0);
    if (setup & 0x40) m.redirect_stdout();
    for (size_t i = 1; i + 1 < size; i += 2) {
        uint16_t word = uint16_t(data[i] << 8 | data[i + 1]);
        if (i < 30) m.type_ahead({word});
        else m.type_later({word});
    }

    int code = -1;
    try {
        code = m.run([] { program_entry(); });
    } catch (const virt::KeyboardExhausted&) {
        // The program waits for a key no one types: the run stops here.
    }
    if (code != -1 && code != 0 && code != 1) std::abort();

    std::vector<uint8_t> after = *m.disk.bytes("QBASIC.EXE");
    bool had_pattern = (setup & 4) && before.size() >= pattern_at + 5;
    if (after != before && !(had_pattern && !read_only && patched_correctly(before, after))) std::abort();
    if (after != before && code != 0 && code != -1) std::abort();  // a patch always reports success
    return 0;
}
