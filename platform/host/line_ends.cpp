/*
 * Turns a bare LF into CR LF on input and CR LF into LF on output, one byte at a time.
 */
#include "platform/host/line_ends.h"

namespace host {

void InputLineEnds::convert(uint8_t byte, std::string& out) {
    if (byte == '\n' && !m_after_cr) out += '\r';
    out += char(byte);
    m_after_cr = byte == '\r';
}

void OutputLineEnds::convert(uint8_t byte, std::string& out) {
    if (m_held_cr) {
        m_held_cr = false;
        if (byte == '\n') {
            out += '\n';
            return;
        }
        out += '\r';
    }
    // CR CR LF gives CR LF: the second CR releases the first and is held itself.
    if (byte == '\r') m_held_cr = true;
    else out += char(byte);
}

void OutputLineEnds::finish(std::string& out) {
    if (m_held_cr) out += '\r';
    m_held_cr = false;
}

}  // namespace host
