// Files and folders. Every path goes through one resolver: backslashes become slashes, a
// drive letter ("C:") is dropped, and each component that does not exist with its exact
// name is matched against the folder's entries without regard to letter case. A file or
// folder the program creates keeps the name as given (in its resolved parent folder)
// unless an entry of that name in another case exists already, which is then used.
#pragma once

#include "platform/win32/Win32Handle.h"
#include "platform/win32/Win32Types.h"

#include <cstdio>
#include <string>

// The path of an existing entry. When some component has no match, the path is returned
// normalised (slashes, no drive) with the unmatched rest as given: it does not exist.
std::string KartResolvePath(const char* pcPath);
// The path to create an entry at: the existing entry when there is one (any case),
// otherwise the resolved parent folder plus the last component as given.
std::string KartResolvePathForCreate(const char* pcPath);

// fopen through the resolver. Modes "r" and "r+" open existing files; "w" and "a" create.
// A text-mode read ("rt") turns CR LF into LF as the Windows runtime does, so text readers
// never see the carriage returns of files written on Windows; such a stream is read-only
// and seeks within the translated text. Writes are never translated.
std::FILE* KartFopen(const char* pcPath, const char* pcMode);

#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for a file (with
// FILE_ATTRIBUTE_READONLY when it cannot be written); INVALID_FILE_ATTRIBUTES and the
// error (ERROR_FILE_NOT_FOUND...) when there is no such entry.
DWORD GetFileAttributesA(LPCSTR lpFileName);

// ERROR_ALREADY_EXISTS when the folder (or a file) of that name exists in any case;
// ERROR_PATH_NOT_FOUND when the parent folder is missing.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
BOOL DeleteFileA(LPCSTR lpFileName);

// The running program's full path (/proc/self/exe). The module handle is ignored. When
// the buffer is too small the path is cut to nSize - 1 characters, nSize is returned and
// the error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// The current folder's length, or when the buffer is too small the size it needs
// (terminating zero included), the buffer left alone.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);

// Directory search. The pattern's folder part is resolved; its last component may hold
// '*' and '?' and is matched without regard to case ("*.*" matches every name). Entries
// come sorted by name without regard to case, "." and ".." included where they match, as
// a Windows search lists them. Names too long for cFileName are skipped.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, or
// ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// True when the name matches the pattern ('*', '?'; letter case ignored; "*.*" matches
// every name).
bool KartWildcardMatch(const char* pcPattern, const char* pcName);
