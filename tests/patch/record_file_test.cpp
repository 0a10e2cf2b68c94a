// The target record file on the modelled PC, through the program frame: a
// raised error ends in the fatal report on redirected standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "base/string_space.h"
#include "patch/record_file.h"
#include "runtime/program.h"
#include "tests/support/fatal_report.h"
#include "tests/support/fill.h"
#include "tests/support/run.h"
#include "tests/support/target_file.h"

using virt::DriveFault;
using virt::DriveOperation;
using virt::Holding;
using virt::Machine;
using Bytes = std::vector<uint8_t>;

namespace {

// Records count from 1, so number 11720 of 16 bytes starts at (11720 - 1) x 16 = 187504. The cases
// below pass the literal 11720 to get_record and put_record, so they hold only while
// test::pattern_at is that offset.
constexpr uint32_t record_11720 = test::pattern_at;  // its first byte, with 16-byte records
constexpr uint32_t record_end = record_11720 + 16;
// run sets this as the call site before main, and report puts it into the expected text, so the
// two must stay the same value or each test that expects an error fails.
constexpr uint16_t site = 0x0061;

Bytes fill(uint32_t size) { return test::filled(size); }

Bytes text_bytes(TextView t) { return Bytes(t.data, t.data + t.length); }
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The tests compare this with the whole of standard output, so a second report or a stray byte
// around the expected one fails them as well.
std::string report(const std::string& text) { return test::fatal_report(text, site); }

// The name is in lower case although the disk holds QBASIC.EXE, so each test that opens through
// here also depends on the name being put into upper case.
void open_target(int16_t number = 1, int16_t length = 16) {
    open_record_file(literal("qbasic.exe"), number, length);
}

class Record : public testing::Test {
protected:
    // Runs main as the program's main procedure, the record files started
    // as at program start; main ends with end_program(0) unless it raises.
    int run(Machine& m, const std::function<void()>& main) {
        m.redirect_stdout();
        return test::run_frame(m, {[this] {
                                       // As the program has them (patch/program.cpp).
                                       test::add_end_step([this] { if (before_close) before_close(); });
                                       record_files_start();
                                       test::add_end_step(close_all_files);
                                       test::set_release_step(release_interrupted);
                                       test::add_end_step([this] { if (after_close) after_close(); });
                                   },
                                   [&] {
                                       set_call_site(site);
                                       main();
                                       end_program(0);
                                   }});
    }

    // The widths 5 + 11 = 16 fill the record exactly, so file 1 must already be open with records
    // of at least 16 bytes; otherwise the binding itself raises an error.
    void bind_target() {
        const FieldBinding b[] = {{5, &filter}, {11, &rest}};
        bind_fields(1, b, 2);
    }

    // What end routines entered before and after close_all_files see.
    std::function<void()> before_close, after_close;
    RecordField filter, rest;
};

// The target with "*.TXT" at record 11720 as far as the file reaches.
Bytes target(uint32_t size = test::target_size) { return test::target_file(test::pattern, size); }

// The functions counted in these tests are those of interrupt 21h: 19h current drive, 47h current
// directory, 3Ch create, 3Dh open, 3Eh close, 3Fh read, 40h write, 42h move the file pointer and
// 59h extended error.
size_t dos_calls(const Machine& m, uint8_t ah) { return m.count_calls(0x21, ah); }

// The file's bytes against what they must be, naming the first difference.
testing::AssertionResult holds(const Machine& m, const std::string& name, const Bytes& want) {
    // There is no value for a missing file, nor for a folder of that name, so both end in the same
    // message.
    std::optional<Bytes> got = m.disk.bytes(name);
    if (!got) return testing::AssertionFailure() << name << " is not a file";
    // The sizes are compared first, so that the loop below can index both arrays by the length of
    // one.
    if (got->size() != want.size())
        return testing::AssertionFailure() << name << " has " << got->size() << " bytes, not " << want.size();
    for (size_t i = 0; i < want.size(); ++i)
        if ((*got)[i] != want[i])
            return testing::AssertionFailure() << name << " differs at byte " << i << ": " << int((*got)[i])
                                               << " instead of " << int(want[i]);
    return testing::AssertionSuccess();
}

}  // namespace

// ---- Opening ----

