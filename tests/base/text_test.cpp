// Text values: equality, copies, the character from a code, concatenation,
// and the string space running out.
#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"
#include "base/string_space.h"
#include "base/text.h"
#include "runtime/program.h"
#include "tests/support/fatal_report.h"
#include "tests/support/run.h"

namespace {

// The view borrows the bytes of s, so the string must outlive the call that takes the view. The
// length is cast to 16 bits.
TextView text(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size())}; }
std::string str(TextView t) { return std::string(reinterpret_cast<const char*>(t.data), t.length); }

// Runs body on a fresh machine; gives the redirected output (the report).
std::string run(std::function<void()> body) {
    virt::Machine m;
    m.redirect_stdout();
    // The main procedure must end through end_program, so the wrapper calls it for the body. A
    // body that raises a run error does not get that far and leaves its report in the output; one
    // that finishes leaves the output empty.
    test::run_main(m, [&] {
        body();
        end_program(0);
    });
    return m.stdout_bytes;
}

std::string report(const char* message) {
    return test::fatal_report(message, 0x0000);
}

}  // namespace

TEST(Text, EqualityIsExact) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    // The explicit lengths keep the zero bytes, which a plain literal would lose. Zero bytes count
    // like others: five bytes that begin with *.* differ from the three bytes alone.
    const Case cases[] = {
        {"y", "y", true},   {"y", "Y", false},         {"y", "y ", false},     {"y", "", false},
        {"", "", true},     {"*.TXT", "*.txt", false}, {std::string("\0\0", 2), std::string("\0\0", 2), true},
        {std::string("*.*\0\0", 5), "*.*", false},
    };
    for (const Case& c : cases) EXPECT_EQ(text_equal(text(c.a), text(c.b)), c.equal) << c.a << "|" << c.b;
}

TEST(Text, AssignmentMakesAnIndependentCopy) {
    std::string got;
    run([&] {
        static Text a, b;
        std::string source = "*.TXT";
        text_assign(a, text(source));
        // Changing the source after the first assignment, and a after the second, shows up in got
        // if either assignment had kept a pointer instead of copying.
        source[0] = 'X';
        text_assign(b, view(a));
        text_assign(a, literal("other"));
        got = str(view(a)) + "|" + str(view(b));
    });
    EXPECT_EQ(got, "other|*.TXT");
}

TEST(Text, CharacterFromCodeOutsideAByteIsIllegal) {
    // -1 and 256 are the nearest codes outside 0 to 255; 70000 does not fit in 16 bits either.
    for (int32_t code : {-1, 256, 70000}) EXPECT_EQ(run([&] { text_chr(code); }), report("Illegal function call"));
    EXPECT_EQ(run([] { text_chr(255); }), "");
}

TEST(Text, ConcatenationPast32767BytesIsIllegal) {
    // Two halves make 16384 + 16384 = 32768 bytes, one past the limit.
    std::string half(16384, 'x');
    EXPECT_EQ(run([&] { text_concat(text(half), text(half)); }), report("Illegal function call"));
    std::string small(100, 'x');
    EXPECT_EQ(run([&] { text_concat(text(small), text(small)); }), "");
}

TEST(Text, TooManyTemporariesOrTooLittleRoomAreReported) {
    EXPECT_EQ(run([] {
                  for (int i = 0; i < 5; ++i) text_temporary(1);
              }),
              report("String formula too complex"));
    EXPECT_EQ(run([] {
                  string_space_reset(64);
                  static Text t;
                  text_assign(t, literal("this text is longer than the sixty-four bytes left in the space"));
              }),
              report("Out of string space"));
}

TEST(Text, SpaceIsCompactedSoReleasedBlocksCanBeReused) {
    std::string got;
    EXPECT_EQ(run([&] {
                  string_space_reset(256);
                  static Text keep, churn;
                  text_assign(keep, literal("kept"));
                  // The value has 40 bytes, so 100 assignments push 4000 bytes through a space of
                  // 256: without reuse of released blocks the run would end in a report.
                  for (int i = 0; i < 100; ++i) text_assign(churn, literal("a value that is replaced again and again"));
                  text_assign(keep, view(keep));  // copies itself across a compaction
                  got = str(view(keep)) + "|" + str(view(churn));
              }),
              "");
    EXPECT_EQ(got, "kept|a value that is replaced again and again");
}
