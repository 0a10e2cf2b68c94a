// Taking a text item out of an accepted answer line. Pure: it only finds
// where the item lies; making a text value of it is the caller's business.
#pragma once

#include <stdint.h>

#include "base/text.h"

struct TextItem {
    uint16_t start;   // the item's first byte in the line
    uint16_t length;  // its bytes, as typed; trailing blanks dropped when unquoted
    uint16_t next;    // the terminator: a comma, another byte, or line.length
};

// The text item at position at: blanks skipped, then either a quoted text
// (up to the closing quote or the end, blanks after it skipped) or the
// bytes up to the first comma less their trailing blanks.
TextItem parse_text_item(TextView line, uint16_t at);
