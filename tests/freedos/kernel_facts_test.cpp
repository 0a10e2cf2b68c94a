// What each kernel of the bench does in the calls that FILTMEND.COM makes,
// measured by KPROBE (tests/freedos/tools/kprobe.S): the facts that the
// modelled PC's kernel ways and the project's DOS facts rest on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/freedos/qemu_run.h"

namespace {

struct Record {
    std::vector<uint8_t> b;
    unsigned byte(size_t at) const { return b.at(at); }
    unsigned word(size_t at) const { return b.at(at) | b.at(at + 1) << 8; }
};

std::string hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// In the order of KPROBE's table.
const char* const calls[] = {"06h", "19h", "30h", "33h", "35h", "25h", "3Dh", "3Fh", "42h",
                             "45h", "3Eh", "44h", "47h", "0Dh", "59h", "40h", "3Eh", "0Bh"};

Record probe(freedos::Kernel kernel) {
    freedos::Run run(freedos::Disk::write_protected_floppy, "", kernel);
    run.add_file("OLD.TXT", std::vector<uint8_t>(16, 'o'));
    run.program("A:\\KPROBE A:\\KPROBE.DAT");
    const freedos::Result r = run.run_program();
    EXPECT_TRUE(r.finished) << r.log;
    std::optional<std::vector<uint8_t>> d = run.boot_file("KPROBE.DAT");
    EXPECT_TRUE(d && d->size() == 64) << "no record\n" << r.log;
    Record rec;
    if (d) rec.b = *d;
    rec.b.resize(64);
    return rec;
}

// What was measured, for the report and the facts.
std::string account(const Record& r) {
    std::string s;
    s += "INT 24h: InDOS " + std::to_string(r.byte(0)) + ", critical flag " + std::to_string(r.byte(1)) +
         ", on the program's stack " + std::to_string(r.byte(2)) + ", calls " + std::to_string(r.byte(3)) +
         ", SP+24 " + hex(r.word(4)) + " (caller's return " + hex(r.word(8)) + ")\n";
    s += "create after fail: CF " + std::to_string(r.byte(10)) + " AX " + hex(r.word(12)) + " 59h " + hex(r.word(14)) + "\n";
    s += "close after ignore: CF " + std::to_string(r.byte(16)) + " AX " + hex(r.word(18)) + " 59h " + hex(r.word(20)) + "\n";
    s += "INT 23h: InDOS " + std::to_string(r.byte(22)) + ", critical flag " + std::to_string(r.byte(23)) +
         ", on the program's stack " + std::to_string(r.byte(24)) + ", calls " + std::to_string(r.byte(25)) +
         ", SP+6 " + hex(r.word(26)) + " (caller's return " + hex(r.word(30)) + ")\n";
    s += "NUL read of 4: CF " + std::to_string(r.byte(32)) + " AX " + hex(r.word(34)) + " bytes " + hex(r.word(36)) +
         hex(r.word(38)) + "\n";
    s += "0Ch 08h, input from a file: AL " + hex(r.byte(40)) + ", BIOS key left " + std::to_string(r.byte(41)) + "\n";
    s += "Ctrl-C at the head, break checking off (1 INT 23h, 2 left at the head):";
    for (size_t i = 0; i < std::size(calls); ++i) s += std::string(" ") + calls[i] + "=" + std::to_string(r.byte(42 + i));
    return s + "\n";
}

class KernelFacts : public testing::TestWithParam<freedos::Kernel> {};

TEST_P(KernelFacts, AsTheModelKnowsThem) {
    const Record r = probe(GetParam());
    const std::string seen = account(r);
    RecordProperty("facts", seen);
    std::printf("%s", seen.c_str());
    const bool msdos = GetParam() == freedos::Kernel::msdos4;

    // INT 24h: out of InDOS, the critical-error flag set, on the program's
    // stack with the caller's INT 21h frame where it is documented.
    EXPECT_EQ(r.byte(0), 0u) << seen;
    EXPECT_EQ(r.byte(1), 1u) << seen;
    EXPECT_EQ(r.byte(2), 1u) << seen;
    EXPECT_EQ(hex(r.word(4)), hex(r.word(8))) << seen;
    // A create answered "fail": access denied; 59h tells write-protect on
    // FreeDOS, "fail on INT 24h" on MS-DOS.
    EXPECT_EQ(r.byte(10), 1u) << seen;
    EXPECT_EQ(hex(r.word(12)), "0005") << seen;
    EXPECT_EQ(hex(r.word(14)), msdos ? "0053" : "0013") << seen;
    // The close whose critical error was answered "ignore": done on FreeDOS,
    // failed on MS-DOS.
    EXPECT_EQ(r.byte(16), msdos ? 1u : 0u) << seen;
    if (msdos) {
        EXPECT_EQ(hex(r.word(18)), "0006") << seen;
        EXPECT_EQ(hex(r.word(20)), "0053") << seen;
    }
    // INT 23h: out of InDOS, on the program's stack, but not right under the
    // caller's INT 21h frame on either kernel.
    EXPECT_EQ(r.byte(22), 0u) << seen;
    EXPECT_EQ(r.byte(24), 1u) << seen;
    EXPECT_EQ(r.byte(25), 1u) << seen;
    EXPECT_NE(hex(r.word(26)), hex(r.word(30))) << seen;
    // NUL: four bytes of 0 on FreeDOS, the end at once on MS-DOS.
    EXPECT_EQ(r.byte(32), 0u) << seen;
    EXPECT_EQ(hex(r.word(34)), msdos ? "0000" : "0004") << seen;
    EXPECT_EQ(hex(r.word(36)) + hex(r.word(38)), msdos ? "FFFFFFFF" : "00000000") << seen;
    // 0Ch with handle 0 on a file: the byte from the file, the BIOS's key left.
    EXPECT_EQ(r.byte(40), unsigned('Q')) << seen;
    EXPECT_EQ(r.byte(41), 1u) << seen;
    // Break checking off: FreeDOS acts on a Ctrl-C in its output to the
    // console (06h, 40h) and in 0Bh, MS-DOS in 0Bh alone.
    for (size_t i = 0; i < std::size(calls); ++i) {
        const std::string call = calls[i];
        const bool acts = call == "0Bh" || (!msdos && (call == "06h" || (call == "40h")));
        EXPECT_EQ(r.byte(42 + i), acts ? 1u : 0u) << call << "\n" << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(Bench, KernelFacts, testing::ValuesIn(freedos::kernels),
                         [](const testing::TestParamInfo<freedos::Kernel>& i) { return std::string(freedos::kernel_name(i.param)); });

}  // namespace
