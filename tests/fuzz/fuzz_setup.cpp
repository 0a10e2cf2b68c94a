/*
 * Turns a string of input bytes into one staged run on the virtual machine. decode reads a fixed
 * header through table lookups masked to the table sizes, then up to two optional fault blocks,
 * and takes what is left as typed keys or as redirected input. stage copies the resulting Setup
 * onto a machine and hooks a KeyFeed into its key polling, which hands out the key groups one
 * after another as the program waits. key_events flattens the same groups into a plain list, so
 * its handling of empty groups and of the closing Enters has to stay in step with the feed.
 */
#include "tests/fuzz/fuzz_setup.h"

#include "platform/dos_errors.h"
#include "tests/support/target_file.h"

namespace fuzz {

namespace {

constexpr size_t header_size = 7;
constexpr size_t max_keys = 600;  // two full lines and more: enough for every path, and runs stay short
constexpr size_t bios_buffer = 15;
constexpr int max_enters = 64;
constexpr uint16_t enter_key = 0x1C0D;

struct Version {
    uint8_t major, minor;
};
constexpr Version versions[8] = {{6, 22}, {5, 0}, {4, 1}, {3, 30}, {3, 0}, {2, 11}, {2, 10}, {2, 5}};

constexpr uint8_t vga_modes[8] = {3, 3, 1, 2, 0, 7, 0x12, 0x13};
constexpr uint8_t ega_modes[8] = {3, 3, 1, 2, 0, 7, 0x10, 0x04};
constexpr uint8_t cga_modes[8] = {3, 3, 1, 2, 0, 4, 6, 5};
constexpr uint8_t row_counts[4] = {25, 43, 50, 28};

struct Shape {
    uint8_t start, end;
};
// Used only when bit 7 of the second header byte is set; otherwise the cursor keeps the ordinary
// shape for its mode.
constexpr Shape odd_shapes[8] = {{0, 7}, {0x20, 0x07}, {7, 6}, {0x0B, 0x0C}, {0x2B, 0x0C}, {4, 7}, {0, 0}, {0x0C, 0x0D}};

constexpr FileKind file_kinds[8] = {FileKind::regular,  FileKind::regular, FileKind::regular,   FileKind::read_only,
                                    FileKind::missing,  FileKind::folder,  FileKind::held_open, FileKind::locked};

// The target's size, every size from the record's first byte to past its
// end, and others around and far off.
constexpr uint32_t at = test::pattern_at, whole = test::target_size;
constexpr uint32_t sizes[32] = {whole,   at,      at + 1,    at + 2,    at + 3,  at + 4,  at + 5,  at + 6,
                                at + 7,  at + 8,  at + 9,    at + 10,   at + 11, at + 12, at + 13, at + 14,
                                at + 15, at + 16, at + 17,   at - 1,    at - 4,  0,       1,       1000,
                                65536,   131072,  whole - 1, whole + 1, 200000,  at - 16, at + 32, 262144};
// Length of the base bytes that file_bytes resizes to its chosen size. A longer entry in sizes
// needs this raised too, or the resize would have to grow the file instead of cutting it.
constexpr uint32_t largest = 262144;

// The first entry must stay the ordinary amount: decode compares with it to tell whether the disk
// is plain.
constexpr uint32_t free_spaces[8] = {32u << 20, 32u << 20, 32u << 20, 32u << 20, 32u << 20, 0, 8, 15};

constexpr uint8_t fault_functions[8] = {0x3D, 0x3F, 0x40, 0x42, 0x3E, 0x44, 0x47, 0x45};
constexpr uint16_t critical_extended[8] = {0, 0, 0, 0, 32, 33, 5, 82};

// Position matters: decode makes index 6, the second write, a short write with a byte count.
constexpr virt::DriveOperation drive_operations[8] = {
    virt::DriveOperation::open,  virt::DriveOperation::read,  virt::DriveOperation::write,
    virt::DriveOperation::seek,  virt::DriveOperation::close, virt::DriveOperation::current_directory,
    virt::DriveOperation::write, virt::DriveOperation::open};
constexpr uint16_t drive_errors[8] = {5, 5, 2, 3, 4, 6, 12, 0x1F};
constexpr uint16_t drive_extended[4] = {0, 0, 32, 33};

const uint8_t pattern[5] = {'*', '.', 'T', 'X', 'T'};

// Bytes that do not hold the pattern anywhere near the record.
const virt::FileBytes& base_bytes() {
    // Built once and copied for each file. Neighbouring bytes differ by 7 modulo 251, so the value
    // 42 of '*' is followed by 49, never by the 46 of '.', and the pattern cannot arise by chance.
    static const virt::FileBytes base = [] {
        std::vector<uint8_t> bytes(largest);
        for (uint32_t i = 0; i < largest; ++i) bytes[i] = uint8_t((i * 7 + 3) % 251);
        return virt::FileBytes(bytes);
    }();
    return base;
}

// Writes what of `text` lies inside the file.
void put(virt::FileBytes& f, uint32_t at, const uint8_t* text, uint32_t n) {
    // Never lengthens the file: one that ends two bytes into the record receives only "*.".
    for (uint32_t i = 0; i < n && at + i < f.size(); ++i) f.write(at + i, text + i, 1);
}

// The low three bits of content choose the variant and the upper five its detail. Values 0 to 2
// fall to the default and leave the pattern intact at the record.
virt::FileBytes file_bytes(uint8_t size_choice, uint8_t content) {
    virt::FileBytes f = base_bytes();
    f.resize(sizes[size_choice & 31]);
    uint8_t text[5];
    std::copy(pattern, pattern + 5, text);
    uint32_t at = record_at;
    uint8_t detail = content >> 3;
    switch (content & 7) {
    case 3:  // lower case
        text[2] = 't', text[3] = 'x', text[4] = 't';
        break;
    case 4: {  // already patched
        const uint8_t patched[5] = {'*', '.', '*', 0, 0};
        std::copy(patched, patched + 5, text);
        break;
    }
    case 5: {  // one byte off
        const uint8_t others[4] = {0, ' ', 'U', '.'};
        // The remainder by 5 picks the position, the quotient the new value; from detail 20 on the
        // values are one higher. Content 3Dh has detail 7, so position 2 becomes a space: "*. XT".
        // Detail 22 puts 01h there.
        text[detail % 5] = uint8_t(others[(detail / 5) & 3] + (detail >= 20 ? 1 : 0));
        break;
    }
    case 6:  // no pattern
        return f;
    case 7:  // a byte too early or too late
        at = detail & 1 ? record_at + 1 : record_at - 1;
        break;
    default:
        break;
    }
    put(f, at, text, 5);
    return f;
}

// Keys: FFh starts a new group; 00h s an extended key; E0h s a grey key;
// FEh s c any key word; FDh n c the character c n times.
void decode_keys(const uint8_t* p, size_t n, Setup& s) {
    // The first group exists before any byte is read, so back() is valid even when the input has
    // no FFh.
    s.key_groups.emplace_back();
    size_t count = 0;
    auto add = [&](uint16_t word) {
        // The count runs over all groups together; words past the limit are dropped while decoding
        // goes on.
        if (count++ < max_keys) s.key_groups.back().push_back(word);
    };
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = p[i];
        // Arguments past the end read as zero, so a lone 00h as the last byte gives the word
        // 0000h. An FFh taken as an argument starts no group. FEh 1Ch 0Dh gives 1C0Dh, the Enter
        // key.
        auto arg = [&](size_t k) { return i + k < n ? p[i + k] : uint8_t(0); };
        switch (b) {
        case 0xFF:
            s.key_groups.emplace_back();
            break;
        case 0x00:
            add(uint16_t(arg(1) << 8));
            i += 1;
            break;
        case 0xE0:
            add(uint16_t(arg(1) << 8 | 0xE0));
            i += 1;
            break;
        case 0xFE:
            add(uint16_t(arg(1) << 8 | arg(2)));
            i += 2;
            break;
        case 0xFD:
            for (int k = 0; k < arg(1); ++k) add(virt::ascii_key_word(arg(2)));
            i += 2;
            break;
        default:
            add(virt::ascii_key_word(b));
            break;
        }
    }
}

// Redirected bytes: FDh n c is c n times; every other byte stands for itself.
void decode_bytes(const uint8_t* p, size_t n, Setup& s) {
    // The limit is tested before each item, so a repeat may overshoot it: 599 bytes plus a run of
    // 255 make 854.
    for (size_t i = 0; i < n && s.stdin_bytes.size() < max_keys; ++i) {
        // Unlike in decode_keys, an FDh without two bytes after it stands for itself.
        if (p[i] == 0xFD && i + 2 < n) {
            s.stdin_bytes.append(p[i + 1], char(p[i + 2]));
            i += 2;
        } else {
            s.stdin_bytes += char(p[i]);
        }
    }
}

}  // namespace

