/*
 * Translates a POSIX errno into the Windows error code that the library's routines return in its
 * place.
 */
#include "WinError.h"

#include <cerrno>

DWORD WinErrorFromErrno(int Errno)
{
    switch (Errno) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case E2BIG:
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR:
        return ERROR_DIRECTORY;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    // Every errno not listed here becomes ERROR_GEN_FAILURE; EAGAIN is counted with ENOMEM as a
    // shortage of resources.
    default:
        return ERROR_GEN_FAILURE;
    }
}
