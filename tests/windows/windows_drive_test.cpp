// Drive C of filtmend.exe on a real folder.
#include "platform/windows/windows_drive.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "tests/windows/windows_test_folder.h"

namespace {

// The order of the members counts: folder has to exist before drive is built on its path. The
// callback holds this, so a Drive must stay where it was made and not be copied or moved. It only
// counts its calls, by which a test can show that an error was answered without it.
struct Drive {
    wintest::Folder folder;
    int criticals = 0;
    windows::WindowsDrive drive{folder.path(), [this](uint8_t, native::Transfer) { ++criticals; }};
};

// Shares everything with others, so a refusal can only come from what another holder denies, not
// from this open's own demands. It never creates the file.
HANDLE writer_of(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace

// Asking for 8 bytes of "abc" gives 3 and no error. The seek to 1 then puts "XY" over "bc", which
// leaves "aXY". The file is closed before the folder reads it back.
TEST(WindowsDrive, FindsTheFileWhateverTheCaseOfItsName) {
    Drive d;
    d.folder.write(L"qbasic.exe", "abc");
    int file = -1;
    ASSERT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read_write, file), 0);
    uint8_t buf[8];
    uint16_t done = 0;
    EXPECT_EQ(d.drive.read(file, buf, 8, done), 0);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(d.drive.seek(file, 1), 0);
    EXPECT_EQ(d.drive.write(file, reinterpret_cast<const uint8_t*>("XY"), 2, done), 0);
    EXPECT_EQ(d.drive.close(file), 0);
    EXPECT_EQ(d.folder.read(L"qbasic.exe"), "aXY");
}

// As DOS's compatibility mode: a hold that keeps the file from being
// written refuses every open of it, a read too, as a sharing violation.
TEST(WindowsDrive, AFileThatAnotherKeepsFromBeingWrittenIsASharingViolationAtEveryOpen) {
    // Windows checks sharing both ways: a new open must be allowed by the handles already there,
    // and must itself allow what they do. Sharing everything leaves the access alone to decide,
    // which sets the second case apart from the third.
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    struct Case {
        const char* what;
        DWORD access, share;
        bool refused;
    } cases[] = {
        {"a reader that denies writers", GENERIC_READ, FILE_SHARE_READ, true},
        {"a reader that lets others write", GENERIC_READ, share_all, false},
        {"a writer", GENERIC_WRITE, share_all, true},
        {"an exclusive hold", GENERIC_READ | GENERIC_WRITE, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that a hold or a changed file cannot affect the next one.
        Drive d;
        d.folder.write(L"QBASIC.EXE", "abc");
        HANDLE other = CreateFileW((d.folder / L"QBASIC.EXE").c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        // Reading is among the three on purpose: plain Windows sharing would let a second reader
        // in beside one that denies writers, while the drive has to refuse it.
        for (OpenAccess access : {OpenAccess::read_write, OpenAccess::write, OpenAccess::read}) {
            SCOPED_TRACE(int(access));
            int file = -1;
            uint16_t code = d.drive.open("C:\\QBASIC.EXE", access, file);
            if (c.refused) {
                EXPECT_EQ(code, dos_access_denied);
                // The program sees the same code as for any denied access; only the extended
                // error, asked for right after the failed open, tells a sharing violation from the
                // rest.
                EXPECT_EQ(d.drive.extended_error(code), extended_sharing_violation);
            } else {
                EXPECT_EQ(code, 0);
                // Closed at once, so that the next open meets only the other's hold and not one of
                // the drive's own.
                if (code == 0) d.drive.close(file);
            }
        }
        CloseHandle(other);
        // None of the opens, for writing either, may have cut or changed the file, and a sharing
        // violation must not reach the critical error callback.
        EXPECT_EQ(d.folder.read(L"QBASIC.EXE"), "abc");
        EXPECT_EQ(d.criticals, 0);
    }
}

// A read-only file refuses writing itself, so a reader that denies writers
// takes nothing from it: it still opens for reading.
TEST(WindowsDrive, AReadOnlyFileThatAnotherReadsOpensForReading) {
    Drive d;
    d.folder.write(L"QBASIC.EXE", "abc", true);
    HANDLE other = CreateFileW((d.folder / L"QBASIC.EXE").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    int file = -1;
    // The other reader denies writers here too, but it is the file's read-only attribute that
    // refuses, so the extended error stays plain access denied instead of a sharing violation.
    EXPECT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read_write, file), dos_access_denied);
    EXPECT_EQ(d.drive.extended_error(dos_access_denied), dos_access_denied);
    EXPECT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read, file), 0);
    d.drive.close(file);
    CloseHandle(other);
}

