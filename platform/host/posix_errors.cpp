#include "platform/host/posix_errors.h"

#include <cerrno>

namespace host {

DosFailure dos_failure(int e, Transfer transfer) {
    switch (e) {
    case ENOENT:
        return {DosAnswer::error, 2};  // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {DosAnswer::error, 3};  // path not found: a folder is missing
    case EMFILE:
    case ENFILE:
        return {DosAnswer::error, 4};  // too many open files
    case EBADF:
        return {DosAnswer::error, 6};  // invalid handle
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {DosAnswer::short_write, 0};  // DOS writes what fits and says nothing
    case EROFS:
        return {DosAnswer::critical, critical_write_protect};
    case EIO:
        return {DosAnswer::critical,
                transfer == Transfer::writing ? critical_write_fault : critical_read_fault};
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return {DosAnswer::critical, critical_not_ready};
    default:
        // EACCES, EPERM, EISDIR, ETXTBSY and whatever else refuses the file.
        return {DosAnswer::error, 5};
    }
}

}  // namespace host
