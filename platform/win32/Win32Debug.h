// Debug output and message boxes. Both go through replaceable hooks: by default debug
// text is written to standard error and a message box prints its caption and text there;
// tests install a sink or a presenter to capture them, and the SDL half installs a
// presenter that shows a real box when there is a display.
#pragma once

#include "platform/win32/Win32Types.h"

#include <functional>

// Sends the text unchanged (no line end added) to the installed sink.
void OutputDebugStringA(LPCSTR lpOutputString);

// A sink receives every debug text. An empty function restores the standard-error sink.
// Returns the sink that was installed before.
using KartDebugSink = std::function<void(const char* pcText)>;
KartDebugSink KartSetDebugOutputSink(KartDebugSink kSink);

// Message box types (buttons in the low 4 bits, icon, default button, modality).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONMASK 0x000000F0u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows a modal box and returns the id of the button chosen. The owner window is not
// used. A presenter that cannot ask anybody (standard error) answers the first button
// of the type: IDOK, IDABORT, IDYES or IDRETRY.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// A presenter shows one box and returns the button id. An empty function restores the
// standard-error presenter. Returns the presenter that was installed before.
using KartMessageBoxPresenter = std::function<int(const char* pcText, const char* pcCaption, UINT uType)>;
KartMessageBoxPresenter KartSetMessageBoxPresenter(KartMessageBoxPresenter kPresenter);

// The standard-error presenter: writes "caption: text" and a line end to standard error
// and answers the first button of the type.
int KartStderrMessageBox(const char* pcText, const char* pcCaption, UINT uType);

// The first button of a box type (IDOK for MB_OK and MB_OKCANCEL, and so on).
int KartFirstButtonOf(UINT uType);

// Installs the presenter that shows boxes through SDL2 where there is a display (starting
// SDL video for a box shown before any window) and writes them to standard error too.
// Defined in the SDL half (platform_win32_sdl), which calls it when it initialises SDL
// video; programs call it first thing so that start-up failures reach the display.
void KartInstallSdlMessageBoxPresenter();
