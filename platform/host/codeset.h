// The terminal's character set, as LC_CTYPE names it (after setlocale):
// how each PC character is written to it, and which PC character a typed
// byte is. UTF-8 as the glyphs are; any other through iconv, with a
// plain-ASCII stand-in where the set lacks the glyph, so that every cell
// stays one column.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace posix {

struct Codeset {
    std::string name;  // as nl_langinfo(CODESET) gives it
    bool utf8 = true;
    // The bytes of each PC character; for UTF-8 those of cp437_glyph.
    std::shared_ptr<const std::array<std::string, 256>> glyphs;
    // A set of one byte a character: the PC character that each byte from
    // 80h types, -1 for none. Empty for UTF-8 and sets of more bytes.
    std::optional<std::array<int16_t, 128>> typed;
};

// The set named so (iconv's names). one_column: whether a glyph of more
// than one byte takes one column in the locale in force; without it, only
// glyphs of one byte are taken.
Codeset codeset_named(const std::string& name, bool (*one_column)(const std::string& bytes) = nullptr);

// LC_CTYPE's set, from the environment (setlocale(LC_CTYPE, "")).
Codeset terminal_codeset();

}  // namespace posix
