// Test support of the DirectInput layer: input that goes through the same path as real
// input (an SDL event taken by the shared pump), SDL virtual joysticks, and a wait for the
// input thread to have read what was injected. No SDL types, so game tests can use it.
#pragma once

#include "platform/win32/Win32Types.h"

// Each pushes an SDL event and runs the shared pump, so acquired devices buffer it now.
void DInputTestKey(int iDik, bool bDown);           // a key by its DirectInput scan code
void DInputTestMouseButton(int iButton, bool bDown);  // 0 left, 1 right, 2 middle, 3 side
void DInputTestMouseMove(int iDx, int iDy);
void DInputTestMouseWheel(int iNotches);

// Virtual joysticks. Type: 0 game controller, 1 wheel, 2 flight stick, 3 other. Answers
// the SDL device index or -1. Axis values are SDL's (-32768..32767); each change is taken
// by the pump at once.
int DInputTestAttachJoystick(int iType, int iAxes, int iButtons, const char* pcName = nullptr);
bool DInputTestJoystickAxis(int iDeviceIndex, int iAxis, int iValue);
bool DInputTestJoystickButton(int iDeviceIndex, int iButton, bool bDown);
bool DInputTestDetachJoystick(int iDeviceIndex);
// Detaches every virtual joystick (between tests).
void DInputTestDetachAllJoysticks();

// Waits until every device that has an event notification has had its buffer emptied
// (its reader ran); false after the time-out.
bool DInputTestWaitForReaders(DWORD dwTimeoutMs);
// Joystick devices created from now on report force feedback even without a haptic device
// (their auto-centre and gain properties are then accepted and go nowhere).
void DInputTestPretendForceFeedback(bool bOn);
// The number of items buffered in all devices.
int DInputTestBufferedItems();
