// The DOS release archive: the FreeDOS package layout, names DOS can
// hold, DOS timestamps, and the program the DOS build made.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

#include "tests/dist/dist_files.h"
#include "tests/dist/zip_listing.h"

using test::ZipEntry;

namespace {

// Neither lower case nor the dot is in the set, so the caller has to split the name at its dot
// first.
bool dos_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string_view("_-$~!#%&@^{}()'").find(c) != std::string_view::npos;
}

// NAME.EXT with 1-8 and 0-3 of the characters DOS allows, upper case.
bool dos_8_3(const std::string& part) {
    // Splits at the first dot: A.B.C has the extension B.C, short enough, but its own dot fails
    // the character test.
    size_t dot = part.find('.');
    std::string base = part.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (char c : base + ext)
        if (!dos_name_char(c)) return false;
    // APPINFO may do without an extension, but a dot with nothing behind it is refused.
    return dot == std::string::npos || !ext.empty();
}

std::vector<ZipEntry> entries() { return test::zip_listing(test::dos_zip_bytes()); }

}  // namespace

TEST(DosArchive, HoldsThePackageLayoutAndNothingElse) {
    std::vector<std::string> names;
    for (const ZipEntry& e : entries()) names.push_back(e.name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"APPINFO/", "APPINFO/FILTMEND.LSM", "BIN/", "BIN/FILTMEND.COM", "DOC/",
                                     "DOC/FILTMEND/", "DOC/FILTMEND/FILTMEND.TXT", "DOC/FILTMEND/LICENSE.TXT",
                                     "FILE_ID.DIZ"}));
    // The set above hides a name that is stored twice; the length of the list shows it.
    EXPECT_EQ(names.size(), 9u);
}

TEST(DosArchive, EveryNameIsUpperCase83) {
    // The check is tried on known names before it judges the archive: TEXT is one character too
    // long for an extension, FILTMENDS one too long for a base name.
    EXPECT_TRUE(dos_8_3("FILTMEND.COM"));
    EXPECT_TRUE(dos_8_3("APPINFO"));
    EXPECT_FALSE(dos_8_3("filtmend.com"));
    EXPECT_FALSE(dos_8_3("LICENSE.TEXT"));
    EXPECT_FALSE(dos_8_3("FILTMENDS.COM"));
    EXPECT_FALSE(dos_8_3("A.B.C"));
    for (const ZipEntry& e : entries()) {
        std::string path = e.name;
        // A folder's entry ends in a slash, which would otherwise give an empty last part and
        // fail.
        if (!path.empty() && path.back() == '/') path.pop_back();
        size_t start = 0;
        while (true) {
            size_t slash = path.find('/', start);
            // At the last part slash is npos, and the huge length that results makes substr take
            // all that is left.
            std::string part = path.substr(start, slash - start);
            EXPECT_TRUE(dos_8_3(part)) << "\"" << part << "\" in " << e.name;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }
}

TEST(DosArchive, EntriesAreMadeUnderDosWithDosTimestampsAndAttributes) {
    std::vector<ZipEntry> all = entries();
    ASSERT_FALSE(all.empty());
    // The sources' date, which the package description names too.
    std::smatch entered;
    // Kept in a variable because the match below holds iterators into this string.
    const std::string lsm = test::zip_entry("APPINFO/FILTMEND.LSM");
    ASSERT_TRUE(std::regex_search(lsm, entered, std::regex("\r\nEntered-date: +([^\r]+)\r\n"))) << lsm;
    for (const ZipEntry& e : all) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.made_by_system, 0);  // MS-DOS
        EXPECT_EQ(e.extra_length, 0);    // no Unix times or owners
        EXPECT_TRUE(e.method == 0 || e.method == 8) << e.method;  // what every DOS unzip reads
        // A DOS date word holds the years since 1980 in its upper seven bits, then four bits of
        // month and five of day.
        int year = 1980 + (e.dos_date >> 9), month = (e.dos_date >> 5) & 15, day = e.dos_date & 31;
        // Seconds are stored in steps of two: 29 stands for 58, while 30 and 31 would give 60 and
        // 62 and fail the range test below.
        int hour = e.dos_time >> 11, minute = (e.dos_time >> 5) & 63, second = (e.dos_time & 31) * 2;
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        EXPECT_EQ(date, entered[1].str());
        EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << year << "-" << month << "-" << day;
        EXPECT_TRUE(hour < 24 && minute < 60 && second < 60) << hour << ":" << minute << ":" << second;
        // One time for all: the sources' own.
        EXPECT_EQ(e.dos_date, all[0].dos_date);
        EXPECT_EQ(e.dos_time, all[0].dos_time);
        bool folder = e.name.back() == '/';
        // The low byte alone holds the DOS attributes, so the rest is masked off.
        EXPECT_EQ(e.external_attributes & 0xFF, folder ? 0x10u : 0x00u);  // directory, or no attribute
    }
}

TEST(DosArchive, HoldsTheProgramTheDosBuildMade) {
    std::string com = test::read_file(DOS_COM);
    ASSERT_FALSE(com.empty()) << "FILTMEND.COM of the DOS build is empty";
    EXPECT_LT(com.size(), 16u * 1024) << "the manual says less than 16 KB";
    // Compared byte for byte, so an archive packed with another build's program fails.
    EXPECT_EQ(test::zip_entry("BIN/FILTMEND.COM"), com);
}
