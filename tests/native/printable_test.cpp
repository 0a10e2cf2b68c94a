/*
 * Checks the caret and hex escapes of printable against exact strings.
 */
#include "platform/native/printable.h"

#include <gtest/gtest.h>

TEST(Printable, ControlBytesAndBytesFrom80hAreMadeVisible) {
    // The literal after \x9b is split because the hex escape would otherwise take in the digits
    // 31.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"xterm-256color", "xterm-256color"},
        {"a\033[2Jb", "a^[[2Jb"},
        {std::string("\0\x1f\x7f", 3), "^@^_^?"},
        {"\x9b" "31m\xc3\xa9", "\\x9B31m\\xC3\\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(native::printable(c.in), c.out);
}
