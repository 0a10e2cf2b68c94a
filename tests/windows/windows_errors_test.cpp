// The Windows error map, each entry met on a real failing call.
#include "platform/windows/windows_errors.h"

#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "tests/windows/windows_test_folder.h"

namespace {

using native::DosAnswer;
using native::DosFailure;
using native::Transfer;

// The default share mode lets others read but not write, so this open fails while any handle for
// writing exists, whatever that handle shares. The case of the held file relies on it.
HANDLE open_file(const std::wstring& path, DWORD access, DWORD share = FILE_SHARE_READ) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The error of a call that must fail.
DWORD failure_of(const std::function<bool()>& call) {
    // Clears what an earlier call left, so that a call which fails without setting an error gives
    // 0 and cannot match the expected one by chance. The error is read before anything else can
    // change it.
    SetLastError(0);
    EXPECT_FALSE(call()) << "the call did not fail";
    return GetLastError();
}

// One way to fail and what must be made of it: fail stages the failure in an empty folder and
// returns the Windows error, which is then mapped for the given transfer.
struct Case {
    const char* what;
    std::function<DWORD(const wintest::Folder&)> fail;
    DWORD windows_error;
    Transfer transfer;
    DosFailure dos;
    uint16_t extended;  // what 59h reports after a DOS error 5
};

const Case cases[] = {
    {"a missing file",
     [](const wintest::Folder& f) {
         // The callable answers whether the open succeeded, hence the comparison with
         // INVALID_HANDLE_VALUE; a null check would take the failure for a success.
         return failure_of([&] { return open_file(f / L"NONE.EXE", GENERIC_READ) != INVALID_HANDLE_VALUE; });
     },
     ERROR_FILE_NOT_FOUND, Transfer::reading, {DosAnswer::error, dos_file_not_found}, dos_file_not_found},
    {"a missing folder",
     [](const wintest::Folder& f) {
         return failure_of([&] { return open_file(f / L"NONE\\QBASIC.EXE", GENERIC_READ) != INVALID_HANDLE_VALUE; });
     },
     ERROR_PATH_NOT_FOUND, Transfer::reading, {DosAnswer::error, dos_path_not_found}, dos_path_not_found},
    {"a folder opened as a file",
     [](const wintest::Folder& f) {
         // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, which open_file does
         // not pass, so access is denied.
         CreateDirectoryW((f / L"QBASIC.EXE").c_str(), nullptr);
         return failure_of([&] { return open_file(f / L"QBASIC.EXE", GENERIC_READ) != INVALID_HANDLE_VALUE; });
     },
     ERROR_ACCESS_DENIED, Transfer::reading, {DosAnswer::error, dos_access_denied}, dos_access_denied},
    {"a file that another handle holds for writing",
     [](const wintest::Folder& f) {
         f.write(L"QBASIC.EXE", "x");
         // The writer shares reading and writing, so it is not what refuses the second open. That
         // open shares only reading, which the writer already there contradicts.
         HANDLE writer = open_file(f / L"QBASIC.EXE", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
         DWORD e = failure_of([&] { return open_file(f / L"QBASIC.EXE", GENERIC_READ) != INVALID_HANDLE_VALUE; });
         // The error is already kept in e, since closing the handle may change the thread's last
         // error.
         CloseHandle(writer);
         return e;
     },
     ERROR_SHARING_VIOLATION, Transfer::reading, {DosAnswer::error, dos_access_denied}, extended_sharing_violation},
    // Windows refuses a transfer of locked bytes with the same error; Wine
    // refuses only a second lock of them.
    {"bytes that another handle has locked",
     [](const wintest::Folder& f) {
         f.write(L"QBASIC.EXE", "abcdef");
         // Both handles share reading and writing, or the second open would fail with a sharing
         // violation and the lock would never be tried.
         HANDLE owner = open_file(f / L"QBASIC.EXE", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
         LockFile(owner, 0, 0, 6, 0);
         HANDLE other = open_file(f / L"QBASIC.EXE", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
         // The same 6 bytes from offset 0 are asked for again. LockFile does not wait for them but
         // fails at once.
         DWORD e = failure_of([&] { return LockFile(other, 0, 0, 6, 0) != 0; });
         CloseHandle(other);
         CloseHandle(owner);
         return e;
     },
     ERROR_LOCK_VIOLATION, Transfer::reading, {DosAnswer::error, dos_access_denied}, extended_lock_violation},
    {"a handle that is closed",
     [](const wintest::Folder& f) {
         f.write(L"QBASIC.EXE", "x");
         // The handle is opened only to have a value that was once valid. Nothing may be opened
         // between the close and the read, as Windows could give the same value out again.
         HANDLE h = open_file(f / L"QBASIC.EXE", GENERIC_READ);
         CloseHandle(h);
         char b;
         DWORD n;
         return failure_of([&] { return ReadFile(h, &b, 1, &n, nullptr) != 0; });
     },
     ERROR_INVALID_HANDLE, Transfer::reading, {DosAnswer::error, dos_invalid_handle}, dos_invalid_handle},
};

}  // namespace

TEST(WindowsErrors, EachMappedErrorComesFromARealFailingCall) {
    // The Windows error is asserted before the mapping is looked at, so a failure that was staged
    // wrongly is not taken for a wrong entry of the map. The assertion ends the whole test,
    // leaving later cases unplayed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wintest::Folder folder;
        DWORD e = c.fail(folder);
        ASSERT_EQ(e, c.windows_error);
        EXPECT_EQ(windows::dos_failure(e, c.transfer), c.dos);
        // The extended error is worked out from both codes: two Windows errors may share one DOS
        // code, as the sharing and the lock violation do, and still differ here.
        EXPECT_EQ(windows::extended_dos_error(e, c.dos.code), c.extended);
    }
}

// Wine's drive Z: is the whole Unix file system; there a full disk is at
// hand. Windows has no such device.
TEST(WindowsErrors, AFullDiskIsAShortWrite) {
    HANDLE full = CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no full device here (only Wine has one)";
    DWORD n;
    // The device opens like any file and refuses only the write, so a single byte is enough.
    DWORD e = failure_of([&] { return WriteFile(full, "x", 1, &n, nullptr) != 0; });
    CloseHandle(full);
    ASSERT_EQ(e, DWORD(ERROR_DISK_FULL));
    // A full disk is no error to DOS: the answer is a short write, and its code is 0.
    EXPECT_EQ(windows::dos_failure(e, Transfer::writing), (DosFailure{DosAnswer::short_write, 0}));
}

// Windows usually ends its message texts with CR LF, which would break a message that the text is
// put into.
TEST(WindowsErrors, TheSystemsTextIsOneLine) {
    std::string text = windows::error_text(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}
