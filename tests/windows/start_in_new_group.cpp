// A parent that starts a program as `start /b` does, in a process group of
// its own, where Ctrl-C is ignored until the program itself turns it back
// on; waits for it and ends with its exit code. Whenever the file named by
// the first argument appears, it is removed and the console's Ctrl-C, as
// the key gives it, goes to the program.
// Usage: start-in-new-group TRIGGER-FILE PROGRAM.exe
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    SetConsoleCtrlHandler(nullptr, TRUE);  // the parent's own Ctrl-C is ignored, as a waiting shell's
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                        &startup, &process))
        return 3;
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT)
        // Wine sends it to one group (0: the sender's own), Windows to all.
        if (DeleteFileW(argv[1])) GenerateConsoleCtrlEvent(CTRL_C_EVENT, process.dwProcessId);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}
