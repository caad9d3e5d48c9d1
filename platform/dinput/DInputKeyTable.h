// Keyboard scan codes as DirectInput numbers them (set-1 scan codes, 0x80 added for the
// E0-prefixed keys: keypad Enter 156, right Ctrl 157, arrows 200-208...), from SDL's
// physical key codes. Profiles store key bindings by these numbers.
#pragma once

// The DirectInput scan code of an SDL_Scancode value; 0 for keys that have none.
int DikOfSdlScancode(int iSdlScancode);
