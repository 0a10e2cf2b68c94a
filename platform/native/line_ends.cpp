#include "platform/native/line_ends.h"

namespace native {

void InputLineEnds::convert(uint8_t byte, std::string& out) {
    if (byte == '\n' && !after_cr_) out += '\r';
    out += char(byte);
    after_cr_ = byte == '\r';
}

void OutputLineEnds::convert(uint8_t byte, std::string& out) {
    if (held_cr_) {
        held_cr_ = false;
        if (byte == '\n') {
            out += '\n';
            return;
        }
        out += '\r';
    }
    if (byte == '\r') held_cr_ = true;
    else out += char(byte);
}

void OutputLineEnds::finish(std::string& out) {
    if (held_cr_) out += '\r';
    held_cr_ = false;
}

}  // namespace native
