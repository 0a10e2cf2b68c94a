// The typed DOS and BIOS calls on the modelled PC: DOS answers that are
// odd (a failure with AX 0, a call ignored) read as failures, and the
// modelled PC refuses a call that reads a register it was not given.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/services.h"
#include "runtime/program.h"
#include "tests/support/run.h"

using virt::Machine;
using virt::OddAnswer;

namespace {

// The calls that report failure through the carry flag, each made once
// on an open QBASIC.EXE (handle 5).
struct HandleCall {
    const char* name;
    uint8_t ah;
    std::function<DosResult(uint16_t handle)> make;
};

const HandleCall handle_calls[] = {
    {"open", 0x3D, [](uint16_t) { return dos_open("C:\\QBASIC.EXE", OpenAccess::read_write); }},
    {"read", 0x3F, [](uint16_t h) { static uint8_t b[16]; return dos_read(h, b, sizeof b); }},
    {"write", 0x40, [](uint16_t h) { static const uint8_t b[16] = {}; return dos_write(h, b, sizeof b); }},
    {"seek", 0x42, [](uint16_t h) { return dos_seek(h, 187504); }},
    {"device information", 0x44, [](uint16_t h) { return dos_device_info(h); }},
    {"duplicate", 0x45, [](uint16_t h) { return dos_duplicate(h); }},
    {"close", 0x3E, [](uint16_t h) { return dos_close(h); }},
    {"current directory", 0x47, [](uint16_t) { static char path[64]; return dos_current_directory(3, path); }},
};

DosResult call_on_odd_dos(const HandleCall& c, OddAnswer answer) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", std::vector<uint8_t>(194309, 0));
    DosResult result{0xFFFF, 0xFFFF};
    test::run_main(m, [&] {
        DosResult opened = dos_open("C:\\QBASIC.EXE", OpenAccess::read_write);
        ASSERT_TRUE(opened.ok());
        virt::current().odd_calls.push_back({0x21, c.ah, answer});
        result = c.make(opened.value);
        end_program(0);
    });
    return result;
}

}  // namespace

TEST(DosCalls, AFailureWithAx0IsError1) {
    for (const HandleCall& c : handle_calls) {
        DosResult r = call_on_odd_dos(c, OddAnswer::carry_with_ax_0);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error, 1) << c.name;
    }
}

TEST(DosCalls, ACallThatDosIgnoresIsAFailure) {
    // A DOS without the function leaves the registers as they were, the
    // carry flag too.
    for (const HandleCall& c : handle_calls) {
        DosResult r = call_on_odd_dos(c, OddAnswer::ignored);
        EXPECT_FALSE(r.ok()) << c.name;
    }
}

TEST(BiosCalls, AKeyboardThatIgnoresTheCheckForAKeyHasNoKeyWaiting) {
    Machine m;
    m.type_ahead_text("y");
    bool waiting = true;
    test::run_main(m, [&] {
        virt::current().odd_calls.push_back({0x16, 0x11, OddAnswer::ignored});
        virt::current().odd_calls.push_back({0x16, 0x01, OddAnswer::ignored});
        uint16_t word = 0;
        waiting = bios_key_waiting(bios_key_functions(), word);
        end_program(0);
    });
    EXPECT_FALSE(waiting);
}

TEST(ModelledPc, RefusesACallThatReadsARegisterItWasNotGivenOrIsGivenOneItDoesNotRead) {
    struct Case {
        uint8_t vector;
        uint16_t ax;
        std::function<void(pc::Regs&)> give;  // what the call is given besides AX
        bool refused;
    };
    const Case cases[] = {
        {0x21, 0x4000, [](pc::Regs& r) { r.bx = 1, r.cx = 1, r.ds = 0x2000; }, true},  // no DX
        {0x21, 0x4000, [](pc::Regs& r) { r.bx = 1, r.cx = 1, r.ds = 0x2000, r.dx = 0x0100; }, false},
        {0x21, 0x0600, [](pc::Regs&) {}, true},                                          // no DL
        {0x21, 0x0600, [](pc::Regs& r) { r.dl = 'x'; }, false},                          // DH is not read
        {0x21, 0x5900, [](pc::Regs&) {}, true},                                          // no BX
        {0x21, 0x3301, [](pc::Regs&) {}, true},                                          // no DL
        {0x21, 0x3300, [](pc::Regs&) {}, false},
        {0x10, 0x0200, [](pc::Regs& r) { r.bh = 0; }, true},                             // no DX
        {0x10, 0x0200, [](pc::Regs& r) { r.bh = 0, r.dh = 3, r.dl = 4; }, false},
        {0x10, 0x1130, [](pc::Regs&) {}, true},                                          // no BH
        {0x10, 0x0F00, [](pc::Regs&) {}, false},
        {0x16, 0x1000, [](pc::Regs&) {}, false},
        // Given more than the call reads: a value left from an earlier call.
        {0x21, 0x0600, [](pc::Regs& r) { r.dl = 'x', r.cx = 0; }, true},
        {0x21, 0x3E00, [](pc::Regs& r) { r.bx = 5, r.si = 0x0100; }, true},
        {0x10, 0x0F00, [](pc::Regs& r) { r.di = 0; }, true},
        {0x10, 0x1130, [](pc::Regs& r) { r.bh = 0, r.dl = 0xFF; }, false},  // DL: to see an answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "INT " << int(c.vector) << " AX=" << c.ax);
        Machine m;
        m.type_ahead_text("k");
        bool refused = false;
        test::run_main(m, [&] {
            pc::Regs r = test::registers_not_given();
            r.ax = c.ax;
            c.give(r);
            try {
                pc::intcall(c.vector, r);
            } catch (const std::logic_error&) {
                refused = true;
            }
            end_program(0);
        });
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(DosCalls, TheSecondByteOfAnExtendedKeyIsReadAfterItsFirst) {
    Machine m;
    m.type_later({0x3B00});  // F1, once the flush has emptied the buffer: 00h, then its scan code
    uint8_t first = 0xFF, second = 0;
    bool waiting = false;
    test::run_main(m, [&] {
        first = dos_flush_and_read_key();
        waiting = dos_direct_input(second);
        end_program(0);
    });
    EXPECT_EQ(first, 0x00);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(second, 0x3B);
}
