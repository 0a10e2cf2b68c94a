// Another program that has a file open: opens the file named by its second
// argument in the way its first names, says "held" on standard output and
// keeps it open until its standard input ends. Exit 1 when the open fails.
//   read-deny-write   reading, sharing it with readers only
//   read-share-write  reading, sharing it with readers and writers
//   write             writing, sharing it with readers and writers, as many programs do
//   exclusive         reading and writing, sharing it with no one
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    std::wstring kind = argv[1];
    DWORD access, share;
    if (kind == L"read-deny-write") access = GENERIC_READ, share = FILE_SHARE_READ;
    else if (kind == L"read-share-write") access = GENERIC_READ, share = share_all;
    else if (kind == L"write") access = GENERIC_WRITE, share = share_all;
    else if (kind == L"exclusive") access = GENERIC_READ | GENERIC_WRITE, share = 0;
    else return 2;
    HANDLE f = CreateFileW(argv[2], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD n;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &n, nullptr);
    char b;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &b, 1, &n, nullptr) && n == 1) {
    }
    CloseHandle(f);
    return 0;
}
