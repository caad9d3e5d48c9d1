// The start-up checks of the game program: one copy at a time (two named mutexes held for
// the process's life) and a save folder that can be written to.
#pragma once

#include "platform/win32/Win32Types.h"

// String-table numbers of the start-up messages.
constexpr int STRING_ALREADY_RUNNING = 901;
constexpr int STRING_SAVE_FOLDER_NOT_CREATED = 904;
constexpr int STRING_SAVE_FOLDER_NOT_WRITABLE = 905;

// The mutexes a running copy holds: the first keeps a second copy out; the second is
// shared with the starter (created, or opened when it already exists).
struct SingleInstanceLocks {
    HANDLE hFirst = nullptr;
    HANDLE hSecond = nullptr;
};

// The environment variable whose text, when set, is added to both mutex names: copies with
// different tags do not keep each other out (each test program sets its own).
constexpr const char* INSTANCE_TAG_VARIABLE = "KART_INSTANCE_TAG";

// Takes both mutexes. When another copy holds the first one, shows string 901 with the
// error icon and answers false (the program then ends with code 0). The locks are
// released by ReleaseSingleInstance, or by the system when the process ends, however
// it ends.
bool AcquireSingleInstance(SingleInstanceLocks& kLocks);
// Releases and closes the second mutex, then the first.
void ReleaseSingleInstance(SingleInstanceLocks& kLocks);

// Creates the folder "Save" (an existing one is fine) and checks that a file can be
// written in it. Answers 0, or the string number shown (904, 905, with the error icon)
// when it cannot; the program then ends with code 1.
int CheckSaveFolder();
