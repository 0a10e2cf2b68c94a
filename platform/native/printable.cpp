#include "platform/native/printable.h"

namespace native {

std::string printable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            // Flipping bit 6 turns 1Bh into [ and 7Fh into ?.
            out += char(c ^ 0x40);
        } else if (c >= 0x80) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace native
