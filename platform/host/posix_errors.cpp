#include "platform/host/posix_errors.h"

#include <cerrno>

#include "platform/dos_errors.h"

namespace posix {

using namespace native;  // the parts every native program shares

DosFailure dos_failure(int e, Transfer transfer) {
    switch (e) {
    case ENOENT:
        return {DosAnswer::error, dos_file_not_found};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {DosAnswer::error, dos_path_not_found};  // a folder is missing
    case EMFILE:
    case ENFILE:
        return {DosAnswer::error, dos_no_handle_free};
    case EBADF:
        return {DosAnswer::error, dos_invalid_handle};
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
#ifdef ENOMEDIUM
    case ENOMEDIUM:  // Linux's
#endif
        return {DosAnswer::critical, critical_not_ready};
    default:
        // EACCES, EPERM, EISDIR, ETXTBSY and whatever else refuses the file.
        return {DosAnswer::error, dos_access_denied};
    }
}

}  // namespace posix
