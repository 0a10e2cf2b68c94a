// The modelled PC's DOS file services and its drive in memory, reached
// through the typed DOS calls as the program makes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/services.h"
#include "runtime/program.h"
#include "tests/support/fatal_report.h"
#include "tests/support/fill.h"
#include "tests/support/run.h"

using virt::DriveFault;
using virt::DriveOperation;
using virt::Holding;
using virt::Machine;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes fill(uint32_t size) { return test::filled(size); }

// Runs body on the machine inside the program frame.
void on(Machine& m, const std::function<void()>& body) {
    m.redirect_stdout();
    // The body is followed by end_program(0), so the 0 expected here also shows that the body came
    // to its end: a critical error on the way would end the run with 1.
    EXPECT_EQ(test::run_main(m, [&] {
                  body();
                  end_program(0);
              }),
              0);
}

// Calls INT 21h function 3Ch by its registers, with the path's address in DS:DX. The result has
// the error first and the value second: a refusal gives AX as the error, a success gives AX as the
// new handle.
DosResult create(const char* path) {
    pc::Regs r = test::registers_not_given();
    r.ah = 0x3C;
    pc::FarPtr far = pc::far_address(path);
    r.ds = far.segment;
    r.dx = far.offset;
    // Carry is set beforehand, so a service that forgot to clear it on success would be taken for
    // a failure.
    r.flags = pc::carry_flag;
    pc::intcall(0x21, r);
    if (r.flags & pc::carry_flag) return {r.ax, 0};
    return {0, r.ax};
}

}  // namespace

TEST(DosFile, TheCurrentDirectoryComesWithoutItsDriveAndAMissingDriveIsRefused) {
    struct Case {
        const char* folder;
        uint8_t dl;
        uint16_t error;
        const char* path;
    };
    // DL counts the drives from 1 for A, and 0 stands for the current one. So 0 and 3 both ask for
    // C here, while 1 and 4 ask for A and D, which the machine does not have.
    const Case cases[] = {
        {"", 0, 0, ""},      // the root: an empty string
        {"", 3, 0, ""},
        {"DOS", 0, 0, "DOS"},
        {"DOS\\OLD", 3, 0, "DOS\\OLD"},
        {"", 1, 0x0F, ""},   // drive A is not there
        {"", 4, 0x0F, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " DL=" + std::to_string(c.dl));
        Machine m;
        m.disk.add_folder("DOS\\OLD");
        m.disk.set_current_directory(c.folder);
        uint8_t drive = 99;
        DosResult result{};
        // The text is there to be overwritten: a refused call must leave the caller's buffer as it
        // was, which the check for "unchanged" below shows.
        char path[64] = "unchanged";
        on(m, [&] {
            drive = dos_current_drive();
            result = dos_current_directory(c.dl, path);
        });
        // The current drive is counted from 0, unlike DL in the cases: C is 2 here and 3 there.
        EXPECT_EQ(drive, 2);
        EXPECT_EQ(result.error, c.error);
        if (!c.error) {
            EXPECT_STREQ(path, c.path);
        } else {
            EXPECT_STREQ(path, "unchanged");
            EXPECT_EQ(m.extended_error, c.error);
        }
    }
}

TEST(DosFile, ARefusedCurrentDirectorySetsTheExtendedErrorAndIsUsedUp) {
    Machine m;
    // One entry in faults answers one call of its operation. The second call below finds the list
    // used up and succeeds.
    m.disk.faults.push_back({DriveOperation::current_directory, 0x0F});
    DosResult first{}, second{};
    uint16_t extended = 0;
    char path[64];
    on(m, [&] {
        first = dos_current_directory(0, path);
        // The extended error is asked for before the second call, so that it belongs to the
        // refused one.
        extended = dos_extended_error();
        second = dos_current_directory(0, path);
    });
    EXPECT_EQ(first.error, 0x0F);
    EXPECT_EQ(extended, 0x0F);
    EXPECT_EQ(second.error, 0);  // the fault was used up
}

