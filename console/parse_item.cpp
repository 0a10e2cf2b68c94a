/*
 * Locates one answer item by moving indexes over the line, copying nothing; line.length bounds the
 * scans.
 */
#include "console/parse_item.h"

namespace {

constexpr uint8_t quote = 0x22;

bool is_blank(uint8_t c) { return c == 0x20 || c == 0x09 || c == 0x0A; }

uint16_t skip_blanks(TextView line, uint16_t at) {
    while (at < line.length && is_blank(line.data[at])) ++at;
    return at;
}

}  // namespace

TextItem parse_text_item(TextView line, uint16_t at) {
    at = skip_blanks(line, at);
    if (at < line.length && line.data[at] == quote) {
        uint16_t start = uint16_t(at + 1);
        uint16_t end = start;
        while (end < line.length && line.data[end] != quote) ++end;
        // An unclosed quote leaves nothing to step over, so next stays at line.length.
        if (end == line.length) return {start, uint16_t(end - start), end};
        return {start, uint16_t(end - start), skip_blanks(line, uint16_t(end + 1))};
    }
    uint16_t end = at;
    while (end < line.length && line.data[end] != ',') ++end;
    // Trims spaces only, not tabs: " ab ,c" from 0 gives start 1, length 2, next 4.
    uint16_t last = end;
    while (last > at && line.data[last - 1] == 0x20) --last;
    return {at, uint16_t(last - at), end};
}
