// Runs a program with its standard output through a pipe, whose bytes it
// copies to its own standard output (the console) as they come: `program |
// cat` where both run at once, which Wine's cmd does not do (it runs them
// one after the other). It lets a Ctrl-C pass, so that the program alone
// has it. Ends with the program's exit code.
// Usage: through-pipe PROGRAM.exe
#include <windows.h>

#include <string>

namespace {

BOOL WINAPI let_pass(DWORD) { return TRUE; }  // a handler, not the ignoring that children inherit

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    SetConsoleCtrlHandler(let_pass, TRUE);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reader, writer;
    if (!CreatePipe(&reader, &writer, &inherited, 0)) return 3;
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writer;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 3;
    CloseHandle(writer);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    char bytes[512];
    DWORD n, written;
    while (ReadFile(reader, bytes, sizeof bytes, &n, nullptr) && n > 0) WriteFile(out, bytes, n, &written, nullptr);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}