TEST(DosFile, AnOpenIsAnsweredAsDosAnswersForEachAccessAndWhatTheNameIs) {
    struct Case {
        const char* path;
        OpenAccess access;
        uint16_t error;
        uint16_t extended;
    };
    // A missing last part of a path gives 2, a missing folder on the way gives 3, and so does a
    // file used as a folder. A held file gives the plain 5 in AX, and only the extended error, 32,
    // tells that another program holds it. A locked file opens all the same: its lock shows when
    // bytes are read or written.
    const Case cases[] = {
        {"C:\\PLAIN.DAT", OpenAccess::read_write, 0, 0},
        {"C:\\plain.dat", OpenAccess::read, 0, 0},  // DOS takes names in any case
        {"PLAIN.DAT", OpenAccess::write, 0, 0},     // from the current directory
        {"C:\\RO.DAT", OpenAccess::read_write, 5, 5},
        {"C:\\RO.DAT", OpenAccess::write, 5, 5},
        {"C:\\RO.DAT", OpenAccess::read, 0, 0},
        {"C:\\SUB", OpenAccess::read, 5, 5},  // a folder
        {"C:\\SUB", OpenAccess::read_write, 5, 5},
        {"C:\\MISSING.DAT", OpenAccess::read, 2, 2},
        {"C:\\SUB\\MISSING.DAT", OpenAccess::read, 2, 2},
        {"C:\\NOPE\\PLAIN.DAT", OpenAccess::read, 3, 3},
        {"C:\\PLAIN.DAT\\X", OpenAccess::read, 3, 3},
        {"A:\\PLAIN.DAT", OpenAccess::read, 3, 3},
        {"C:\\HELD.DAT", OpenAccess::read, 5, 32},  // another program denies all
        {"C:\\LOCKED.DAT", OpenAccess::read_write, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " access " + std::to_string(int(c.access)));
        // Each case has a machine of its own, so the first handle is 5 again and the count of open
        // files starts at 0.
        Machine m;
        // Function 59h, which gives the extended error, came with DOS 3; under an older version
        // the last column could not be compared.
        m.dos_major = 3;
        m.disk.add_file("PLAIN.DAT", fill(10));
        m.disk.add_file("RO.DAT", fill(10), true);
        m.disk.add_file("HELD.DAT", fill(10));
        m.disk.add_file("LOCKED.DAT", fill(10));
        m.disk.add_folder("SUB");
        m.disk.hold("HELD.DAT", Holding::deny_all);
        m.disk.hold("LOCKED.DAT", Holding::locked);
        DosResult result{};
        uint16_t extended = 0;
        on(m, [&] {
            result = dos_open(c.path, c.access);
            if (!result.ok()) extended = dos_extended_error();
        });
        EXPECT_EQ(result.error, c.error);
        if (c.error) {
            EXPECT_EQ(extended, c.extended);
        } else {
            EXPECT_EQ(result.value, 5);  // the first handle after the standard ones
        }
        // A refused open must not use up a handle. The file opened by a successful one still
        // counts after the program's end, since nothing closed it.
        EXPECT_EQ(m.disk.open_count(), c.error ? 0 : 1);
        EXPECT_EQ(m.disk.bytes("PLAIN.DAT"), fill(10));
        EXPECT_EQ(m.disk.bytes("RO.DAT"), fill(10));
        EXPECT_TRUE(m.disk.is_folder("SUB"));
    }
}

TEST(DosFile, HandlesAreTheLowestFreeAndRunOut) {
    Machine m;
    m.disk.add_file("F.DAT", fill(4));
    std::vector<uint16_t> handles;
    DosResult last{}, again{};
    on(m, [&] {
        // A program has 20 handles and the standard ones take 0 to 4, so 15 opens use up 5 to 19
        // and the next one must fail.
        for (int i = 0; i < 15; ++i) handles.push_back(dos_open("C:\\F.DAT", OpenAccess::read).value);
        last = dos_open("C:\\F.DAT", OpenAccess::read);
        (void)dos_close(7);
        // Handle 7 is now the only free one, so an open that counted on from the last handle
        // instead of looking for the lowest free one would show here.
        again = dos_open("C:\\F.DAT", OpenAccess::read);
    });
    std::vector<uint16_t> want;
    for (uint16_t h = 5; h < 20; ++h) want.push_back(h);
    EXPECT_EQ(handles, want);
    EXPECT_EQ(last.error, 4);  // no handle free
    EXPECT_EQ(again.value, 7);
    EXPECT_EQ(m.disk.open_count(), 15);
    EXPECT_EQ(m.disk.bytes("F.DAT"), fill(4));
}

