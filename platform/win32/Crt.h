// The Windows C runtime's odds and ends that behave differently on Linux: its random
// generator, case-insensitive compares, the access test and path splitting/merging.
//
// Random numbers: all engine and game code calls CrtSrand/CrtRand in place of srand/rand.
// They reproduce the Windows runtime's generator (state = state * 214013 + 2531011,
// result = (state >> 16) & 0x7FFF, CRT_RAND_MAX 32767), shared by the whole process, so
// formulas written for RAND_MAX 32767 hold and a seed gives the same series everywhere.
// The C library's own rand (RAND_MAX 2^31 - 1) must not be used.
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstddef>
#include <string>

constexpr int CRT_RAND_MAX = 32767;

void CrtSrand(unsigned int uiSeed);
int CrtRand();

// Case-insensitive compares, lower-casing ASCII letters only (the C locale): negative, 0
// or positive, ordered by the lower-cased bytes taken as unsigned.
int _stricmp(const char* pcA, const char* pcB);
int _strnicmp(const char* pcA, const char* pcB, std::size_t uiCount);

// 0 when the path exists (mode 0), is writable (2), readable (4) or both (6); -1 and errno
// otherwise. The path goes through the file resolver.
int _access(const char* pcPath, int iMode);

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// A path split by the Windows rule: drive is "X:" when the second character is a colon;
// directory runs to the last '/' or '\\' (kept); extension from the last point after it
// (kept); file name is what lies between. Any length: the parts are strings.
struct KartSplitPath {
    std::string kDrive;
    std::string kDir;
    std::string kFname;
    std::string kExt;
};
KartSplitPath _splitpath(const char* pcPath);

// Joins the parts: the drive's letter and a colon, the directory with a separator added
// when it lacks one ('/', which Windows accepts too), the file name, and the extension
// with a point added when it lacks one. Null or empty parts are left out.
std::string _makepath(const char* pcDrive, const char* pcDir, const char* pcFname, const char* pcExt);
