// A FAT disk image in a file, read and written with mtools (no mounting,
// no root): a 1.44 MB floppy, or a hard disk of one FAT16 partition.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace freedos {

class DiskImage {
public:
    static DiskImage floppy(const std::filesystem::path& file);     // formats it
    static DiskImage hard_disk(const std::filesystem::path& file);  // partitions and formats it
    static DiskImage existing_floppy(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }

    // DOS paths below the root, with backslashes or slashes.
    void make_folder(const std::string& path);
    void put(const std::string& path, const std::vector<uint8_t>& bytes, bool read_only = false);
    void put_host_file(const std::filesystem::path& from, const std::string& path);
    std::optional<std::vector<uint8_t>> get(const std::string& path) const;
    // The names in a folder, as stored; folders end in '/'.
    std::vector<std::string> list(const std::string& folder) const;

private:
    DiskImage(std::filesystem::path file, std::string offset) : file_(std::move(file)), offset_(std::move(offset)) {}
    std::string image() const;  // mtools' -i argument
    std::filesystem::path file_;
    std::string offset_;
};

// Runs a shell command line, throwing with it when it fails.
void shell(const std::string& line);
std::string quoted(const std::string& s);

}  // namespace freedos