TEST_F(Record, ABadNameNumberOrLengthIsRefusedBeforeDosIsAskedToOpen) {
    struct Case {
        const char* name;
        int16_t number;
        int16_t length;
        bool first_open;  // file 1 is open already
        bool directory_refused;
        const char* error;
    };
    // The rows pin the order of the checks by breaking several rules at once. With number 0 and
    // length 0 an empty name fails before any resolution, a refused directory comes before the
    // number, and the number comes before the length. File 1 opened twice with length 0 is "File
    // already open", so that check comes before the length too.
    const Case cases[] = {
        {"", 0, 0, false, true, "Bad file name or number"},    // before the name is resolved
        {"qbasic.exe", 0, 0, false, true, "Device unavailable"},  // resolved before the number
        {"qbasic.exe", 0, 0, false, false, "Bad file name or number"},
        {"qbasic.exe", 256, 16, false, false, "Bad file name or number"},
        {"qbasic.exe", -1, 16, false, false, "Bad file name or number"},
        {"other.dat", 1, 0, true, false, "File already open"},  // whatever the name
        {"qbasic.exe", 2, 0, false, false, "Illegal function call"},
        {"qbasic.exe", 2, -2, false, false, "Illegal function call"},
        {"qbasic.exe", 2, -32768, false, false, "Illegal function call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(c.number) + ", length " + std::to_string(c.length));
        Machine m;
        m.disk.add_file("QBASIC.EXE", target());
        size_t opens_before = 0, resolutions_before = 0;
        EXPECT_EQ(run(m, [&] {
                      if (c.first_open) open_target();
                      // Added after the first open, which resolves a name of its own and would
                      // otherwise meet the fault itself.
                      if (c.directory_refused) m.disk.faults.push_back({DriveOperation::current_directory, 0x0F});
                      // Both counts are taken after the optional first open, so that the
                      // comparisons below see the calls of the refused open alone.
                      opens_before = dos_calls(m, 0x3D);
                      resolutions_before = dos_calls(m, 0x19);
                      open_record_file(literal(c.name), c.number, c.length);
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report(c.error));
        EXPECT_EQ(dos_calls(m, 0x3D), opens_before) << "DOS was asked to open";
        // Function 19h serves as the mark of a name being resolved: one more call for a name with
        // characters in it, none for the empty name.
        EXPECT_EQ(dos_calls(m, 0x19), resolutions_before + (c.name[0] ? 1 : 0));
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
        EXPECT_EQ(m.disk.open_count(), 0);
    }
}

TEST_F(Record, OpenWithoutRoomForTheBufferIsOutOfMemoryAndClosesTheHandle) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target());
    // 32767 is the largest length an int16_t can ask for. DOS has opened the file by the time the
    // buffer is refused, as the one 3Dh shows, so the open must close the handle itself before it
    // raises the error; otherwise the 3Eh would come from the end routines.
    EXPECT_EQ(run(m, [&] { open_target(1, 32767); }), 1);
    EXPECT_EQ(m.stdout_bytes, report("Out of memory"));
    EXPECT_EQ(dos_calls(m, 0x3D), 1u);
    EXPECT_EQ(m.disk.open_count(), 0);
    EXPECT_EQ(dos_calls(m, 0x3E), 1u);  // the end has nothing left to close
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
}

TEST_F(Record, TheOpenTriesReadWriteThenWriteOnlyThenReadOnlyAccessAndCreatesNothing) {
    struct Case {
        bool read_only;
        std::vector<uint8_t> functions;
        std::vector<uint8_t> open_access;  // AL of each 3Dh: compatibility sharing
    };
    // 19h and 47h resolve the name, each 3Dh tries one access, and 44h then asks about the handle
    // obtained. On the read-only file accesses 2 (read and write) and 1 (write) are refused and 0
    // (read) succeeds, which makes three 3Dh calls.
    const Case cases[] = {
        {false, {0x19, 0x47, 0x3D, 0x44}, {0x02}},
        {true, {0x19, 0x47, 0x3D, 0x3D, 0x3D, 0x44}, {0x02, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read_only ? "read-only" : "writable");
        Machine m;
        m.disk.add_file("QBASIC.EXE", target(), c.read_only);
        size_t from = 0, to = 0;
        EXPECT_EQ(run(m, [&] {
                      // The calls between from and to are those of the open alone, which keeps the
                      // close by the end routines out of the compared list.
                      from = m.calls.size();
                      open_target();
                      to = m.calls.size();
                  }),
                  0);
        std::vector<uint8_t> functions, access;
        for (size_t i = from; i < to; ++i) {
            ASSERT_EQ(m.calls[i].vector, 0x21);
            functions.push_back(m.calls[i].ah);
            if (m.calls[i].ah == 0x3D) access.push_back(m.calls[i].al);
        }
        EXPECT_EQ(functions, c.functions);
        EXPECT_EQ(access, c.open_access);
        EXPECT_EQ(dos_calls(m, 0x3C), 0u);
        EXPECT_EQ(dos_calls(m, 0x3E), 1u);  // by the end routine
        EXPECT_EQ(m.disk.open_count(), 0);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    }
}

TEST_F(Record, MissingFileIsNotFoundAndNothingIsCreated) {
    Machine m;
    // The same contents under another name: an open that fell back to the saved copy, or a change
    // made to it, would show here.
    m.disk.add_file("QBASIC.SAV", target());
    EXPECT_EQ(run(m, [&] { open_target(); }), 1);
    EXPECT_EQ(m.stdout_bytes, report("File not found"));
    EXPECT_EQ(dos_calls(m, 0x3D), 1u);
    EXPECT_EQ(dos_calls(m, 0x3C), 0u);
    EXPECT_FALSE(m.disk.exists("QBASIC.EXE"));
    EXPECT_TRUE(holds(m, "QBASIC.SAV", target()));
}

TEST_F(Record, AnOpenDeniedAccessIsTriedAgainAndOtherDosErrorsAreReportedAtOnce) {
    struct Failure {
        uint16_t error;
        uint16_t extended;
    };
    struct Case {
        std::vector<Failure> opens;  // what the opens meet in turn; then success
        const char* error;           // nullptr: opened
        size_t tries;
    };
    // Error 5, access denied, is the one that leads to the next access; errors 2, 3, 4 and 0Ch end
    // the attempts at once. For {5, 5, 2} that means three opens and the report of the last error.
    // After a third denial the extended error decides: 32 (sharing) and 33 (lock) give "Permission
    // denied", 0 gives "Path/File access error".
    const Case cases[] = {
        {{{2, 0}}, "File not found", 1},
        {{{3, 0}}, "Path not found", 1},
        {{{4, 0}}, "Path/File access error", 1},  // no handle free
        {{{0x0C, 0}}, "Path/File access error", 1},
        {{{5, 0}, {2, 0}}, "File not found", 2},
        {{{5, 0}, {3, 0}}, "Path not found", 2},
        {{{5, 0}, {4, 0}}, "Path/File access error", 2},
        {{{5, 0}, {5, 0}, {2, 0}}, "File not found", 3},
        {{{5, 0}, {5, 0}, {3, 0}}, "Path not found", 3},
        {{{5, 0}, {5, 0}, {4, 0}}, "Path/File access error", 3},
        {{{5, 0}, {5, 0}, {5, 0}}, "Path/File access error", 3},
        {{{5, 0}, {5, 0}, {5, 32}}, "Permission denied", 3},
        {{{5, 0}, {5, 0}, {5, 33}}, "Permission denied", 3},
        {{{5, 0}}, nullptr, 2},
        {{{5, 0}, {5, 0}}, nullptr, 3},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (Failure f : c.opens) trace += std::to_string(f.error) + "/" + std::to_string(f.extended) + " ";
        SCOPED_TRACE(trace);
        Machine m;
        m.disk.add_file("QBASIC.EXE", target());
        // Each fault meets one open, in this order. With the list used up the next open succeeds,
        // which is how the two nullptr rows get their file at the second and third try.
        for (Failure f : c.opens) m.disk.faults.push_back({DriveOperation::open, f.error, f.extended});
        int code = run(m, [&] { open_target(); });
        EXPECT_EQ(code, c.error ? 1 : 0);
        EXPECT_EQ(m.stdout_bytes, c.error ? report(c.error) : "");
        EXPECT_EQ(dos_calls(m, 0x3D), c.tries);
        EXPECT_EQ(dos_calls(m, 0x3C), 0u);
        // A failed open never had a handle, so nothing may be closed; an opened file is closed
        // once, by the end routines.
        EXPECT_EQ(dos_calls(m, 0x3E), c.error ? 0u : 1u);
        EXPECT_EQ(m.disk.open_count(), 0);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    }
}

TEST_F(Record, FolderNamedLikeTheFileIsAnAccessErrorAndNothingIsCreated) {
    for (uint8_t major : {6, 3, 2}) {
        SCOPED_TRACE("DOS " + std::to_string(major));
        Machine m;
        m.dos_major = major;
        m.dos_minor = 10;
        m.disk.add_folder("QBASIC.EXE");
        EXPECT_EQ(run(m, [&] { open_target(); }), 1);
        EXPECT_EQ(m.stdout_bytes, report("Path/File access error"));
        // A folder is refused for each of the three accesses, so all are tried before the error is
        // raised.
        EXPECT_EQ(dos_calls(m, 0x3D), 3u);
        // DOS has function 59h from version 3.0 on, so under 2.10 the verdict must be reached
        // without calling it. From 3.0 on it is asked once, not once per refused access.
        EXPECT_EQ(dos_calls(m, 0x59), major >= 3 ? 1u : 0u);
        EXPECT_TRUE(m.disk.is_folder("QBASIC.EXE"));
        EXPECT_FALSE(m.disk.bytes("QBASIC.EXE").has_value());
    }
}

TEST_F(Record, NameIsResolvedInUpperCaseWithoutAnExtensionAdded) {
    struct Case {
        const char* name;
        const char* directory;
        const char* path;
        const char* error;
    };
    // The path joins drive, current directory and name, so "Qbasic.Exe" in DOS\OLD becomes
    // C:\DOS\OLD\QBASIC.EXE. The names without an extension must fail even though QBASIC.EXE lies
    // in that very folder.
    const Case cases[] = {
        {"qbasic.exe", "", "C:\\QBASIC.EXE", nullptr},
        {"QbAsIc.ExE", "", "C:\\QBASIC.EXE", nullptr},
        {"qbasic.exe", "DOS", "C:\\DOS\\QBASIC.EXE", nullptr},
        {"Qbasic.Exe", "DOS\\OLD", "C:\\DOS\\OLD\\QBASIC.EXE", nullptr},
        {"qbasic", "", "C:\\QBASIC", "File not found"},
        {"qbasic", "DOS", "C:\\DOS\\QBASIC", "File not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in \\" + c.directory);
        Machine m;
        std::string where = *c.directory ? std::string(c.directory) + "\\" : "";
        m.disk.add_file(where + "QBASIC.EXE", target());
        m.disk.set_current_directory(c.directory);
        Bytes record;
        // Reading the record back shows that the file found is the one stored in the chosen
        // folder. When the open raises, the rest is not reached and record stays empty.
        int code = run(m, [&] {
            open_record_file(literal(c.name), 1, 16);
            bind_target();
            get_record(1, 11720);
            record = text_bytes(field_text(filter));
        });
        EXPECT_EQ(code, c.error ? 1 : 0);
        EXPECT_EQ(m.stdout_bytes, c.error ? report(c.error) : "");
        // One path in the list also means that no second spelling or folder was tried.
        EXPECT_EQ(m.disk.paths_opened, std::vector<std::string>{c.path});
        if (!c.error) {
            EXPECT_EQ(record, bytes_of("*.TXT"));
        }
        EXPECT_TRUE(holds(m, where + "QBASIC.EXE", target()));
        EXPECT_FALSE(m.disk.exists(where + "QBASIC"));
    }
}

TEST_F(Record, FileNumbersUpTo255CanBeOpenAtOnce) {
    Machine m;
    m.disk.add_file("A.DAT", fill(100));
    m.disk.add_file("B.DAT", fill(100));
    RecordField a{}, b{};
    EXPECT_EQ(run(m, [&] {
                  // 255 is the highest number accepted; the refusal of 256 is among the opening
                  // cases above. Two files with different record lengths are open together, so a
                  // mix-up of their buffers or positions would change the bytes checked below.
                  open_record_file(literal("a.dat"), 255, 10);
                  open_record_file(literal("b.dat"), 1, -1);  // 128-byte records
                  const FieldBinding ba[] = {{10, &a}};
                  const FieldBinding bb[] = {{128, &b}};
                  bind_fields(255, ba, 1);
                  bind_fields(1, bb, 1);
                  get_record(255, 3);  // bytes 20 to 29
                  get_record(1, 1);    // bytes 0 to 99, then zeros
                  field_store(a, literal("record 3"));
                  put_record(255, 3);
              }),
              0);
    Bytes a_want = fill(100);
    // The 8 characters of "record 3" are stored in a 10-byte field, so two blanks follow them, and
    // record 3 starts at (3 - 1) x 10 = 20.
    for (int i = 0; i < 10; ++i) a_want[20 + i] = uint8_t("record 3  "[i]);
    EXPECT_TRUE(holds(m, "A.DAT", a_want));
    EXPECT_TRUE(holds(m, "B.DAT", fill(100)));
    EXPECT_EQ(dos_calls(m, 0x3E), 3u);  // the commit after the write, then the two files
    EXPECT_EQ(m.disk.open_count(), 0);
}

// ---- The access verdict ----

TEST_F(Record, SharingAndLockViolationsArePermissionDeniedFromDos3OnAndAccessErrorsBefore) {
    enum Where { at_open, at_read, at_write, at_close };
    struct Case {
        Where where;
        uint8_t major, minor;
        uint16_t extended;  // at_close: the extended error of the failing close
        const char* error;
    };
    // The extended error tells a sharing or lock violation from other denials. Extended error 6 on
    // a close is asked for like the rest but is neither 32 nor 33, so it stays an access error.
    // Under DOS 2.x the values 32 and 33 never reach the program, because it does not call 59h
    // there.
    const Case cases[] = {
        {at_open, 6, 22, 32, "Permission denied"},  // held by another program
        {at_open, 3, 0, 32, "Permission denied"},
        {at_open, 2, 10, 32, "Path/File access error"},
        {at_read, 6, 22, 33, "Permission denied"},  // bytes locked by another program
        {at_read, 3, 30, 33, "Permission denied"},
        {at_read, 2, 11, 33, "Path/File access error"},
        {at_write, 5, 0, 33, "Permission denied"},
        {at_write, 2, 10, 33, "Path/File access error"},
        {at_close, 3, 30, 32, "Permission denied"},
        {at_close, 3, 30, 6, "Path/File access error"},
        {at_close, 2, 10, 32, "Path/File access error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at " + std::to_string(int(c.where)) + ", DOS " + std::to_string(c.major) + "." +
                     std::to_string(c.minor));
        Machine m;
        m.dos_major = c.major;
        m.dos_minor = c.minor;
        m.disk.add_file("QBASIC.EXE", target());
        // deny_all makes the open itself fail, while locked lets the file open and refuses the
        // transfers, so the next line's cases get as far as their read or write.
        if (c.where == at_open) m.disk.hold("QBASIC.EXE", Holding::deny_all);
        if (c.where == at_read || c.where == at_write) m.disk.hold("QBASIC.EXE", Holding::locked);
        if (c.where == at_close) m.disk.faults.push_back({DriveOperation::close, 5, c.extended});
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      bind_target();
                      // In the write case this raises and the read after it is not reached. In the
                      // close case the read succeeds and main ends normally; the error then comes
                      // from the close in the end routines.
                      if (c.where == at_write) put_record(1, 11720);
                      get_record(1, 11720);
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report(c.error));
        EXPECT_EQ(dos_calls(m, 0x59), c.major >= 3 ? 1u : 0u);
        // A failing close is not tried again; a failing transfer leaves the
        // file open for the end.
        EXPECT_EQ(dos_calls(m, 0x3E), c.where == at_open ? 0u : 1u);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    }
}

TEST_F(Record, ReadOnlyFileReadsButRefusesTheWrite) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target(), true);
    Bytes read;
    EXPECT_EQ(run(m, [&] {
                  open_target();
                  bind_target();
                  get_record(1, 11720);
                  read = text_bytes(field_text(filter));
                  // The open succeeded with read access as its third try, so the file's protection
                  // shows only now, at the first write.
                  put_record(1, 11720);
              }),
              1);
    EXPECT_EQ(read, bytes_of("*.TXT"));
    EXPECT_EQ(m.stdout_bytes, report("Path/File access error"));
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    EXPECT_EQ(m.disk.open_count(), 0);
}

