// The Debian package that `make package` builds, taken apart and run, and
// the man page as man shows it.
#include <fcntl.h>
#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "tests/host/native.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> find_package() {
    std::string prefix = std::string("filtmend_") + filtmend_version + "_";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PACKAGE_DIR, ec)) {
        std::string name = e.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".deb")) return e.path();
    }
    return std::nullopt;
}

std::string output_of(const std::vector<std::string>& argv) { return native::run_detached(argv, {}, -1).output; }

}  // namespace

TEST(Package, HoldsAWorkingProgramItsManPageAndItsDependencies) {
    std::optional<fs::path> deb = find_package();
    ASSERT_TRUE(deb) << "no filtmend_" << filtmend_version << "_*.deb in " << PACKAGE_DIR << " (make package builds it)";
    auto field = [&](const std::string& name) {
        std::string value = output_of({DPKG_DEB_PROGRAM, "-f", deb->string(), name});
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    };
    EXPECT_EQ(field("Package"), "filtmend");
    EXPECT_EQ(field("Version"), filtmend_version);
    EXPECT_NE(field("Maintainer").find('<'), std::string::npos) << field("Maintainer");
    // The C++ run time is linked in; the C library is shared, and terminfo
    // is the system's, which the program opens when it has a terminal.
    std::string depends = field("Depends");
    EXPECT_TRUE(depends.starts_with("libtinfo6, libc6 (>= ")) << depends;
    EXPECT_EQ(depends.find(',', depends.find(',') + 1), std::string::npos) << depends;

    native::TempFolder temp;
    fs::path root = temp.path() / "root";
    native::run_detached({DPKG_DEB_PROGRAM, "-x", deb->string(), root.string()}, {}, -1);
    fs::path program = root / "usr/bin/filtmend";
    ASSERT_TRUE(fs::exists(program)) << "usr/bin/filtmend is not in the package";
    EXPECT_EQ(output_of({program.string(), "--version"}), std::string("filtmend ") + filtmend_version + "\n");

    // The packaged program patches.
    fs::path c = temp.path() / "c";
    fs::create_directory(c);
    native::write_file(c / "QBASIC.EXE", native::target_bytes());
    native::write_file(temp.path() / "answer", "Y\n");
    int answer = open((temp.path() / "answer").c_str(), O_RDONLY | O_CLOEXEC);
    native::Finished run = native::run_detached({program.string()}, c, answer);
    close(answer);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(native::read_file(c / "QBASIC.EXE"), native::target_bytes(test::replacement));

    fs::path page = root / "usr/share/man/man1/filtmend.1.gz";
    ASSERT_TRUE(fs::exists(page)) << "usr/share/man/man1/filtmend.1.gz is not in the package";
    EXPECT_NE(output_of({MAN_PROGRAM, "-l", page.string()}).find("filtmend [--help | --version]"), std::string::npos);
}

// Debian's checker, with its pedantic tags: not one tag. It warns when run
// as root on standard error, which is not the package's.
TEST(Package, PassesLintianEvenPedantic) {
    std::optional<fs::path> deb = find_package();
    ASSERT_TRUE(deb) << "no filtmend_" << filtmend_version << "_*.deb in " << PACKAGE_DIR << " (make package builds it)";
    native::Finished lintian =
        native::run_detached({LINTIAN_PROGRAM, "--pedantic", "--fail-on", "error,warning,pedantic", deb->string()}, {}, -1);
    EXPECT_EQ(lintian.exit_code, 0) << lintian.output << lintian.errors;
    EXPECT_EQ(lintian.output, "");
}

// The packaged program is hardened as Debian builds its own: neither
// hardening-check nor lintian's informational tags find it wanting. Of
// hardening-check's findings two cannot hold here: fortify finds no
// checking variant of a libc call when no call is left to check (the
// package's lintian override says why), and the control-flow marking needs
// a C library whose start files carry it.
TEST(Package, HoldsAHardenedProgram) {
    std::optional<fs::path> deb = find_package();
    ASSERT_TRUE(deb) << "no filtmend_" << filtmend_version << "_*.deb in " << PACKAGE_DIR << " (make package builds it)";
    native::TempFolder temp;
    native::run_detached({DPKG_DEB_PROGRAM, "-x", deb->string(), temp.path().string()}, {}, -1);
    fs::path program = temp.path() / "usr/bin/filtmend";
    native::Finished check =
        native::run_detached({HARDENING_CHECK_PROGRAM, "--nofortify", "--nocfprotection", program.string()}, {}, -1);
    EXPECT_EQ(check.exit_code, 0) << check.output << check.errors;
    for (const char* line : {" Position Independent Executable: yes\n", " Stack protected: yes\n",
                             " Read-only relocations: yes\n", " Immediate binding: yes\n"})
        EXPECT_NE(check.output.find(line), std::string::npos) << check.output;
    // What hardening-check cannot see: the fortified headers were in effect,
    // for the open that takes its flags at run time calls their checking
    // entry (__openat_2, __openat64_2), which a build without them never calls.
    std::string symbols = output_of({NM_PROGRAM, "-D", program.string()});
    EXPECT_TRUE(std::regex_search(symbols, std::regex(R"( (__open(at)?(64)?_2|\w+_chk)@)"))) << symbols;

    native::Finished lintian = native::run_detached({LINTIAN_PROGRAM, "-I", "--pedantic", deb->string()}, {}, -1);
    EXPECT_EQ(lintian.output.find("hardening-"), std::string::npos) << lintian.output;
}

