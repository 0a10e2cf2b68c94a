#include "platform/host/codeset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

#include <cerrno>
#include <cstring>

#include "platform/native/cp437.h"

namespace posix {

namespace {

bool names_utf8(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name == "UTF-8" || name == "UTF8";
}

// The whole of `in` through the converter; nothing when any of it fails.
std::optional<std::string> convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(16, '\0');
    char* from = const_cast<char*>(in.data());
    size_t from_left = in.size();
    char* to = out.data();
    size_t to_left = out.size();
    if (iconv(cd, &from, &from_left, &to, &to_left) == size_t(-1) || from_left != 0) return std::nullopt;
    // A stateful set may need its shift back.
    if (iconv(cd, nullptr, nullptr, &to, &to_left) == size_t(-1)) return std::nullopt;
    out.resize(out.size() - to_left);
    return out;
}

// One column in the locale in force, by its own decoding.
bool one_column_here(const std::string& bytes) {
    mbstate_t state = {};
    wchar_t wc;
    size_t n = mbrtowc(&wc, bytes.data(), bytes.size(), &state);
    return n == bytes.size() && wcwidth(wc) == 1;
}

}  // namespace

Codeset codeset_named(const std::string& name, bool (*one_column)(const std::string& bytes)) {
    Codeset c;
    c.name = name;
    auto glyphs = std::make_shared<std::array<std::string, 256>>();
    c.utf8 = names_utf8(name);
    iconv_t to_set = c.utf8 ? iconv_t(-1) : iconv_open(name.c_str(), "UTF-8");
    for (int code = 0; code < 256; ++code) {
        std::string glyph(native::cp437_glyph(uint8_t(code)));
        if (!c.utf8) {
            std::optional<std::string> there = to_set == iconv_t(-1) ? std::nullopt : convert(to_set, glyph);
            bool fits = there && !there->empty() && uint8_t((*there)[0]) >= 0x20 && (*there)[0] != 0x7F &&
                        (there->size() == 1 || (one_column && one_column(*there)));
            glyph = fits ? *there : std::string(1, native::cp437_stand_in(uint8_t(code)));
        }
        (*glyphs)[size_t(code)] = glyph;
    }
    if (to_set != iconv_t(-1)) iconv_close(to_set);
    c.glyphs = glyphs;
    if (c.utf8) return c;

    // Typed bytes: each one alone must be a whole character of the set.
    iconv_t from_set = iconv_open("UTF-8", name.c_str());
    if (from_set == iconv_t(-1)) return c;
    std::array<int16_t, 128> typed;
    bool one_byte_set = true;
    for (int b = 0x80; b < 0x100 && one_byte_set; ++b) {
        iconv(from_set, nullptr, nullptr, nullptr, nullptr);
        char byte = char(b);
        char* from = &byte;
        size_t from_left = 1;
        char out[8];
        char* to = out;
        size_t to_left = sizeof out;
        typed[size_t(b - 0x80)] = -1;
        if (iconv(from_set, &from, &from_left, &to, &to_left) == size_t(-1)) {
            if (errno == EINVAL) one_byte_set = false;  // the start of a longer character
            continue;
        }
        // The code point of the UTF-8 that came out.
        const unsigned char* u = reinterpret_cast<const unsigned char*>(out);
        size_t n = sizeof out - to_left;
        uint32_t cp = n == 1 ? u[0] : n == 2 ? (u[0] & 0x1F) << 6 | (u[1] & 0x3F)
                             : n == 3 ? (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F) : 0;
        typed[size_t(b - 0x80)] = int16_t(native::cp437_from_unicode(cp));
    }
    iconv_close(from_set);
    if (one_byte_set) c.typed = typed;
    return c;
}

Codeset terminal_codeset() {
    setlocale(LC_CTYPE, "");
    const char* name = nl_langinfo(CODESET);
    return codeset_named(name && *name ? name : "ANSI_X3.4-1968", one_column_here);
}

}  // namespace posix
