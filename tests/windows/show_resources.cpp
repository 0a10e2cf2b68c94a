// What Windows reads of a program's own description, as Explorer's file
// properties and the loader do: the kind of program, the version resource
// (fixed numbers and strings) and the manifest, and whether the loader
// takes that manifest (an activation context made of it). One line each
// on standard output; exit 1 when the file cannot be read at all.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void say(const std::string& line) { std::fputs((line + "\n").c_str(), stdout); }

// With a length of -1 the conversion counts the terminating null too, so n is one more than the
// bytes of the text: "abc" gives n = 4 and a string of 3. An empty text gives 1 and a failed
// conversion 0, and both end as an empty string.
std::string utf8(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n - 1 : 0), '\0');
    // All n bytes are written into a string of n - 1: the last one is the null, which lands on the
    // string's own terminator.
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::string dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
           "." + std::to_string(LOWORD(low));
}

// The strings can only be asked for once the translation is known, since it is part of their path.
// A step that fails says so in one line and ends the function, but lines already said stand.
void show_version(const wchar_t* path) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(path, &ignored);
    if (!size) return say("version: none");
    std::vector<char> info(size);
    if (!GetFileVersionInfoW(path, 0, size, info.data())) return say("version: unreadable");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT n = 0;
    // VerQueryValueW copies nothing: fixed, and later t and value, point into info, which
    // therefore has to live until the last line is said.
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &n) && fixed) {
        say("fixed file version: " + dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
        say("fixed product version: " + dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
        say("file type: " + std::string(fixed->dwFileType == VFT_APP ? "application" : "other"));
    }
    // The translation block is an array of these pairs; only the first is used, so the strings of
    // further languages are not shown.
    struct Translation {
        WORD language, code_page;
    }* t = nullptr;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &n) || !t)
        return say("translation: none");
    wchar_t block[64];
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", t->language, t->code_page);
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        wchar_t* value = nullptr;
        std::wstring key = std::wstring(block) + name;
        // A string that the resource lacks gives no line at all, and the loop goes on with the
        // next name.
        if (VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &n) && value)
            say(utf8(name) + ": " + utf8(value));
    }
}

void show_manifest(const wchar_t* path) {
    // Loaded as data, the program is only mapped: none of its code runs, and its bitness need not
    // match this one's.
    HMODULE m = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    HRSRC r = m ? FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;  // RT_MANIFEST
    if (!r) {
        say("manifest: none");
    } else {
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(m, r)));
        std::string text(bytes, SizeofResource(m, r));
        // A manifest usually spans several lines, but a reader of this output takes one line for
        // each item, so every CR and LF becomes a space.
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        say("manifest: " + text);
    }
    if (m) FreeLibrary(m);
    // The context is made from the file's path, not from the module above, so this runs even when
    // no manifest was found; the refusal is then said as well.
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path;
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE h = CreateActCtxW(&context);
    if (h == INVALID_HANDLE_VALUE) {
        say("activation context: refused, error " + std::to_string(GetLastError()));
    } else {
        say("activation context: made");
        ReleaseActCtx(h);
    }
}

}  // namespace

// Exit 2 means a wrong number of arguments. A missing version or manifest is only said in the
// output and still ends with 0.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    DWORD kind = 0;
    if (!GetBinaryTypeW(argv[1], &kind)) return 1;
    const char* bits = kind == SCS_64BIT_BINARY ? "64-bit" : kind == SCS_32BIT_BINARY ? "32-bit" : "other";
    say(std::string("program: ") + bits);
    show_version(argv[1]);
    show_manifest(argv[1]);
    return 0;
}
