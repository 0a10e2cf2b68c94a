#include "platform/host/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

using host::DosAnswer;
using host::DosFailure;
using host::Transfer;

TEST(PosixErrors, EachErrorGetsWhatDosWouldAnswer) {
    struct Case {
        int posix;
        Transfer transfer;
        DosFailure dos;
    } cases[] = {
        {ENOENT, Transfer::reading, {DosAnswer::error, 2}},
        {ENOTDIR, Transfer::reading, {DosAnswer::error, 3}},  // a missing folder on the way
        {EACCES, Transfer::reading, {DosAnswer::error, 5}},
        {EPERM, Transfer::writing, {DosAnswer::error, 5}},
        {EISDIR, Transfer::reading, {DosAnswer::error, 5}},
        {EMFILE, Transfer::reading, {DosAnswer::error, 4}},
        {ENFILE, Transfer::reading, {DosAnswer::error, 4}},
        {EBADF, Transfer::reading, {DosAnswer::error, 6}},
        {ENOSPC, Transfer::writing, {DosAnswer::short_write, 0}},
        {EDQUOT, Transfer::writing, {DosAnswer::short_write, 0}},
        {EROFS, Transfer::writing, {DosAnswer::critical, 0x00}},  // write-protected
        {EIO, Transfer::reading, {DosAnswer::critical, 0x0B}},    // read fault
        {EIO, Transfer::writing, {DosAnswer::critical, 0x0A}},    // write fault
        {ENXIO, Transfer::reading, {DosAnswer::critical, 0x02}},  // not ready
        {ETXTBSY, Transfer::writing, {DosAnswer::error, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::dos_failure(c.posix, c.transfer), c.dos) << "errno " << c.posix;
}
