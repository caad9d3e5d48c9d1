// Key names and hot keys: the name of a keyboard scan code, and the scan code of a menu
// text's "&" hot key.
#pragma once

// Bit of a key code that marks an extended key; the low seven bits are then the scan code.
constexpr int KEY_CODE_EXTENDED = 0x80;

// The key's name (US layout, as the system names keys), in a static buffer of 256 bytes
// that the next call overwrites; empty when the key has no name.
const char* GetKeyNameFromScanCode(int iCode);

// When the text begins with "&": the keyboard scan code of the character after it (0 when
// that character has none); otherwise 0.
int GetHotKeyScanCode(const char* pcText);