// ---- Records ----

TEST_F(Record, ABadRecordOrFileNumberIsRefusedBeforeThePointerMoves) {
    struct Case {
        bool put;
        int16_t number;
        int32_t record;
        const char* error;
    };
    // The rows fix the order: a record number below 1 is refused first, then the file number, then
    // a position that does not fit. For record 10000001h the position is 10000000h x 16 =
    // 100000000h, one more than 32 bits can hold.
    const Case cases[] = {
        {false, 2, 0, "Bad record number"},  // before the file number is looked at
        {true, 2, -1, "Bad record number"},
        {false, 1, 0, "Bad record number"},
        {false, 2, 1, "Bad file name or number"},
        {true, 0, 1, "Bad file name or number"},
        {true, 256, 1, "Bad file name or number"},
        {false, 1, 0x10000001, "Bad record number"},  // (n - 1) x 16 needs 33 bits
        {true, 1, 0x7FFFFFFF, "Bad record number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.put ? "put " : "get ") + std::to_string(c.number) + ", " + std::to_string(c.record));
        Machine m;
        m.disk.add_file("QBASIC.EXE", target());
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      if (c.put) put_record(c.number, c.record);
                      else get_record(c.number, c.record);
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report(c.error));
        // No 42h at all: each of these errors has to be found by the program's own checks, before
        // DOS is asked to move the pointer.
        EXPECT_EQ(dos_calls(m, 0x42), 0u);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    }
}