TEST(DosFile, ReadsAndWritesGoFromThePointerAndAWritePastTheEndFillsTheGapWithZeros) {
    Machine m;
    m.disk.add_file("F.DAT", fill(20));
    uint8_t buffer[8] = {};
    Bytes first, at_end;
    DosResult read_at_end{}, write_on_read{}, read_on_write{}, info{}, seek{}, beyond{};
    on(m, [&] {
        uint16_t h = dos_open("C:\\F.DAT", OpenAccess::read_write).value;
        (void)dos_seek(h, 4);
        // The read takes bytes 4 to 11 and leaves the pointer at 12; the next seek is from the
        // file's start, not from there.
        DosResult r = dos_read(h, buffer, 8);
        first.assign(buffer, buffer + r.value);
        (void)dos_seek(h, 16);
        r = dos_read(h, buffer, 8);  // only 4 bytes left
        at_end.assign(buffer, buffer + r.value);
        // The pointer is at 20, the file's size. A read at the end is no error: it succeeds with a
        // count of 0, which is how a caller knows the end.
        read_at_end = dos_read(h, buffer, 8);
        (void)dos_seek(h, 2);
        (void)dos_write(h, "ab", 2);
        // A seek far past the end succeeds and does not make the file longer; only a write does
        // that. The position 10003h does not fit into AX, so the result's value keeps 0003h.
        seek = dos_seek(h, 0x00010003);
        (void)dos_seek(h, 24);
        beyond = dos_write(h, "xyz", 3);  // the gap of 20 to 23 reads as zeros
        info = dos_device_info(h);
        // The file itself is not read-only, so the error 5 of the two calls below comes from the
        // access that each handle was opened with. The first handle is still open meanwhile.
        uint16_t ro = dos_open("C:\\F.DAT", OpenAccess::read).value;
        write_on_read = dos_write(ro, "q", 1);
        uint16_t wo = dos_open("C:\\F.DAT", OpenAccess::write).value;
        read_on_write = dos_read(wo, buffer, 1);
    });
    Bytes f = fill(20);
    EXPECT_EQ(first, Bytes(f.begin() + 4, f.begin() + 12));
    EXPECT_EQ(at_end, Bytes(f.begin() + 16, f.end()));
    EXPECT_TRUE(read_at_end.ok());
    EXPECT_EQ(read_at_end.value, 0);
    EXPECT_TRUE(seek.ok());
    EXPECT_EQ(seek.value, 0x0003);  // AX, the low word of the new position
    EXPECT_TRUE(beyond.ok());
    EXPECT_EQ(beyond.value, 3);
    EXPECT_EQ(info.value, 0x0002);  // a file on C, not a device
    EXPECT_EQ(write_on_read.error, 5);
    EXPECT_EQ(read_on_write.error, 5);
    Bytes want = fill(20);
    want[2] = 'a';
    want[3] = 'b';
    // The file had 20 bytes: four zeros bring it to 24, where the write began, and the three
    // letters make it 27.
    want.resize(24, 0);
    for (char c : std::string("xyz")) want.push_back(uint8_t(c));
    EXPECT_EQ(m.disk.bytes("F.DAT"), want);
}

TEST(DosFile, AClosedHandleIsInvalidAndASeekFromTheEndIsRefused) {
    Machine m;
    m.disk.add_file("F.DAT", fill(4));
    DosResult second_close{}, read_closed{}, never_open{}, from_end{};
    on(m, [&] {
        uint16_t h = dos_open("C:\\F.DAT", OpenAccess::read).value;
        // The seek goes by its registers because the move is chosen in AL, and 02h, from the end,
        // is none that dos_seek's handle and offset can express. The modelled DOS refuses it with
        // error 1.
        pc::Regs r = test::registers_not_given();
        r.ah = 0x42;
        r.al = 0x02;
        r.bx = h;
        r.cx = 0;  // offset 0 from the end
        r.dx = 0;
        // Carry is set before the call, so a success counts only if the service clears it.
        r.flags = pc::carry_flag;
        pc::intcall(0x21, r);
        from_end = {uint16_t(r.flags & pc::carry_flag ? r.ax : 0), 0};
        (void)dos_close(h);
        second_close = dos_close(h);
        uint8_t b;
        read_closed = dos_read(h, &b, 1);
        // Handle 12 was never opened, and it must give the same error 6 as one that has been
        // closed.
        never_open = dos_device_info(12);
    });
    EXPECT_EQ(from_end.error, 1);
    EXPECT_EQ(second_close.error, 6);
    EXPECT_EQ(read_closed.error, 6);
    EXPECT_EQ(never_open.error, 6);
    EXPECT_EQ(m.disk.open_count(), 0);
    EXPECT_EQ(m.disk.bytes("F.DAT"), fill(4));
}