TEST(Package, HoldsItsCopyrightAndItsChangelog) {
    std::optional<fs::path> deb = find_package();
    ASSERT_TRUE(deb) << "no filtmend_" << filtmend_version << "_*.deb in " << PACKAGE_DIR << " (make package builds it)";
    native::TempFolder temp;
    native::run_detached({DPKG_DEB_PROGRAM, "-x", deb->string(), temp.path().string()}, {}, -1);
    fs::path doc = temp.path() / "usr/share/doc/filtmend";
    std::string copyright = native::read_file(doc / "copyright").value_or("");
    EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << copyright.substr(0, 200);
    // The program's licence, and that of the run time linked into it.
    for (const char* part : {"\nFiles: *\nCopyright: 2026 The FILTMEND authors\nLicense: Expat\n Permission is hereby granted",
                             "\nLicense: GPL-3+ with GCC-exception-3.1\n", " GCC RUNTIME LIBRARY EXCEPTION\n"})
        EXPECT_NE(copyright.find(part), std::string::npos) << "the copyright file does not hold: " << part;
    // The newest entry of the changelog is this version's.
    std::string changelog = output_of({"/bin/gzip", "-dc", (doc / "changelog.gz").string()});
    EXPECT_TRUE(changelog.starts_with(std::string("filtmend (") + filtmend_version + ") ")) << changelog;
}

// As man shows it in the C locale too, where the terminal has no glyphs
// beyond ASCII, and as mandoc checks it.
TEST(ManPage, RendersWithoutWarningsAndStatesWhatTheProgramDoes) {
    native::Finished in_c_locale = native::run_detached({"/usr/bin/env", "LC_ALL=C", MAN_PROGRAM, "--warnings", "-l", MAN_PAGE}, {}, -1);
    EXPECT_EQ(in_c_locale.exit_code, 0);
    EXPECT_EQ(in_c_locale.errors, "");
    native::Finished mandoc = native::run_detached({MANDOC_PROGRAM, "-Tlint", "-W", "all", MAN_PAGE}, {}, -1);
    EXPECT_EQ(mandoc.exit_code, 0) << mandoc.output << mandoc.errors;
    EXPECT_EQ(mandoc.output + mandoc.errors, "");
    native::Finished man = native::run_detached({MAN_PROGRAM, "--warnings", "-l", MAN_PAGE}, {}, -1);
    EXPECT_EQ(man.exit_code, 0);
    EXPECT_EQ(man.errors, "");
    // man fills and hyphenates the text: compare with runs of blanks as
    // one, and words broken at a line's end joined.
    const std::string hyphen = "\u2010";
    std::string text;
    bool joining = false;
    for (char c : man.output) {
        if (c == '\n' && text.ends_with(hyphen)) {
            text.resize(text.size() - hyphen.size());
            joining = true;
            continue;
        }
        if (joining && c == ' ') continue;
        joining = false;
        if (c == '\n') c = ' ';
        if (c != ' ' || text.empty() || text.back() != ' ') text += c;
    }
    for (const char* fact : {
             "filtmend [--help | --version]",
             "grows to 187,520 bytes",
             "in a lone CR is an answer",
             "narrower than 40 columns is refused",
             "can be searched but not read",
             "closed at the start is an error",
             "stops the run at once",
             "would cut is not written at all",
             "the file holds its old bytes",
             "stopped after QBASIC.EXE was changed",
             "standard input that cannot be read",
             "differ only in case",
             "Only a regular file is taken",
             "makes the read of the record fail with Permission denied",
             "at the start of an empty line",
         })
        EXPECT_NE(text.find(fact), std::string::npos) << "the man page does not say: " << fact;
}