// The neighbour of the refused record 10000001h: (10000000h - 1) x 16 = FFFFFFF0h, so its last
// byte is at FFFFFFFFh, the highest 32-bit position. Reading far past the end of the file is no
// error.
TEST_F(Record, LastRecordThatFitsIn32BitsReadsAsZeros) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target());
    Bytes read;
    EXPECT_EQ(run(m, [&] {
                  open_target();
                  bind_target();
                  get_record(1, 0x10000000);  // byte FFFFFFF0h
                  read = text_bytes(field_text(rest));
              }),
              0);
    EXPECT_EQ(read, Bytes(11, 0));
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
}

TEST_F(Record, RefusedFilePointerIsABadRecordNumber) {
    for (bool put : {false, true}) {
        Machine m;
        m.disk.add_file("QBASIC.EXE", target());
        m.disk.faults.push_back({DriveOperation::seek, 1});
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      if (put) put_record(1, 11720);
                      else get_record(1, 11720);
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report("Bad record number"));
        // After a refused move the pointer is not where the record lies, so neither a read nor a
        // write may follow.
        EXPECT_EQ(dos_calls(m, 0x3F) + dos_calls(m, 0x40), 0u);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    }
}

TEST_F(Record, Record11720PastTheEndReadsAsZerosAndItsWriteExtendsTheFile) {
    struct Case {
        uint32_t size;
        uint32_t size_after;
        Bytes read;  // the 16 bytes of the record as read
    };
    // Works out what a read must give: the bytes the file still has from the record's start, then
    // zeros up to 16. With 5 bytes left that is the pattern and 11 zeros.
    auto record_of = [](uint32_t size) {
        Bytes t = target(size), r(16, 0);
        for (uint32_t i = 0; i < 16 && record_11720 + i < size; ++i) r[i] = t[record_11720 + i];
        return r;
    };
    const Case cases[] = {
        {0, record_end, Bytes(16, 0)},
        {record_11720 - 1, record_end, Bytes(16, 0)},
        {record_11720, record_end, Bytes(16, 0)},
        {record_11720 + 5, record_end, record_of(record_11720 + 5)},  // "*.TXT", then zeros
        {record_end - 1, record_end, record_of(record_end - 1)},
        {record_end, record_end, record_of(record_end)},
        {test::target_size, test::target_size, record_of(test::target_size)},
    };
    // Checks the helper against a record written out by hand, since most of the expected values
    // below come from it.
    EXPECT_EQ(record_of(record_11720 + 5), (Bytes{'*', '.', 'T', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        Machine m;
        m.disk.add_file("QBASIC.EXE", target(c.size));
        Bytes read;
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      bind_target();
                      // With record 1 in the buffer, the zeros expected past the end prove that
                      // the read clears what it could not fill, rather than leaving older bytes
                      // there. The empty file has no such record to load.
                      if (c.size >= 16) get_record(1, 1);  // the buffer holds bytes before the read
                      get_record(1, 11720);
                      read = text_bytes(field_text(filter));
                      Bytes r = text_bytes(field_text(rest));
                      read.insert(read.end(), r.begin(), r.end());
                      field_store(filter, TextView{reinterpret_cast<const uint8_t*>("*.*\0\0"), 5});
                      put_record(1, 11720);
                  }),
                  0);
        EXPECT_EQ(read, c.read);
        // Exactly the record changed; a gap before it reads as zeros here.
        Bytes want = target(c.size);
        // A file one byte short of the record grows by 17: the gap byte and the 16 of the record.
        // At the full target size nothing is added.
        want.resize(c.size_after, 0);
        // Starts from the record as it was read, because the put writes the whole buffer: the
        // first 5 bytes are the new text and the other 11 go back unchanged.
        Bytes written = c.read;
        std::copy_n("*.*\0\0", 5, written.begin());
        std::copy(written.begin(), written.end(), want.begin() + record_11720);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", want));
    }
}

