// Key tables of the window layer (US layout).
#include "platform/win32/sdl/SdlKeyMap.h"

#include "platform/win32/Win32Window.h"

#include <SDL.h>

namespace {

struct KeyRow {
    int vk;
    int scan;
    bool extended;
};

// Virtual keys with their scan codes; letters and digits are handled by rule below.
const KeyRow kKeys[] = {
    {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false}, {VK_TAB, 0x0F, false}, {VK_RETURN, 0x1C, false},
    {VK_LCONTROL, 0x1D, false}, {VK_CONTROL, 0x1D, false}, {VK_LSHIFT, 0x2A, false}, {VK_SHIFT, 0x2A, false},
    {VK_RSHIFT, 0x36, false}, {VK_LMENU, 0x38, false}, {VK_MENU, 0x38, false}, {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false}, {VK_F1 + 1, 0x3C, false}, {VK_F1 + 2, 0x3D, false},
    {VK_F4, 0x3E, false}, {VK_F1 + 4, 0x3F, false}, {VK_F1 + 5, 0x40, false}, {VK_F1 + 6, 0x41, false},
    {VK_F1 + 7, 0x42, false}, {VK_F1 + 8, 0x43, false}, {VK_F10, 0x44, false}, {VK_F1 + 10, 0x57, false},
    {VK_F12, 0x58, false}, {VK_NUMPAD0 + 7, 0x47, false}, {VK_NUMPAD0 + 8, 0x48, false},
    {VK_NUMPAD0 + 9, 0x49, false}, {VK_SUBTRACT, 0x4A, false}, {VK_NUMPAD0 + 4, 0x4B, false},
    {VK_NUMPAD0 + 5, 0x4C, false}, {VK_NUMPAD0 + 6, 0x4D, false}, {VK_ADD, 0x4E, false},
    {VK_NUMPAD0 + 1, 0x4F, false}, {VK_NUMPAD0 + 2, 0x50, false}, {VK_NUMPAD0 + 3, 0x51, false},
    {VK_NUMPAD0, 0x52, false}, {VK_DECIMAL, 0x53, false}, {VK_MULTIPLY, 0x37, false},
    {VK_RCONTROL, 0x1D, true}, {VK_RMENU, 0x38, true}, {VK_DIVIDE, 0x35, true}, {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true}, {VK_PRIOR, 0x49, true}, {VK_LEFT, 0x4B, true}, {VK_RIGHT, 0x4D, true},
    {VK_END, 0x4F, true}, {VK_DOWN, 0x50, true}, {VK_NEXT, 0x51, true}, {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true}, {VK_PAUSE, 0x45, false},
    // Punctuation keys (OEM codes).
    {0xBA, 0x27, false}, {0xBB, 0x0D, false}, {0xBC, 0x33, false}, {0xBD, 0x0C, false},
    {0xBE, 0x34, false}, {0xBF, 0x35, false}, {0xC0, 0x29, false}, {0xDB, 0x1A, false},
    {0xDC, 0x2B, false}, {0xDD, 0x1B, false}, {0xDE, 0x28, false},
};

// Scan codes of the letter row keys A..Z and digit keys 0..9.
const int kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                             0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const int kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

struct PunctRow {
    int vk;
    char plain;
    char shifted;
};
const PunctRow kPunct[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
const char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

int VirtualKeyOfSdlScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: return VK_MENU;
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    default: return 0;
    }
}

KeyCode ScanCodeOfVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z')
        return KeyCode{kLetterScan[vk - 'A'], false};
    if (vk >= '0' && vk <= '9')
        return KeyCode{kDigitScan[vk - '0'], false};
    for (const KeyRow& row : kKeys) {
        if (row.vk == vk)
            return KeyCode{row.scan, row.extended};
    }
    return KeyCode{};
}

int CharacterOfVirtualKey(int vk, bool shift, bool capsLock, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return vk - 'A' + 1;
        return (shift != capsLock) ? vk : vk - 'A' + 'a';
    }
    if (control)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? kShiftedDigits[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return '\t';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: break;
    }
    for (const PunctRow& row : kPunct) {
        if (row.vk == vk)
            return shift ? row.shifted : row.plain;
    }
    return 0;
}