Setup decode(const uint8_t* data, size_t size) {
    uint8_t h[header_size] = {};
    // Missing header bytes stay zero, and zero picks the ordinary case: an empty input gives DOS
    // 6.22, a VGA in mode 3 with 25 rows and a regular file holding the pattern.
    for (size_t i = 0; i < header_size && i < size; ++i) h[i] = data[i];
    size_t at = std::min(size, header_size);
    auto next = [&]() { return at < size ? data[at++] : uint8_t(0); };

    Setup s;
    Version v = versions[h[0] & 7];
    // Bit 7 has two uses: with version index 7 it selects DOS 1.25, with the others it asks for
    // the EGA font rows below.
    if ((h[0] & 7) == 7 && (h[0] & 0x80)) v = {1, 25};
    s.dos_major = v.major;
    s.dos_minor = v.minor;
    s.enhanced_keyboard = !(h[0] & 0x08);
    s.stdin_redirected = h[0] & 0x10;
    s.stdout_redirected = h[0] & 0x20;
    s.break_flag = h[0] & 0x40 ? 0 : 1;
    s.ibm_ega_font_rows = (h[0] & 7) != 7 && (h[0] & 0x80);

    // Depends on the numeric order of virt::Adapter, with zero bits giving the value 3.
    s.adapter = virt::Adapter(3 - (h[1] & 3));  // vga, ega, cga, mda
    uint8_t mode_choice = (h[1] >> 2) & 7;
    switch (s.adapter) {
    case virt::Adapter::mda: s.mode = 7; break;
    case virt::Adapter::cga: s.mode = cga_modes[mode_choice]; break;
    case virt::Adapter::ega: s.mode = ega_modes[mode_choice]; break;
    case virt::Adapter::vga: s.mode = vga_modes[mode_choice]; break;
    }
    bool ega_or_vga = s.adapter == virt::Adapter::ega || s.adapter == virt::Adapter::vga;
    s.rows = ega_or_vga ? row_counts[(h[1] >> 5) & 3] : 25;
    if (s.adapter == virt::Adapter::ega && s.rows > 43) s.rows = 43;  // an EGA has no 50-row mode
    if (s.adapter != virt::Adapter::ega) s.ibm_ega_font_rows = false;
    uint8_t columns = (s.mode <= 1 || s.mode == 4 || s.mode == 5 || s.mode == 0x0D || s.mode == 0x13) ? 40 : 80;
    // The remainder keeps the cursor on the screen: 30 on a 25-row screen becomes row 5. The top
    // two bits of this byte choose the command tail.
    s.cursor_row = uint8_t((h[2] & 0x3F) % s.rows);
    const char* const tails[4] = {"", " /?", "/?x", "\t/? "};
    s.command_tail = tails[h[2] >> 6];
    s.cursor_col = uint8_t((h[3] & 0x7F) % columns);
    s.to_null_device = h[3] & 0x80;
    if (s.mode == 7) s.shape_start = 0x0B, s.shape_end = 0x0C;
    // The shape index shares its three bits with the cursor column, so an odd shape ties the two
    // together.
    if (h[1] & 0x80) {
        Shape odd = odd_shapes[h[3] & 7];
        s.shape_start = odd.start;
        s.shape_end = odd.end;
    }

    s.file.kind = file_kinds[h[4] & 7];
    s.file.dos_major = s.dos_major;
    if (s.file.kind != FileKind::missing && s.file.kind != FileKind::folder) s.file.bytes = file_bytes(h[4] >> 3, h[5]);
    s.file.free_space = free_spaces[(h[6] >> 2) & 7];

    // Each fault block takes three bytes only when its flag is set, this one first; the keys or
    // redirected bytes start right after the blocks present.
    if (h[6] & 1) {
        uint8_t c0 = next(), c1 = next(), c2 = next();
        virt::CriticalFault f;
        f.ah = fault_functions[c0 & 7];
        f.skip = (c0 >> 3) & 3;
        f.code = c1 & 0x0F;
        f.disk = !(c1 & 0x10);
        f.device_attribute = c1 & 0x20 ? 0x8080 : 0x8000;
        f.writing = c1 & 0x40;
        f.extended_error = critical_extended[c2 & 7];
        s.file.critical = f;
    }
    if (h[6] & 2) {
        uint8_t d0 = next(), d1 = next(), d2 = next();
        virt::DriveFault f;
        f.operation = drive_operations[d0 & 7];
        f.skip = (d0 >> 3) & 3;
        // From 1 to 4 times. A d0 of 6Eh means a short write, with skip 1 and times 4.
        f.times = 1 + ((d0 >> 5) & 3);
        f.error = drive_errors[d1 & 7];
        f.extended = drive_extended[d2 & 3];
        if ((d0 & 7) == 6) f.written = d1 & 15;  // a short write
        s.file.drive = f;
    }

    // Disk buffers are combined neither with a drive fault nor with unusual free space, and write
    // protection also excludes a critical fault.
    bool plain_disk = !s.file.drive && s.file.free_space == free_spaces[0];
    s.file.disk_buffers = (h[6] & 0x20) && plain_disk;
    s.file.write_protected = s.file.disk_buffers && (h[6] & 0x40) && !s.file.critical;

    // With redirected input no key group is made, so the feed has only Enters to give.
    if (s.stdin_redirected) decode_bytes(data + at, size - at, s);
    else decode_keys(data + at, size - at, s);
    return s;
}

