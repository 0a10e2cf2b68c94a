// The modelled PC's BIOS keyboard: the key words that functions 00h and
// 01h give or drop, and those that only 10h and 11h give.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "runtime/program.h"
#include "tests/support/run.h"

using virt::Machine;

TEST(BiosKeyboard, EnhancedKeysComeOnlyThroughFunctions10hAnd11h) {
    struct Case {
        uint16_t typed;
        uint16_t basic;     // what 00h gives; 0xFFFF: dropped
        uint16_t enhanced;  // what 10h gives
    };
    const Case cases[] = {
        {0x8500, 0xFFFF, 0x8500},  // F11
        {0x8DE0, 0xFFFF, 0x8DE0},  // Ctrl with grey Up
        {0x1C00, 0xFFFF, 0x1C00},  // Alt-Enter
        {0x4BE0, 0x4B00, 0x4BE0},  // grey Left
        {0xE00D, 0x1C0D, 0xE00D},  // grey Enter
        {0xE02F, 0x352F, 0xE02F},  // grey slash
        {0x0000, 0x0000, 0x0000},  // Ctrl-Break
        {0x1E61, 0x1E61, 0x1E61},
    };
    for (const Case& c : cases) {
        for (KeyFunctions functions : {KeyFunctions::basic, KeyFunctions::enhanced}) {
            bool enhanced = functions == KeyFunctions::enhanced;
            Machine m;
            m.type_ahead({c.typed, 0x1C0D});
            uint16_t peeked = 0, read = 0;
            bool waiting = false;
            test::run_main(m, [&] {
                waiting = bios_key_waiting(functions, peeked);
                read = bios_read_key(functions);
                end_program(0);
            });
            uint16_t expected = enhanced ? c.enhanced : c.basic;
            EXPECT_TRUE(waiting);
            EXPECT_EQ(read, expected == 0xFFFF ? 0x1C0D : expected) << std::hex << c.typed << enhanced;
            EXPECT_EQ(peeked, read) << std::hex << c.typed << enhanced;
        }
    }
}