TEST_F(Record, FullDiskClosesTheFileKeepsWhatWasWrittenAndIsDiskFull) {
    struct Case {
        uint32_t size;
        uint32_t free_space;
        uint32_t size_after;
    };
    // Free space counts new bytes only. With 5 bytes of the record already in the file and 10
    // free, 5 are overwritten and 10 added, so 15 of the 16 arrive and the file ends at record_end
    // - 1. With 3 free, just "*.*" is added.
    for (Case c : {Case{record_11720 + 5, 10, record_end - 1}, {record_11720, 0, record_11720}, {record_11720, 3, record_11720 + 3}}) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", free " + std::to_string(c.free_space));
        Machine m;
        m.disk.add_file("QBASIC.EXE", target(c.size));
        m.disk.free_space = c.free_space;
        // 99 is a value neither result can have, so a hook that never ran would be noticed.
        size_t closes_at_end = 99;
        uint16_t filter_after = 99;
        // Before the end routine closes anything.
        before_close = [&] {
            // Taken at the start of the end sequence: a count of 1 here means the failed write
            // closed the file itself, and the field being empty shows that its binding went with
            // the file.
            closes_at_end = dos_calls(m, 0x3E);
            filter_after = field_text(filter).length;
        };
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      bind_target();
                      get_record(1, 11720);
                      field_store(filter, TextView{reinterpret_cast<const uint8_t*>("*.*\0\0"), 5});
                      put_record(1, 11720);
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report("Disk full"));
        EXPECT_EQ(closes_at_end, 1u);  // the write's own close
        EXPECT_EQ(dos_calls(m, 0x3E), 1u);  // the end had nothing left
        EXPECT_EQ(filter_after, 0);
        EXPECT_EQ(m.disk.open_count(), 0);
        Bytes want = target(c.size);
        want.resize(c.size_after, 0);
        const uint8_t record[5] = {'*', '.', '*', 0, 0};
        // Beyond the 5 stored bytes the record holds zeros, since the file had nothing there when
        // it was read.
        for (uint32_t i = record_11720; i < c.size_after; ++i) want[i] = i - record_11720 < 5 ? record[i - record_11720] : 0;
        EXPECT_TRUE(holds(m, "QBASIC.EXE", want));
    }
}