// The drive opens for reading only, and yet a writer that shares everything is turned away: the
// refusal comes from the drive's own share mode.
TEST(WindowsDrive, WhileTheProgramHasTheFileNoOtherCanWriteIt) {
    Drive d;
    d.folder.write(L"QBASIC.EXE", "abc");
    int file = -1;
    ASSERT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read, file), 0);
    EXPECT_EQ(writer_of(d.folder / L"QBASIC.EXE"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    d.drive.close(file);
}

// Writing is tried in three ways: an open for both, a write through a handle opened for reading,
// and a create over the existing file. The last would empty the file if it got through, so the
// contents are checked at the end.
TEST(WindowsDrive, AReadOnlyFileOpensForReadingOnly) {
    Drive d;
    d.folder.write(L"QBASIC.EXE", "abc", true);
    int file = -1;
    EXPECT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read_write, file), dos_access_denied);
    EXPECT_EQ(d.drive.extended_error(dos_access_denied), dos_access_denied);
    ASSERT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read, file), 0);
    uint16_t done = 0;
    EXPECT_EQ(d.drive.write(file, reinterpret_cast<const uint8_t*>("X"), 1, done), dos_access_denied);
    d.drive.close(file);
    EXPECT_EQ(d.drive.create("C:\\QBASIC.EXE", file), dos_access_denied);
    EXPECT_EQ(d.folder.read(L"QBASIC.EXE"), "abc");
}

TEST(WindowsDrive, RefusesWhatIsNoFileAsDosDoes) {
    Drive d;
    // A folder takes the file's name, so the first case meets something that exists but cannot be
    // opened as a file.
    CreateDirectoryW((d.folder / L"QBASIC.EXE").c_str(), nullptr);
    int file = -1;
    struct Case {
        const char* path;
        uint16_t code;
    } cases[] = {
        {"C:\\QBASIC.EXE", dos_access_denied},      // a folder
        {"C:\\NONE.EXE", dos_file_not_found},
        {"C:\\NONE\\QBASIC.EXE", dos_path_not_found},
        {"D:\\QBASIC.EXE", dos_path_not_found},     // another drive
        {"C:\\NUL", dos_access_denied},             // a device, not a file of the drive
    };
    // The code depends on which part of the path is missing: in C:\NONE.EXE it is the last name,
    // so the file is not found; in C:\NONE\QBASIC.EXE it is a folder on the way, so the path is
    // not found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(d.drive.open(c.path, OpenAccess::read, file), c.code);
    }
    // Not even the path on another drive may raise a critical error.
    EXPECT_EQ(d.criticals, 0);
}

TEST(WindowsDrive, AWriteOfNoBytesCutsTheFileAtThePointer) {
    Drive d;
    d.folder.write(L"QBASIC.EXE", "abcdef");
    int file = -1;
    ASSERT_EQ(d.drive.open("C:\\QBASIC.EXE", OpenAccess::read_write, file), 0);
    uint16_t done = 0;
    EXPECT_EQ(d.drive.seek(file, 2), 0);
    // The null buffer is allowed because no byte is taken from it. With the pointer at 2, "abcdef"
    // is cut to "ab".
    EXPECT_EQ(d.drive.write(file, nullptr, 0, done), 0);
    d.drive.close(file);
    EXPECT_EQ(d.folder.read(L"QBASIC.EXE"), "ab");
}
