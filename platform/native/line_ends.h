// Line ends on redirected standard input and output: the program reads and
// writes CR LF, a POSIX system's files hold LF. On Windows, where CR LF
// passes as it is, an answer file may still end its line with LF alone.
#pragma once

#include <cstdint>
#include <string>

namespace native {

// Standard input: a lone LF reads as CR LF; every other byte as it is.
class InputLineEnds {
public:
    // Appends what the program reads for one byte of the file.
    void convert(uint8_t byte, std::string& out);

private:
    bool after_cr_ = false;
};

// Standard output: CR LF goes out as LF; every other byte as it is. A CR is
// held back until the byte after it shows whether it ends a line.
class OutputLineEnds {
public:
    void convert(uint8_t byte, std::string& out);
    // The end of output: a CR still held goes out.
    void finish(std::string& out);

private:
    bool held_cr_ = false;
};

}  // namespace native