// ---- Fields ----

TEST_F(Record, FieldsOfWidths5And11FillTheRecordAndReadZerosAfterTheOpen) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target());
    Bytes f, r;
    EXPECT_EQ(run(m, [&] {
                  open_target();
                  bind_target();
                  // No record has been read yet, so these bytes are the buffer as the open left
                  // it, not the start of the file.
                  f = text_bytes(field_text(filter));
                  r = text_bytes(field_text(rest));
              }),
              0);
    EXPECT_EQ(f, Bytes(5, 0));  // zeros, not blanks
    EXPECT_EQ(r, Bytes(11, 0));
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
}

TEST_F(Record, FieldsBindOnlyToAnOpenFileWithinTheRecordAndThoseBoundBeforeAnErrorStay) {
    struct Case {
        int16_t number;
        std::vector<int16_t> widths;
        const char* error;
        size_t bound;  // fields bound before the error
    };
    // Widths add up from the start of the record: 5 + 12 = 17 exceeds 16, so the second field
    // fails and the first stays bound. A width of 0 is allowed, so in {0, 16, 1} two fields are
    // bound before the third finds no room.
    const Case cases[] = {
        {2, {5, 11}, "Bad file mode", 0},
        {2, {-1}, "Bad file mode", 0},  // the number first
        {0, {5}, "Bad file mode", 0},
        {1, {5, 12}, "FIELD overflow", 1},
        {1, {17}, "FIELD overflow", 0},
        {1, {5, -1}, "Illegal function call", 1},
        {1, {0, 16, 1}, "FIELD overflow", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file " + std::to_string(c.number) + ", " + std::to_string(c.widths.size()) + " widths");
        Machine m;
        m.disk.add_file("QBASIC.EXE", target());
        // Sized once and never grown, because the bindings keep pointers to its elements.
        std::vector<RecordField> fields(c.widths.size());
        std::vector<FieldBinding> bindings;
        for (size_t i = 0; i < fields.size(); ++i) bindings.push_back({c.widths[i], &fields[i]});
        std::vector<uint16_t> lengths;
        // The lengths must be read before the end routines close the file, which would make every
        // field empty and hide which ones had been bound.
        before_close = [&] {
            for (const RecordField& f : fields) lengths.push_back(field_text(f).length);
        };
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      bind_fields(c.number, bindings.data(), uint8_t(bindings.size()));
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report(c.error));
        std::vector<uint16_t> want(fields.size(), 0);
        for (size_t i = 0; i < c.bound; ++i) want[i] = uint16_t(c.widths[i]);
        EXPECT_EQ(lengths, want);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    }
}