TEST(DosFile, FullDiskGivesShortWritesWithoutAnError) {
    Machine m;
    m.disk.add_file("F.DAT", fill(10));
    m.disk.free_space = 3;
    DosResult in_place{}, growing{}, full{};
    on(m, [&] {
        uint16_t h = dos_open("C:\\F.DAT", OpenAccess::read_write).value;
        (void)dos_seek(h, 6);
        in_place = dos_write(h, "ABCD", 4);  // within the file: no space needed
        growing = dos_write(h, "EFGHI", 5);  // 3 of them fit
        full = dos_write(h, "J", 1);
    });
    EXPECT_TRUE(in_place.ok());
    EXPECT_EQ(in_place.value, 4);
    // A full disk sets no carry, so the caller learns of it only by comparing the count written
    // with the count asked for: 3 against 5 here, then 0 against 1.
    EXPECT_TRUE(growing.ok());
    EXPECT_EQ(growing.value, 3);
    EXPECT_TRUE(full.ok());
    EXPECT_EQ(full.value, 0);
    // The first 6 bytes of the fill are the same whatever its size, so fill(6) stands for the part
    // before the write.
    Bytes want = fill(6);
    for (char c : std::string("ABCDEFG")) want.push_back(uint8_t(c));
    EXPECT_EQ(m.disk.bytes("F.DAT"), want);
    EXPECT_EQ(m.disk.free_space, 0u);
}

TEST(DosFile, ZeroByteWriteSetsTheEndOfTheFile) {
    Machine m;
    m.disk.add_file("F.DAT", fill(16));
    on(m, [&] {
        // A write of no bytes is not an empty step in DOS: it cuts the file at the pointer, here
        // from 16 bytes to 5. A caller must therefore not pass on a count of 0 by chance.
        uint16_t h = dos_open("C:\\F.DAT", OpenAccess::write).value;
        (void)dos_seek(h, 5);
        (void)dos_write(h, "", 0);
    });
    EXPECT_EQ(m.disk.bytes("F.DAT"), fill(5));
}

TEST(DosFile, CreateEmptiesOrMakesAFileButNotOverAReadOnlyOne) {
    Machine m;
    m.disk.add_file("OLD.DAT", fill(9));
    m.disk.add_file("RO.DAT", fill(9), true);
    DosResult made{}, emptied{}, refused{}, no_folder{};
    on(m, [&] {
        made = create("C:\\NEW.DAT");
        emptied = create("C:\\OLD.DAT");
        refused = create("C:\\RO.DAT");
        no_folder = create("C:\\NOPE\\NEW.DAT");
    });
    EXPECT_TRUE(made.ok());
    EXPECT_TRUE(emptied.ok());
    // Function 3Ch would empty an existing file, so the refusal with 5 is what keeps the read-only
    // one's bytes, as checked below.
    EXPECT_EQ(refused.error, 5);
    EXPECT_EQ(no_folder.error, 3);
    EXPECT_EQ(m.disk.bytes("NEW.DAT"), Bytes{});
    EXPECT_EQ(m.disk.bytes("OLD.DAT"), Bytes{});
    EXPECT_EQ(m.disk.bytes("RO.DAT"), fill(9));
    // The drive notes each path that a create asked for, the two refused ones included.
    EXPECT_EQ(m.disk.paths_created.size(), 4u);
}

