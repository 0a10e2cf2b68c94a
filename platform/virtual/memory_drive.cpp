/*
 * Keeps a DOS drive in memory as a table of files and folders, keyed by upper-case paths from the
 * root without outer backslashes; the empty key stands for the root. Tests fill and inspect it
 * with paths that key_of() normalises, while open and create take DOS paths that resolve() follows
 * from the current directory. Both hand out an index into files_, which read, write, seek and
 * close then use. Each operation first asks take_fault() for a planned failure, and the errors
 * leave through fail(), which keeps the extended code for extended_error().
 */
#include "platform/virtual/memory_drive.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/dos_errors.h"

namespace virt {

namespace {

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for the negative values a signed char can hold.
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// A test's path: from the root, either separator, any case.
std::string key_of(const std::string& path) {
    std::string key = upper(path);
    // Separators are unified before the trims, which look for backslashes only: "/docs/a.txt"
    // becomes "DOCS\A.TXT".
    std::replace(key.begin(), key.end(), '/', '\\');
    while (!key.empty() && key.front() == '\\') key.erase(key.begin());
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

// "A\B\C" gives "A\B", and "A" gives the empty key of the root.
std::string parent_of(const std::string& key) {
    size_t cut = key.rfind('\\');
    return cut == std::string::npos ? std::string() : key.substr(0, cut);
}

}  // namespace

// ---- Set-up ----

void MemoryDrive::add_folder(const std::string& path) {
    std::string key = key_of(path);
    if (key.empty()) return;
    // Parents come first; the recursion stops at the root's empty key.
    add_folder(parent_of(key));
    Node& n = nodes_[key];
    // The lookup above creates a missing node, so a new node and an empty file look alike here;
    // only a file with bytes stops the set-up.
    if (!n.folder && !n.bytes.empty()) throw std::logic_error("a file is in the way of folder " + key);
    n.folder = true;
}

void MemoryDrive::add_file(const std::string& path, const std::vector<uint8_t>& bytes, bool read_only) {
    add_file(path, FileBytes(bytes), read_only);
}

// Missing parent folders are made on the way, and an existing file is replaced. free_space is not
// charged for set-up files.
void MemoryDrive::add_file(const std::string& path, const FileBytes& bytes, bool read_only) {
    std::string key = key_of(path);
    add_folder(parent_of(key));
    Node& n = nodes_[key];
    n.folder = false;
    n.read_only = read_only;
    n.bytes = bytes;
}

void MemoryDrive::set_current_directory(const std::string& path) {
    std::string key = key_of(path);
    // The root needs no node, so the empty key passes without the check.
    if (!key.empty() && !is_folder(key)) throw std::logic_error("no folder " + key);
    current_ = key;
}

// Sharing is checked at open and create, but a lock at each read and write, so locking a file also
// stops handles opened earlier.
void MemoryDrive::hold(const std::string& path, Holding how) {
    Node* n = node(key_of(path));
    if (!n) throw std::logic_error("nothing to hold at " + path);
    n->holding = how;
}

// ---- Outcome ----

bool MemoryDrive::exists(const std::string& path) const { return node(key_of(path)) != nullptr; }

bool MemoryDrive::is_folder(const std::string& path) const {
    const Node* n = node(key_of(path));
    return n && n->folder;
}

std::optional<std::vector<uint8_t>> MemoryDrive::bytes(const std::string& path) const {
    const Node* n = node(key_of(path));
    if (!n || n->folder) return std::nullopt;
    return n->bytes.to_vector();
}

const FileBytes* MemoryDrive::file(const std::string& path) const {
    const Node* n = node(key_of(path));
    return n && !n->folder ? &n->bytes : nullptr;
}

// Closed files keep their entry in files_, so the open flags are counted, not the entries.
int MemoryDrive::open_count() const {
    return int(std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.open; }));
}

// ---- Inside ----

MemoryDrive::Node* MemoryDrive::node(const std::string& key) {
    // Uses find because indexing would create the node it looks for.
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : &it->second;
}

const MemoryDrive::Node* MemoryDrive::node(const std::string& key) const {
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : &it->second;
}