TEST_F(Record, FieldsReadTheBufferAsItStandsAndStoreLeftJustified) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target());
    Bytes copy, after_store, short_store, long_store, rest_after;
    EXPECT_EQ(run(m, [&] {
                  open_target();
                  bind_target();
                  get_record(1, 11720);
                  Text work;
                  // A field's text is a view into the record buffer; assigning it to a Text makes
                  // the copy that must outlast the store on the next line.
                  text_assign(work, field_text(filter));
                  field_store(filter, literal("ab"));
                  copy = text_bytes(view(work));
                  short_store = text_bytes(field_text(filter));
                  // Eight characters for a 5-byte field: the last three are dropped and must not
                  // run over into the neighbouring field, which rest_after checks.
                  field_store(filter, literal("abcdefgh"));
                  long_store = text_bytes(field_text(filter));
                  rest_after = text_bytes(field_text(rest));
                  // Source and destination lie in the same buffer, so the store has to cope with a
                  // source it does not own; 5 characters go into 11 bytes and 6 blanks fill the
                  // rest.
                  field_store(rest, field_text(filter));  // from the same buffer
                  after_store = text_bytes(field_text(rest));
                  text_clear(work);
              }),
              0);
    EXPECT_EQ(copy, bytes_of("*.TXT"));  // a copy does not follow the buffer
    EXPECT_EQ(short_store, bytes_of("ab   "));
    EXPECT_EQ(long_store, bytes_of("abcde"));
    const Bytes file = target();
    EXPECT_EQ(rest_after, Bytes(file.begin() + record_11720 + 5, file.begin() + record_11720 + 16));
    EXPECT_EQ(after_store, bytes_of("abcde      "));
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));  // nothing was put
}

TEST_F(Record, FieldsFollowTheBufferWhenTheStringSpaceMoves) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target());
    Bytes before, after;
    const uint8_t* moved_from = nullptr;
    const uint8_t* moved_to = nullptr;
    EXPECT_EQ(run(m, [&] {
                  static Text early, big;
                  // These 200 bytes are taken before the record buffer is, so that clearing them
                  // later leaves a gap which compaction can close by moving the buffer.
                  std::string taken(200, 'e');
                  text_assign(early, TextView{reinterpret_cast<const uint8_t*>(taken.data()), uint16_t(taken.size())});
                  open_target();
                  bind_target();
                  get_record(1, 11720);
                  before = text_bytes(field_text(filter));
                  // Kept for comparing addresses only; once the string space has moved, this
                  // pointer must not be read through. A field's text has to be fetched again after
                  // anything that can allocate.
                  moved_from = field_text(filter).data;
                  text_clear(early);
                  // Room only after the space is compacted.
                  std::string filler(size_t(string_space_capacity() - 200), 'x');
                  text_assign(big, TextView{reinterpret_cast<const uint8_t*>(filler.data()), uint16_t(filler.size())});
                  moved_to = field_text(filter).data;
                  after = text_bytes(field_text(filter));
                  text_clear(big);
              }),
              0);
    // Shows that the buffer really moved. Without this check the test could pass with no
    // compaction at all and prove nothing about the fields.
    EXPECT_NE(moved_from, moved_to);
    EXPECT_EQ(before, bytes_of("*.TXT"));
    EXPECT_EQ(after, bytes_of("*.TXT"));
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
}

