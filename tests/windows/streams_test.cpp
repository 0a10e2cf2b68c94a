// Redirected standard input of filtmend.exe, read from a real file as
// Windows editors and shells leave one.
#include "platform/windows/streams.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/windows/windows_test_folder.h"

namespace {

// Everything the program reads from a file of these bytes.
std::string read_through(const std::string& bytes) {
    wintest::Folder folder;
    folder.write(L"ANSWER.TXT", bytes);
    HANDLE h = CreateFileW((folder / L"ANSWER.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    // Goes byte by byte until next() returns false. The limit of 64, far above the longest case,
    // keeps an input that never ends from hanging the test. The handle is closed here, after the
    // last read.
    windows::InputFile input(h);
    std::string seen;
    for (uint8_t b; seen.size() < 64 && input.next(b);) seen += char(b);
    CloseHandle(h);
    return seen;
}

}  // namespace

TEST(InputFile, ReadsLineEndsAsDosAndSkipsAByteOrderMarkAtTheStart) {
    // A hex escape takes in every hex digit that follows it. Y can stand right after \xBF because
    // it is none, but a case with a letter from A to F there needs the literal split in two.
    struct Case {
        const char* why;
        std::string file, read;
    } cases[] = {
        {"CR LF as it is", "Y\r\n", "Y\r\n"},
        {"a lone LF, as Notepad on Unix-style files", "Y\nN\n", "Y\r\nN\r\n"},
        {"a lone CR as it is", "Y\r", "Y\r"},
        {"Notepad's UTF-8 with its mark", "\xEF\xBB\xBFY\r\n", "Y\r\n"},
        {"the mark and a lone LF", "\xEF\xBB\xBFY\n", "Y\r\n"},
        {"the mark alone", "\xEF\xBB\xBF", ""},
        {"a mark only at the start", "Y\xEF\xBB\xBF\r\n", "Y\xEF\xBB\xBF\r\n"},
        {"the mark once", "\xEF\xBB\xBF\xEF\xBB\xBFY", "\xEF\xBB\xBFY"},
        {"the start of a mark that is none", "\xEF\xBBY\n", "\xEF\xBBY\r\n"},
        {"the start of a mark at the end", "\xEF\xBB", "\xEF\xBB"},
        {"an empty file", "", ""},
    };
    // Every case gets a new folder and a new InputFile, so whether a mark was already skipped
    // cannot carry over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(read_through(c.file), c.read);
    }
}