void KeyFeed::poll(virt::Machine& m, bool wait) {
    // True while the current group still has keys to deliver. Those are handed over on any poll,
    // waiting or not, as the buffer gets room: 20 keys arrive as 15 in an empty buffer, then 5 as
    // it drains.
    bool in_group = started_ && group_ < groups_.size() && next_ < groups_[group_].size();
    if (!in_group) {
        // A new group starts only when the program really waits, so a mere look at the keyboard
        // between groups finds nothing new.
        if (!wait) return;
        if (started_ && group_ < groups_.size()) ++group_;
        started_ = true;
        next_ = 0;
        while (group_ < groups_.size() && groups_[group_].empty()) ++group_;
        if (group_ == groups_.size()) {
            // After the last group each waiting poll gets one Enter. The 65th throws instead,
            // which ends a run that would ask for keys forever.
            if (++enters_ > max_enters) throw virt::KeyboardExhausted{};
            m.key_buffer.push_back(enter_key);
            return;
        }
    }
    const std::vector<uint16_t>& g = groups_[group_];
    while (next_ < g.size() && m.key_buffer.size() < bios_buffer) m.key_buffer.push_back(g[next_++]);
}

void stage(virt::Machine& m, const Setup& s, KeyFeed& feed) {
    m.dos_major = s.dos_major;
    m.dos_minor = s.dos_minor;
    if (!s.command_tail.empty()) m.set_command_tail(s.command_tail);
    m.enhanced_keyboard = s.enhanced_keyboard;
    m.break_flag = s.break_flag;
    m.set_display(s.adapter, s.mode, s.rows);
    m.ibm_ega_font_rows = s.ibm_ega_font_rows;
    m.set_cursor(s.cursor_row, s.cursor_col);
    m.set_cursor_shape(s.shape_start, s.shape_end);

    const FileCase& f = s.file;
    switch (f.kind) {
    case FileKind::missing:
        break;
    case FileKind::folder:
        m.disk.add_folder("QBASIC.EXE");
        break;
    default:
        m.disk.add_file("QBASIC.EXE", f.bytes, f.kind == FileKind::read_only);
        // The file has to be on the disk before it can be held.
        if (f.kind == FileKind::held_open) m.disk.hold("QBASIC.EXE", virt::Holding::deny_all);
        if (f.kind == FileKind::locked) m.disk.hold("QBASIC.EXE", virt::Holding::locked);
        break;
    }
    m.disk.free_space = f.free_space;
    if (f.critical) m.critical_faults.push_back(*f.critical);
    if (f.disk_buffers) {
        m.use_disk_buffers();
        // use_disk_buffers must come first, as the refusal is set through disk_buffers.
        if (f.write_protected) m.disk_buffers->refusal = critical_write_protect;
    }
    if (f.drive) m.disk.faults.push_back(*f.drive);

    if (s.stdin_redirected) {
        // One flag serves both handles; with it set, the decoded input bytes go unused.
        if (s.to_null_device) m.connect(0, virt::HandleKind::null_device);
        else m.redirect_stdin(s.stdin_bytes);
    }
    if (s.stdout_redirected) {
        if (s.to_null_device) m.connect(1, virt::HandleKind::null_device);
        else m.redirect_stdout();
    }
    // The feed is captured by reference and keeps its position between polls, so it must outlive
    // the machine's use of it.
    m.poll_keys = [&feed](virt::Machine& machine, bool wait) { feed.poll(machine, wait); };
}

std::vector<KeyEvent> key_events(const Setup& s) {
    std::vector<KeyEvent> events;
    for (const std::vector<uint16_t>& group : s.key_groups) {
        size_t first = events.size();
        for (uint16_t w : group) {
            if (!s.enhanced_keyboard) {
                // A basic keyboard skips words only an enhanced one has and gets the others in
                // their basic form.
                if (virt::enhanced_only(w)) continue;
                w = virt::basic_word(w);
            }
            events.push_back({w, false});
        }
        // A group left without events marks nothing, which also keeps back() off an empty list.
        if (events.size() > first) events.back().last_of_group = true;
    }
    // What the feed gives after the last group: two are enough, as the
    // second can only meet an empty line, which is always taken.
    for (int i = 0; i < 2; ++i) events.push_back({enter_key, true});
    return events;
}

}  // namespace fuzz