TEST_F(Record, FieldsReadEmptyAfterTheClose) {
    Machine m;
    m.disk.add_file("QBASIC.EXE", target());
    m.disk.add_file("OTHER.DAT", fill(64));
    uint16_t after_end = 99;
    after_close = [&] { after_end = field_text(rest).length; };
    uint16_t closed = 99, reopened = 99;
    EXPECT_EQ(run(m, [&] {
                  open_target();
                  bind_target();
                  get_record(1, 11720);
                  close_all_files();
                  closed = field_text(filter).length;
                  open_record_file(literal("other.dat"), 1, 16);  // the same number again
                  // Loads the new buffer, so if the old field were matched by file number alone it
                  // would now show 5 bytes instead of none.
                  get_record(1, 1);
                  reopened = field_text(filter).length;
                  // Binding rest to the second opening gives the end routines a live field to
                  // empty, which after_close then looks at.
                  const FieldBinding b[] = {{16, &rest}};
                  bind_fields(1, b, 1);
              }),
              0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(reopened, 0);  // bound to the first opening only
    EXPECT_EQ(after_end, 0);
    EXPECT_EQ(dos_calls(m, 0x3E), 2u);
    EXPECT_TRUE(holds(m, "QBASIC.EXE", target()));
    EXPECT_TRUE(holds(m, "OTHER.DAT", fill(64)));
}

// ---- Critical errors ----

TEST_F(Record, ACriticalErrorInAReadWriteOrCloseIsReportedOnceAndTheEndClosesTheFile) {
    struct Case {
        uint8_t function;
        uint8_t code;
        const char* error;
        bool written;  // the record reached the file before the error
        bool open_after;  // still open when the report is done
        size_t closes;    // 3Eh calls in the whole run
        int skip = 0;     // calls of the function that pass first
        int open_at_end = 0;  // the duplicate of an abandoned commit, which DOS closes at the end
    };
    // A successful put makes the run's first 3Eh call, on the duplicate handle, and the end
    // routines make the second. With skip 0 the first one fails and the end still closes the file:
    // 2 calls. With skip 1 the second one fails and the release hook adds a third. A failing open
    // leaves nothing to close, so it has 0.
    const Case cases[] = {
        {0x3F, 0x02, "Disk not ready", false, true, 1},
        {0x3F, 0x07, "Disk-media error", false, true, 1},
        {0x40, 0x00, "Permission denied", false, true, 1},  // write-protected
        {0x40, 0x02, "Disk not ready", false, true, 1},
        {0x40, 0x0A, "Device fault", false, true, 1},
        // The commit after the write (the close of a duplicate handle): the
        // file stays open and is closed by the end routines.
        {0x3E, 0x00, "Permission denied", true, true, 2, 0, 1},
        {0x3E, 0x02, "Disk not ready", true, true, 2, 0, 1},
        // The close in the end routines: closed once more by the release hook.
        {0x3E, 0x02, "Disk not ready", true, false, 3, 1},
        {0x3E, 0x01, "Device unavailable", true, false, 3, 1},
        {0x3E, 0x0C, "Device I/O error", true, false, 3, 1},
        {0x3D, 0x02, "Disk not ready", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("function " + std::to_string(c.function) + ", code " + std::to_string(c.code));
        Machine m;
        m.disk.add_file("QBASIC.EXE", target());
        virt::CriticalFault fault;
        fault.ah = c.function;
        fault.code = c.code;
        fault.writing = c.function == 0x40;
        fault.skip = c.skip;
        // One fault meets one call, so the closes that follow the report succeed; the error must
        // not be raised or reported a second time.
        m.critical_faults.push_back(fault);
        uint16_t filter_at_end = 99;
        after_close = [&] { filter_at_end = field_text(filter).length; };
        // The end sequence after the report, before close_all_files: only the
        // release hook can have given the file up by then.
        int open_at_report = -1;
        uint16_t filter_at_report = 99;
        before_close = [&] {
            // When the close in the end routines is what fails, the end sequence has already begun
            // once before the report and starts again after it. This hook then runs twice, and the
            // values checked are those of the later run.
            open_at_report = m.disk.open_count();
            filter_at_report = field_text(filter).length;
        };
        EXPECT_EQ(run(m, [&] {
                      open_target();
                      bind_target();
                      get_record(1, 11720);
                      field_store(filter, TextView{reinterpret_cast<const uint8_t*>("*.*\0\0"), 5});
                      put_record(1, 11720);
                  }),
                  1);
        EXPECT_EQ(m.stdout_bytes, report(c.error));  // once, though the end closes after it
        EXPECT_EQ(dos_calls(m, 0x3E), c.closes);
        EXPECT_EQ(m.disk.open_count(), c.open_at_end);
        EXPECT_EQ(filter_at_end, 0);
        EXPECT_EQ(open_at_report, c.open_after ? 1 : 0);
        // While the file is still open after the report its fields keep their width, here 5; once
        // the release hook has given it up they read as empty.
        EXPECT_EQ(filter_at_report, c.open_after ? 5 : 0);
        // The kernel's buffers are dropped after a failed write or flush.
        EXPECT_EQ(m.disk_resets, c.code == 0 || c.function == 0x40 ? 1 : 0);
        Bytes want = target();
        // A failed commit or close comes after the write, so the new bytes are already in the
        // file; when the read, the write or the open fails it keeps its old contents.
        if (c.written) std::copy_n("*.*\0\0", 5, want.begin() + record_11720);
        EXPECT_TRUE(holds(m, "QBASIC.EXE", want));
    }
}
