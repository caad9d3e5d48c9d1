// The Windows shell's ShellExecuteA: the verb "open" (or none) starts a program file.
// The program is started directly (posix_spawn): no command interpreter is involved, so no
// text given here can become a command, and the parameters reach the program as separate
// arguments.
#pragma once

#include "platform/win32/windows.h"

#include <string>
#include <vector>

// Results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#define SHELL_EXECUTE_SUCCESS 33

// Starts the file (resolved like every path: backslashes, letter case) with the
// parameters split at blanks (double quotes group words), in the folder given (the
// current one when null or empty). Does not wait for the program. Answers a value above
// 32 on success; SE_ERR_FNF when the file does not exist (no search along PATH),
// SE_ERR_PNF when the folder does not exist, SE_ERR_NOASSOC for another verb or a file
// that is not executable, SE_ERR_ACCESSDENIED when starting it failed. The window and the
// show command are not used.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);

// Splits a parameter text the way ShellExecuteA does: blanks separate words, double
// quotes group them (the quotes are removed).
std::vector<std::string> SplitShellParameters(const char* pcParameters);