TEST(DosFile, LockedBytesAndFailingClosesReportTheirExtendedError) {
    // The error in AX is 5 in all the cases, and only the extended error tells a lock (33) from a
    // sharing violation (32). Under DOS 2 the call gives back 5900h, its own function number in
    // AH, so a caller must look at the version before it trusts the answer.
    struct Case {
        uint8_t major;
        uint16_t extended_read;   // 59h after the refused read
        uint16_t extended_close;  // 59h after the refused close
    };
    // Before DOS 3 there is no 59h: AX comes back as it went in.
    for (Case c : {Case{3, 33, 32}, {6, 33, 32}, {2, 0x5900, 0x5900}}) {
        SCOPED_TRACE("DOS " + std::to_string(c.major));
        Machine m;
        m.dos_major = c.major;
        m.dos_minor = 10;
        m.disk.add_file("F.DAT", fill(8));
        m.disk.hold("F.DAT", Holding::locked);
        // The close is refused once, with 5 in AX and 32 as its extended error.
        m.disk.faults.push_back({DriveOperation::close, 5, 32});
        DosResult read{}, write{}, close{}, close_again{};
        uint16_t after_read = 0, after_close = 0;
        on(m, [&] {
            uint16_t h = dos_open("C:\\F.DAT", OpenAccess::read_write).value;
            uint8_t b[4];
            read = dos_read(h, b, 4);
            // Asked at once, before the refused write can put its own error in the place of this
            // one.
            after_read = dos_extended_error();
            write = dos_write(h, "zz", 2);
            close = dos_close(h);
            after_close = dos_extended_error();
            close_again = dos_close(h);  // the handle stayed open
        });
        EXPECT_EQ(read.error, 5);
        EXPECT_EQ(write.error, 5);
        EXPECT_EQ(close.error, 5);
        EXPECT_TRUE(close_again.ok());
        EXPECT_EQ(after_read, c.extended_read);
        EXPECT_EQ(after_close, c.extended_close);
        EXPECT_EQ(m.disk.bytes("F.DAT"), fill(8));
    }
}

// A critical error in a file call ends the program from within the call: it reports the error with
// the call site, exits with 1 and never returns to the caller. The cases take a read, two writes,
// a close and a seek, with the DOS error code and the text expected for it.
TEST(DosFile, CriticalErrorsOnFileHandlesAbandonTheCall) {
    struct Case {
        uint8_t function;
        uint8_t code;
        const char* error;
    };
    const Case cases[] = {
        {0x3F, 0x02, "Disk not ready"},
        {0x40, 0x00, "Permission denied"},
        {0x40, 0x07, "Disk-media error"},
        {0x3E, 0x02, "Disk not ready"},
        {0x42, 0x0A, "Device fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("function " + std::to_string(c.function));
        Machine m;
        m.disk.add_file("F.DAT", fill(8));
        m.redirect_stdout();
        virt::CriticalFault fault;
        fault.ah = c.function;
        fault.code = c.code;
        // Each run seeks to 2 before the call under test. With 42h as the failing function that
        // seek would already take the fault, so one call is let through; the other functions are
        // not called before their turn.
        fault.skip = c.function == 0x42 ? 1 : 0;  // the first seek goes through
        m.critical_faults.push_back(fault);
        uint8_t buffer[4] = {1, 2, 3, 4};
        bool went_on = false;
        int code = test::run_main(m, [&] {
            // The report names this address, so the value must be the one given to fatal_report
            // below.
            set_call_site(0x00CE);
            uint16_t h = dos_open("C:\\F.DAT", OpenAccess::read_write).value;
            (void)dos_seek(h, 2);
            if (c.function == 0x3F) (void)dos_read(h, buffer, 4);
            if (c.function == 0x40) (void)dos_write(h, "WXYZ", 4);
            if (c.function == 0x3E) (void)dos_close(h);
            if (c.function == 0x42) (void)dos_seek(h, 6);
            // Reached only if the failing call came back, which it must not.
            went_on = true;
            end_program(0);
        });
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(went_on);
        EXPECT_EQ(m.stdout_bytes, test::fatal_report(c.error, 0x00CE));
        EXPECT_EQ(buffer[0], 1);  // nothing was read
        EXPECT_EQ(m.disk.open_count(), 1);  // nothing was closed
        EXPECT_EQ(m.disk.bytes("F.DAT"), fill(8));
        // The fault has been taken, so the exit came from it and not from some other failure.
        EXPECT_TRUE(m.critical_faults.empty());
    }
}
