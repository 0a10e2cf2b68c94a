/*
 * Builds FAT disk images and moves files in and out of them by running mtools command lines
 * through a shell. The factories create or adopt an image file and fix the offset at which its
 * file system starts; the other methods pass file and offset together as the -i argument. Commands
 * that must succeed go through shell(), which throws with the tool's output, while get() and
 * list() use capture() directly and turn a failure into an empty answer. Host paths and DOS paths
 * are quoted before they reach the shell.
 */
#include "tests/freedos/disk_image.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace freedos {

namespace {

// The hard disk: 32 cylinders of 16 heads of 63 sectors, one partition
// from the second track on; clusters of 4 sectors make it FAT16.
constexpr uint32_t heads = 16, sectors = 63, cylinders = 32;
// 16 x 63 x 32 = 32256 sectors. The partition keeps 32193 of them, about 8000 clusters of 4
// sectors, above the 4084 at which FAT12 ends.
constexpr uint32_t disk_sectors = heads * sectors * cylinders;
constexpr uint32_t first_sector = sectors;

// mtools names a path in the -i image with "::" and takes slashes: SUB\A.TXT becomes ::/SUB/A.TXT.
std::string dos_path(const std::string& path) {
    std::string s = "::/" + path;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// The status is the raw one of pclose, so 0 means that the command exited with 0; other values are
// not exit codes as they stand.
std::string capture(const std::string& line, int& status) {
    std::string out;
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + line);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = ::pclose(p);
    return out;
}

}  // namespace

std::string quoted(const std::string& s) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string opened again: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void shell(const std::string& line) {
    int status = 0;
    std::string out = capture(line + " 2>&1", status);
    if (status != 0) throw std::runtime_error(line + " failed: " + out);
}

std::string DiskImage::image() const { return quoted(file_.string() + offset_); }

DiskImage DiskImage::floppy(const fs::path& file) {
    DiskImage d(file, "");
    shell("mformat -C -f 1440 -v DATA -i " + d.image() + " ::");
    return d;
}

DiskImage DiskImage::existing_floppy(const fs::path& file) { return DiskImage(file, ""); }

DiskImage DiskImage::hard_disk(const fs::path& file) {
    {
        std::ofstream out(file, std::ios::binary);
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
    fs::resize_file(file, uint64_t(disk_sectors) * 512);
    // mpartition writes the partition table through a drive of its own
    // configuration; mformat (whose own reading of a partition is off in
    // this mtools) formats the partition at its offset.
    const fs::path config = file.string() + ".mtoolsrc";
    {
        std::ofstream out(config);
        out << "drive c: file=\"" << file.string() << "\" partition=1\n";
    }
    const std::string geometry = " -t " + std::to_string(cylinders) + " -h " + std::to_string(heads) + " -s " +
                                 std::to_string(sectors);
    const std::string with_config = "MTOOLSRC=" + quoted(config.string()) + " ";
    shell(with_config + "mpartition -I" + geometry + " c:");
    shell(with_config + "mpartition -c -a -T 6" + geometry + " c:");  // 06h: FAT16
    fs::remove(config);
    // The partition starts at byte 63 x 512 = 32256, so later commands address the image as
    // FILE@@32256.
    DiskImage d(file, "@@" + std::to_string(first_sector * 512));
    shell("mformat -T " + std::to_string(disk_sectors - first_sector) + " -h " + std::to_string(heads) + " -s " +
          std::to_string(sectors) + " -H " + std::to_string(first_sector) + " -c 4 -v DATA -i " + d.image() + " ::");
    return d;
}

void DiskImage::make_folder(const std::string& path) {
    std::string so_far;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '\\');) {
        // Parents come first: A\B\C makes A, then A/B, then A/B/C.
        so_far += (so_far.empty() ? "" : "/") + part;
        shell("mmd -D s -i " + image() + " " + quoted(dos_path(so_far)));  // -D s: one already there stays
    }
}

void DiskImage::put(const std::string& path, const std::vector<uint8_t>& bytes, bool read_only) {
    fs::path staged = file_.string() + ".put";
    {
        std::ofstream out(staged, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + staged.string());
    }
    // The stream's block has ended by now, so the bytes are flushed before mcopy reads the staged
    // file.
    put_host_file(staged, path);
    fs::remove(staged);
    if (read_only) shell("mattrib -i " + image() + " +r " + quoted(dos_path(path)));
}

void DiskImage::put_host_file(const fs::path& from, const std::string& path) {
    shell("mcopy -o -i " + image() + " " + quoted(from.string()) + " " + quoted(dos_path(path)));
}

std::optional<std::vector<uint8_t>> DiskImage::get(const std::string& path) const {
    int status = 0;
    std::string bytes = capture("mtype -i " + image() + " " + quoted(dos_path(path)) + " 2>/dev/null", status);
    // An empty file gives an empty vector, a failed mtype nullopt.
    if (status != 0) return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> DiskImage::list(const std::string& folder) const {
    int status = 0;
    std::string out = capture("mdir -a -b -i " + image() + " " + quoted(dos_path(folder)) + " 2>/dev/null", status);
    std::vector<std::string> names;
    // A folder that cannot be listed looks the same as an empty one.
    if (status != 0) return names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        bool is_folder = !line.empty() && line.back() == '/';
        if (is_folder) line.pop_back();
        // mdir -b prints whole paths: ::/SUB/DIR/ loses its last slash, is cut to DIR and is
        // returned as DIR/.
        size_t slash = line.rfind('/');
        std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") continue;
        names.push_back(is_folder ? name + "/" : name);
    }
    return names;
}

}  // namespace freedos
