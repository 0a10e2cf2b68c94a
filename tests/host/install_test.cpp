// The Debian package that `make package` builds, taken apart and run, and
// the man page as man shows it.
#include <fcntl.h>
#include <unistd.h>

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
    std::string depends = field("Depends");
    // The C++ run time and terminfo are linked in; the C library is shared.
    EXPECT_TRUE(depends.starts_with("libc6 (>= ")) << depends;
    EXPECT_EQ(depends.find(','), std::string::npos) << depends;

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
    EXPECT_EQ(native::read_file(c / "QBASIC.EXE"), native::target_bytes(std::string("*.*\0\0", 5)));

    fs::path page = root / "usr/share/man/man1/filtmend.1.gz";
    ASSERT_TRUE(fs::exists(page)) << "usr/share/man/man1/filtmend.1.gz is not in the package";
    EXPECT_NE(output_of({MAN_PROGRAM, "-l", page.string()}).find("filtmend [--help | --version]"), std::string::npos);
}

TEST(ManPage, RendersWithoutWarningsAndStatesWhatTheProgramDoes) {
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
