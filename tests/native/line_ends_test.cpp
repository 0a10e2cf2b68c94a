#include "platform/native/line_ends.h"

#include <gtest/gtest.h>

namespace {

std::string read_through(const std::string& file) {
    native::InputLineEnds conv;
    std::string out;
    for (unsigned char c : file) conv.convert(c, out);
    return out;
}

std::string write_through(const std::string& program) {
    native::OutputLineEnds conv;
    std::string out;
    for (unsigned char c : program) conv.convert(c, out);
    conv.finish(out);
    return out;
}

}  // namespace

TEST(InputLineEnds, ALoneLineFeedReadsAsCarriageReturnAndLineFeed) {
    struct Case {
        std::string file, program;
    } cases[] = {
        {"Y\n", "Y\r\n"},
        {"Y\r\n", "Y\r\n"},  // already DOS text: not doubled
        {"Y", "Y"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n", "\r\r\n"},
        {"a\rb\n", "a\rb\r\n"},  // a CR that is not right before the LF does not count
        {std::string("\0\n", 2), std::string("\0\r\n", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(read_through(c.file), c.program);
}

TEST(OutputLineEnds, CarriageReturnAndLineFeedGoOutAsLineFeed) {
    struct Case {
        std::string program, file;
    } cases[] = {
        {"Do you wish to continue? Y\r\n", "Do you wish to continue? Y\n"},
        {"\r\n\r\n", "\n\n"},
        {"a\rb", "a\rb"},      // a CR of its own stays
        {"a\r\r\nb", "a\r\nb"},  // only the CR right before the LF goes
        {"\n", "\n"},
        {"end\r", "end\r"},  // held back, then given out at the end
    };
    for (const Case& c : cases) EXPECT_EQ(write_through(c.program), c.file);
}

TEST(OutputLineEnds, AHeldCarriageReturnWaitsForTheNextByte) {
    native::OutputLineEnds conv;
    std::string out;
    conv.convert('\r', out);
    EXPECT_EQ(out, "");
    conv.convert('\n', out);
    EXPECT_EQ(out, "\n");
}
