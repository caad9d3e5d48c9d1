// Key names and hot keys on a US keyboard layout.
#include "game/shell/KeyNames.h"

#include <cstring>

namespace {

// Names of the set-1 scan codes 0x00-0x58 without the extended prefix.
const char* const s_apcNames[0x59] = {
    "", "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace", "Tab",
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter", "Ctrl", "A", "S",
    "D", "F", "G", "H", "J", "K", "L", ";", "'", "`", "Shift", "\\", "Z", "X", "C", "V",
    "B", "N", "M", ",", ".", "/", "Right Shift", "Num *", "Alt", "Space", "Caps Lock", "F1",
    "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Pause", "Scroll Lock", "Num 7",
    "Num 8", "Num 9", "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3",
    "Num 0", "Num Del", "Sys Req", "", "\\", "F11", "F12"};

struct ExtendedName {
    int m_iScan;
    const char* m_pcName;
};

// Extended keys whose name differs from the key without the prefix.
const ExtendedName s_akExtended[] = {
    {0x1C, "Num Enter"}, {0x1D, "Right Ctrl"}, {0x35, "Num /"},      {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"}, {0x45, "Num Lock"},   {0x46, "Break"},      {0x47, "Home"},
    {0x48, "Up"},        {0x49, "Page Up"},    {0x4B, "Left"},       {0x4D, "Right"},
    {0x4F, "End"},       {0x50, "Down"},       {0x51, "Page Down"},  {0x52, "Insert"},
    {0x53, "Delete"},    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"}};

// Characters made with shift held, with the key that makes them.
struct ShiftedChar {
    char m_c;
    int m_iScan;
};
const ShiftedChar s_akShifted[] = {
    {'!', 0x02}, {'@', 0x03}, {'#', 0x04}, {'$', 0x05}, {'%', 0x06}, {'^', 0x07},
    {'&', 0x08}, {'*', 0x09}, {'(', 0x0A}, {')', 0x0B}, {'_', 0x0C}, {'+', 0x0D},
    {'{', 0x1A}, {'}', 0x1B}, {':', 0x27}, {'"', 0x28}, {'~', 0x29}, {'|', 0x2B},
    {'<', 0x33}, {'>', 0x34}, {'?', 0x35}};

} // namespace

const char* GetKeyNameFromScanCode(int iCode)
{
    static char s_acName[256];
    s_acName[0] = '\0';
    const char* pcName = "";
    if (iCode >= 0 && iCode <= 0xFF) {
        bool bExtended = (iCode & KEY_CODE_EXTENDED) != 0;
        int iScan = bExtended ? (iCode & 0x7F) : iCode;
        if (bExtended) {
            for (const ExtendedName& kEntry : s_akExtended)
                if (kEntry.m_iScan == iScan)
                    pcName = kEntry.m_pcName;
        }
        if (!*pcName && iScan < static_cast<int>(sizeof(s_apcNames) / sizeof(s_apcNames[0])))
            pcName = s_apcNames[iScan];
    }
    std::strncpy(s_acName, pcName, sizeof(s_acName) - 1);
    s_acName[sizeof(s_acName) - 1] = '\0';
    return s_acName;
}

// The scan code of the key that makes the character (low byte) with the shift state in
// the high word (1 shift); -1 when no key makes it.
static unsigned long ScanCodeOfCharacter(unsigned short usChar)
{
    if (usChar == 0 || usChar > 0x7F)
        return static_cast<unsigned long>(-1);
    char c = static_cast<char>(usChar);
    if (c == ' ')
        return 0x39;
    bool bShift = false;
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        bShift = true;
    }
    for (const ShiftedChar& kEntry : s_akShifted)
        if (kEntry.m_c == c)
            return (1ul << 16) | static_cast<unsigned long>(kEntry.m_iScan);
    // Keys whose name is the one character they make unshifted.
    for (int iScan = 1; iScan < static_cast<int>(sizeof(s_apcNames) / sizeof(s_apcNames[0]));
         ++iScan) {
        const char* pcName = s_apcNames[iScan];
        if (pcName[0] == c && pcName[1] == '\0' && iScan != 0x56)
            return (bShift ? (1ul << 16) : 0ul) | static_cast<unsigned long>(iScan);
    }
    return static_cast<unsigned long>(-1);
}

int GetHotKeyScanCode(const char* pcText)
{
    if (!pcText || pcText[0] != '&' || pcText[1] == '\0')
        return 0;
    unsigned long ulScan = ScanCodeOfCharacter(static_cast<unsigned char>(pcText[1]));
    if (ulScan == static_cast<unsigned long>(-1))
        return 0;
    return static_cast<int>(ulScan & 0xFF);
}
