/*
 * Fills the mirror's capabilities and the decoder's key sequences from the terminal's entry. The
 * shared library is opened first and its functions bound into one table, ti; then setupterm loads
 * the entry, and capability looks names up in it. Strings go through tparm when they take
 * parameters and then through tputs, which hands the finished bytes to append by way of a global
 * pointer. The capabilities that need arguments become closures over the entry's strings, so they
 * rely on the library and the entry staying loaded after read_terminal_description returns.
 */
#include "platform/host/terminfo.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/native/printable.h"

#include <term.h>
// Capability macros of term.h that would rewrite this file's own names.
#undef lines
#undef columns
#undef tab
#undef cursor_visible
#undef cursor_up
#undef cursor_down
#undef cursor_left
#undef cursor_right

// From the curses layer, which is not included for its many macros.
extern "C" int use_extended_names(bool enable);

namespace posix {

namespace {

// terminfo is the system's shared library, loaded only when there is a
// terminal to draw on: a run with redirected handles starts without it.
struct Terminfo {
    decltype(&::setupterm) setupterm;
    decltype(&::tigetstr) tigetstr;
    decltype(&::tigetflag) tigetflag;
    decltype(&::tigetnum) tigetnum;
    decltype(&::tputs) tputs;
    decltype(&::tparm) tparm;
    decltype(&::use_extended_names) use_extended_names;
} ti;

template <class F>
bool bind(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

bool load_terminfo(std::string& why) {
    void* library = dlopen(FILTMEND_TINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library && bind(library, "setupterm", ti.setupterm) && bind(library, "tigetstr", ti.tigetstr) &&
        bind(library, "tigetflag", ti.tigetflag) && bind(library, "tigetnum", ti.tigetnum) &&
        bind(library, "tputs", ti.tputs) && bind(library, "tparm", ti.tparm) &&
        bind(library, "use_extended_names", ti.use_extended_names))
        return true;
    // dlerror tells of the latest failure, be it the dlopen or the first dlsym that found nothing;
    // the && chain stops there, so no later lookup replaces it.
    const char* error = dlerror();
    why = std::string("terminfo cannot be loaded: ") + (error ? error : FILTMEND_TINFO_SONAME);
    return false;
}

// tputs gives its callback a character and no context, so the target string is passed here. padded
// points it at a local, so it is good only while that tputs call runs.
std::string* output;

int append(int ch) {
    *output += char(ch);
    return ch;
}

// A string capability with its padding worked out; "" when absent.
std::string padded(const char* s) {
    // tigetstr returns -1 for a name that is not a string capability and null for one the entry
    // lacks; both become an empty string.
    if (!s || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    output = &out;
    ti.tputs(s, 1, append);
    return out;
}

const char* capability(const char* name) {
    const char* s = ti.tigetstr(const_cast<char*>(name));
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

std::string string_capability(const char* name) { return padded(capability(name)); }

std::string with_parameters(const char* cap, long a, long b = 0) {
    // tparm returns storage that its next call may overwrite, so padded copies the result into a
    // string at once.
    return padded(ti.tparm(cap, a, b, 0L, 0L, 0L, 0L, 0L, 0L, 0L));
}

// A move by n cells: the capability with a count, else the one-cell move
// n times; empty when the terminal has neither.
std::function<std::string(int)> relative_move(const char* by_count, const char* by_one) {
    if (const char* cap = capability(by_count)) return [cap](int n) { return with_parameters(cap, n); };
    if (const char* one = capability(by_one)) {
        std::string step = padded(one);
        return [step](int n) {
            std::string out;
            for (int i = 0; i < n; ++i) out += step;
            return out;
        };
    }
    // An empty function, not one that returns an empty string: a caller has to test it before
    // calling.
    return {};
}

struct KeyCapability {
    const char* name;
    Key key;
    uint8_t modifiers;
};

// The standard key names, and the extended ones that xterm-like
// descriptions carry (3: Alt, 5: Ctrl).
constexpr KeyCapability key_capabilities[] = {
    {"kcuu1", Key::up, 0}, {"kcud1", Key::down, 0}, {"kcub1", Key::left, 0}, {"kcuf1", Key::right, 0},
    {"khome", Key::home, 0}, {"kend", Key::end, 0}, {"kich1", Key::insert, 0}, {"kdch1", Key::del, 0},
    {"kpp", Key::page_up, 0}, {"knp", Key::page_down, 0}, {"kcbt", Key::tab, shift}, {"kent", Key::enter, 0},
    {"kLFT", Key::left, shift}, {"kRIT", Key::right, shift}, {"kHOM", Key::home, shift},
    {"kEND", Key::end, shift}, {"kIC", Key::insert, shift}, {"kDC", Key::del, shift},
    {"kPRV", Key::page_up, shift}, {"kNXT", Key::page_down, shift},
    {"kUP", Key::up, shift}, {"kDN", Key::down, shift},
    {"kUP3", Key::up, alt}, {"kDN3", Key::down, alt}, {"kLFT3", Key::left, alt}, {"kRIT3", Key::right, alt},
    {"kHOM3", Key::home, alt}, {"kEND3", Key::end, alt}, {"kIC3", Key::insert, alt}, {"kDC3", Key::del, alt},
    {"kPRV3", Key::page_up, alt}, {"kNXT3", Key::page_down, alt},
    {"kUP5", Key::up, ctrl}, {"kDN5", Key::down, ctrl}, {"kLFT5", Key::left, ctrl}, {"kRIT5", Key::right, ctrl},
    {"kHOM5", Key::home, ctrl}, {"kEND5", Key::end, ctrl}, {"kIC5", Key::insert, ctrl}, {"kDC5", Key::del, ctrl},
    {"kPRV5", Key::page_up, ctrl}, {"kNXT5", Key::page_down, ctrl},
};

void add_function_keys(KeyDecoder& keys) {
    // kf1-kf12 plain, then xterm's numbering: +12 Shift, +24 Ctrl, +48 Alt.
    constexpr struct {
        int first;
        uint8_t modifiers;
    } groups[] = {{1, 0}, {13, shift}, {25, ctrl}, {49, alt}};
    for (const auto& g : groups) {
        for (int i = 0; i < 12; ++i) {
            // Group 25 with i = 1 gives kf26, which is Ctrl with F2. The sum on Key needs f1 to
            // f12 to be consecutive; kf37 to kf48 are left out.
            std::string name = "kf" + std::to_string(g.first + i);
            if (const char* s = capability(name.c_str()))
                keys.add_sequence(s, Key(uint8_t(Key::f1) + i), g.modifiers);
        }
    }
}

}  // namespace

bool read_terminal_description(int fd, TerminalCaps& caps, KeyDecoder& keys, std::string& why) {
    const char* term = std::getenv("TERM");
    std::string shown = term ? printable(term) : "(unset)";
    if (!load_terminfo(why)) return false;
    int error = 0;
    // Has to come before setupterm: it decides whether the names beyond the standard ones, such as
    // Ss and kUP5, are kept when the entry is read.
    ti.use_extended_names(true);
    // A null name makes setupterm read TERM itself, and with &error it returns a failure instead
    // of printing a message and ending the process.
    if (ti.setupterm(nullptr, fd, &error) != 0) {
        why = "no terminal description for TERM=" + shown;
        return false;
    }
    const char* cup = capability("cup");
    if (!cup) {
        why = "the terminal TERM=" + shown + " cannot place its cursor";
        return false;
    }
    // caps and keys are first changed here, so a false return leaves both as they came.
    caps.move = [cup](int row, int col) { return with_parameters(cup, row, col); };
    caps.clear = string_capability("clear");
    caps.cursor_hidden = string_capability("civis");
    caps.cursor_visible = string_capability("cnorm");
    caps.attributes_off = string_capability("sgr0");
    caps.bold = string_capability("bold");
    caps.blink = string_capability("blink");
    caps.ring_bell = string_capability("bel");
    if (const char* ss = capability("Ss")) {
        caps.cursor_style = [ss](int style) { return with_parameters(ss, style); };
        caps.cursor_style_reset = string_capability("Se");
    }
    const char* setaf = capability("setaf");
    const char* setab = capability("setab");
    if (setaf && setab) {
        caps.foreground = [setaf](int c) { return with_parameters(setaf, c); };
        caps.background = [setab](int c) { return with_parameters(setab, c); };
    }
    caps.cursor_up = relative_move("cuu", "cuu1");
    caps.cursor_down = relative_move("cud", "cud1");
    caps.cursor_left = relative_move("cub", "cub1");
    caps.cursor_right = relative_move("cuf", "cuf1");
    // With am and without xenl, a character in the last column wraps at once, which on the bottom
    // row scrolls the screen; the mirror then skips that cell. tigetflag may return -1, hence the
    // comparisons with 0.
    caps.last_cell_scrolls = ti.tigetflag(const_cast<char*>("am")) > 0 && ti.tigetflag(const_cast<char*>("xenl")) <= 0;
    int lines = ti.tigetnum(const_cast<char*>("lines")), cols = ti.tigetnum(const_cast<char*>("cols"));
    // A missing number comes back negative, and the value already in caps stays.
    if (lines > 0) caps.rows = lines;
    if (cols > 0) caps.columns = cols;

    for (const KeyCapability& k : key_capabilities)
        if (const char* s = capability(k.name)) keys.add_sequence(s, k.key, k.modifiers);
    add_function_keys(keys);
    return true;
}

}  // namespace posix
