// A fresh folder for a Windows unit test, removed again with everything in it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace wintest {

// Each object owns one folder on disk, from constructor to destructor. Copies are forbidden
// because the first one destroyed would remove the folder under the other.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
    // A file of these bytes; read_only sets the attribute.
    void write(const std::wstring& name, const std::string& bytes, bool read_only = false) const;
    std::string read(const std::wstring& name) const;

private:
    std::wstring path_;
};

inline Folder::Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int count = 0;
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one: process 1234 gets ...-1234-1, then ...-1234-2. GetTempPathW already ends its
    // path with a backslash.
    path_ = std::wstring(temp) + L"filtmend-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++count);
    // Process ids come round again, so a folder left by an aborted run may bear this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

inline Folder::~Folder() {
    std::error_code e;
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, e))
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path_, e);
}

inline void Folder::write(const std::wstring& name, const std::string& bytes, bool read_only) const {
    HANDLE f = CreateFileW((*this / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    DWORD n;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(f);
    if (read_only) SetFileAttributesW((*this / name).c_str(), FILE_ATTRIBUTE_READONLY);
}

inline std::string Folder::read(const std::wstring& name) const {
    // Sharing with writers lets a test look at a file that another handle still has open for
    // writing.
    HANDLE f = CreateFileW((*this / name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // A missing file is thus told from an empty one, which gives "".
    if (f == INVALID_HANDLE_VALUE) return "(none)";
    std::string bytes;
    char buf[4096];
    DWORD n;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    CloseHandle(f);
    return bytes;
}

}  // namespace wintest
