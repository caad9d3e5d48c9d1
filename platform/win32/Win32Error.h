// The calling thread's last-error code (GetLastError/SetLastError) and the error numbers
// the layer reports.
#pragma once

#include "platform/win32/Win32Types.h"

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_WRITE_PROTECT 19u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_NAME 123u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_NOT_OWNER 288u
#define ERROR_GEN_FAILURE 31u

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// The error number that stands for a POSIX errno value (EEXIST gives ERROR_FILE_EXISTS,
// ENOENT ERROR_FILE_NOT_FOUND, ...); ERROR_GEN_FAILURE for anything without a match.
DWORD KartErrorFromErrno(int iErrno);
