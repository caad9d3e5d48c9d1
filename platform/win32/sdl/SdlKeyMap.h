// Key tables of the window layer: SDL scancodes to virtual keys, virtual keys to the
// keyboard scan codes carried in key messages, and the characters TranslateMessage makes
// (US layout).
#pragma once

struct KeyCode {
    int scan = 0;          // set-1 scan code, 0 when the key has none
    bool extended = false; // the E0-prefixed keys (arrows, right Ctrl and Alt, keypad Enter...)
};

// The virtual key of an SDL scancode (SDL_Scancode value); 0 for keys the layer ignores.
int VirtualKeyOfSdlScancode(int scancode);

KeyCode ScanCodeOfVirtualKey(int vk);

// The character a key press makes with the given shift, caps-lock and control states;
// 0 when it makes none.
int CharacterOfVirtualKey(int vk, bool shift, bool capsLock, bool control);
