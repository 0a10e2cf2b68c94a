// A PC's words are low byte first, whatever order the machine that models
// it keeps its own words in: a register's byte halves, a word in memory, a
// screen cell.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "runtime/program.h"
#include "tests/support/run.h"

TEST(ByteOrder, ARegistersByteHalvesAreItsLowAndHighBytes) {
    pc::Regs r{};
    r.ax = 0x1234;
    r.bx = 0x5678;
    r.cx = 0x9ABC;
    r.dx = 0xDEF0;
    EXPECT_EQ(r.al, 0x34);
    EXPECT_EQ(r.ah, 0x12);
    EXPECT_EQ(r.bl, 0x78);
    EXPECT_EQ(r.bh, 0x56);
    EXPECT_EQ(r.cl, 0xBC);
    EXPECT_EQ(r.ch, 0x9A);
    EXPECT_EQ(r.dl, 0xF0);
    EXPECT_EQ(r.dh, 0xDE);

    r.ah = 0x3D;
    r.al = 0x02;
    r.bh = 0x01;
    r.dl = 0x80;
    EXPECT_EQ(r.ax, 0x3D02);
    EXPECT_EQ(r.bx, 0x0178);
    EXPECT_EQ(r.dx, 0xDE80);
}

TEST(ByteOrder, AWordInMemoryIsLowByteFirst) {
    virt::Machine m;
    uint8_t low = 0, high = 0;
    uint16_t word = 0;
    test::run_main(m, [&] {
        // The BIOS data area's intra-application words, which nothing else uses.
        pc::far_store16(0x0040, 0x00F0, 0x1234);
        low = pc::far_load8(0x0040, 0x00F0);
        high = pc::far_load8(0x0040, 0x00F1);
        pc::far_store8(0x0040, 0x00F2, 0xCD);
        pc::far_store8(0x0040, 0x00F3, 0xAB);
        word = pc::far_load16(0x0040, 0x00F2);
        end_program(0);
    });
    EXPECT_EQ(low, 0x34);
    EXPECT_EQ(high, 0x12);
    EXPECT_EQ(word, 0xABCD);
    EXPECT_EQ(m.memory[0x4F0], 0x34);
    EXPECT_EQ(m.memory[0x4F1], 0x12);
}

// The BIOS's 09h takes AH, AL, BH, BL and CX; the cell is the character,
// then its attribute.
TEST(ByteOrder, AScreenCellIsTheCharacterThenTheAttribute) {
    virt::Machine m;
    uint16_t cell = 0;
    test::run_main(m, [&] {
        pc::Regs r = test::registers_not_given();
        r.ah = 0x09;
        r.al = 'A';
        r.bh = 0;
        r.bl = 0x1E;
        r.cx = 2;
        pc::intcall(0x10, r);
        cell = pc::far_load16(0xB800, 2);
        end_program(0);
    });
    EXPECT_EQ(m.memory[0xB8000], 'A');
    EXPECT_EQ(m.memory[0xB8001], 0x1E);
    EXPECT_EQ(m.memory[0xB8002], 'A');
    EXPECT_EQ(m.memory[0xB8004], 0x20);  // left as it was: two cells written
    EXPECT_EQ(cell, 0x1E41);
}