MemoryDrive::OpenFile* MemoryDrive::open_file(int file) {
    if (file < 0 || size_t(file) >= files_.size() || !files_[size_t(file)].open) return nullptr;
    return &files_[size_t(file)];
}

uint16_t MemoryDrive::fail(uint16_t code, uint16_t extended) {
    extended_ = extended;
    return code;
}

// Returns true when the operation must fail with code. The first entry for the operation decides:
// skip lets calls pass, then times counts its uses down and 0 from the start keeps it for good. An
// entry with a written count does not fail a write; it hands back that limit and returns false.
// Values are read before the erase, which ends the entry's life.
bool MemoryDrive::take_fault(DriveOperation operation, uint16_t& code, int* written) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->operation != operation) continue;
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        ++faults_taken;
        if (written && it->written >= 0) {
            *written = it->written;
            if (it->times > 0 && --it->times == 0) faults.erase(it);
            return false;
        }
        code = fail(it->error, it->extended);
        if (it->times > 0 && --it->times == 0) faults.erase(it);
        return true;
    }
    return false;
}

// Only drive C exists; "." and ".." are followed; the folder that would
// hold the last part must exist.
uint16_t MemoryDrive::resolve(const std::string& dos_path, std::string& key) const {
    std::string rest = upper(dos_path);
    // Only the drive prefix goes: "C:NAME" stays relative to the current directory.
    if (rest.size() >= 2 && rest[1] == ':') {
        if (rest[0] != 'C') return dos_path_not_found;
        rest.erase(0, 2);
    }
    std::vector<std::string> parts;
    if (rest.empty() || rest[0] != '\\') {
        size_t at = 0;
        // Splits the current directory into parts: "A\B" gives A and B, and the root gives none.
        while (!current_.empty() && at <= current_.size()) {
            size_t cut = current_.find('\\', at);
            if (cut == std::string::npos) cut = current_.size();
            parts.push_back(current_.substr(at, cut - at));
            at = cut + 1;
        }
    } else {
        rest.erase(0, 1);
    }
    size_t at = 0;
    while (true) {
        size_t cut = rest.find('\\', at);
        std::string part = rest.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
        // Refuses an empty path, a doubled or trailing backslash, and the bare root "\".
        if (part.empty()) return dos_path_not_found;
        // Works on the names alone: from "A\B", "..\c.txt" gives "A\C.TXT". A folder that is
        // stepped into and left again need not exist.
        if (part == "..") {
            if (parts.empty()) return dos_path_not_found;
            parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
        if (cut == std::string::npos) break;
        at = cut + 1;
    }
    key.clear();
    for (const std::string& p : parts) key += (key.empty() ? "" : "\\") + p;
    // The last part may be missing, since create needs its key too. The key may also come out
    // empty for the root, which open and create refuse.
    std::string parent = parent_of(key);
    if (!parent.empty()) {
        const Node* n = node(parent);
        if (!n || !n->folder) return dos_path_not_found;
    }
    return 0;
}

// ---- Drive ----

uint16_t MemoryDrive::current_directory(std::string& path) {
    uint16_t code;
    if (take_fault(DriveOperation::current_directory, code)) return code;
    path = current_;
    return 0;
}

uint16_t MemoryDrive::open(const std::string& path, OpenAccess access, int& file) {
    // Noted before any check, so failed attempts are listed as well.
    paths_opened.push_back(path);
    uint16_t code;
    if (take_fault(DriveOperation::open, code)) return code;
    if (uint8_t(access) > uint8_t(OpenAccess::read_write)) return fail(dos_invalid_access);
    std::string key;
    if (uint16_t e = resolve(path, key)) return fail(e);
    Node* n = node(key);
    if (key.empty() || (n && n->folder)) return fail(dos_access_denied);
    if (!n) return fail(dos_file_not_found);
    if (n->holding == Holding::deny_all) return fail(dos_access_denied, extended_sharing_violation);
    if (n->read_only && access != OpenAccess::read) return fail(dos_access_denied);
    files_.push_back({key, access});
    file = int(files_.size() - 1);
    return 0;
}

uint16_t MemoryDrive::create(const std::string& path, int& file) {
    paths_created.push_back(path);
    uint16_t code;
    if (take_fault(DriveOperation::create, code)) return code;
    std::string key;
    if (uint16_t e = resolve(path, key)) return fail(e);
    Node* n = node(key);
    if (key.empty() || (n && (n->folder || n->read_only))) return fail(dos_access_denied);
    if (n && n->holding == Holding::deny_all) return fail(dos_access_denied, extended_sharing_violation);
    nodes_[key].bytes.clear();  // an existing file is emptied
    files_.push_back({key, OpenAccess::read_write});
    file = int(files_.size() - 1);
    return 0;
}

uint16_t MemoryDrive::close(int file) {
    uint16_t code;
    // A planned failure returns before the flag changes, so the file stays open.
    if (take_fault(DriveOperation::close, code)) return code;
    OpenFile* f = open_file(file);
    if (!f) return fail(dos_invalid_handle);
    f->open = false;
    return 0;
}

uint16_t MemoryDrive::read(int file, uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    uint16_t code;
    if (take_fault(DriveOperation::read, code)) return code;
    OpenFile* f = open_file(file);
    if (!f) return fail(dos_invalid_handle);
    if (f->access == OpenAccess::write) return fail(dos_access_denied);
    Node& n = nodes_[f->key];
    if (n.holding == Holding::locked) return fail(dos_access_denied, extended_lock_violation);
    if (f->position >= n.bytes.size()) return 0;  // at or past the end
    // With 10 bytes in the file, position 8 and count 5, this gives 2.
    done = uint16_t(std::min<size_t>(count, n.bytes.size() - f->position));
    n.bytes.read(f->position, data, done);
    f->position += done;
    return 0;
}

// A write that would grow the files beyond the free space writes what fits
// and reports fewer bytes, without an error, as DOS does on a full disk.
uint16_t MemoryDrive::write(int file, const uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    uint16_t code;
    int written = -1;
    if (take_fault(DriveOperation::write, code, &written)) return code;

    OpenFile* f = open_file(file);
    if (!f) return fail(dos_invalid_handle);
    if (f->access == OpenAccess::read) return fail(dos_access_denied);
    Node& n = nodes_[f->key];
    if (n.holding == Holding::locked) return fail(dos_access_denied, extended_lock_violation);
    uint64_t size = n.bytes.size();
    uint64_t limit = size + free_space;
    if (count == 0) {  // sets the file's end at the position
        // A write of no bytes cuts or extends the file, and free_space moves by the difference. An
        // end beyond the limit changes nothing, yet reports no error.
        if (f->position > limit) return 0;
        if (f->position > size) free_space -= uint32_t(f->position - size);
        else free_space += uint32_t(size - f->position);
        n.bytes.resize(f->position);
        return 0;
    }
    uint32_t wanted = written >= 0 && uint32_t(written) < count ? uint32_t(written) : count;
    // The sum is 64-bit so that a position near 4 GB cannot wrap. With size 100, 50 bytes free,
    // position 120 and count 100, the limit is 150: the file grows by 50, the gap included, and 30
    // bytes are written.
    uint64_t end = std::min<uint64_t>(uint64_t(f->position) + wanted, limit);
    if (end <= f->position) return 0;
    if (end > size) {
        free_space -= uint32_t(end - size);
        n.bytes.resize(uint32_t(end));  // a gap before the position reads as zeros
    }
    done = uint16_t(end - f->position);
    n.bytes.write(f->position, data, done);
    f->position += done;
    return 0;
}

uint16_t MemoryDrive::seek(int file, uint32_t position) {
    uint16_t code;
    if (take_fault(DriveOperation::seek, code)) return code;
    OpenFile* f = open_file(file);
    if (!f) return fail(dos_invalid_handle);
    // A position past the end is accepted: a read there gives nothing, and a write fills the gap.
    f->position = position;
    return 0;
}

// The stored code is given once and then cleared; without one, the plain error code serves.
uint16_t MemoryDrive::extended_error(uint16_t code) {
    uint16_t extended = extended_ ? extended_ : code;
    extended_ = 0;
    return extended;
}

}  // namespace virt
