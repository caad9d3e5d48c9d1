// Key names and hot keys.
#include "game/shell/KeyNames.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyNamesTest, NamesOfScanCodes)
{
    struct Case {
        int m_iCode;
        const char* m_pcName;
    };
    const Case akCases[] = {
        {0x1C, "Enter"}, {0x9C, "Num Enter"}, {0x1D, "Ctrl"},   {0x9D, "Right Ctrl"},
        {0x10, "Q"},     {0x39, "Space"},     {0x48, "Num 8"},  {0xC8, "Up"},
        {0x58, "F12"},   {0x00, ""},          {0x7F, ""},       {0x12345, ""},
    };
    for (const Case& kCase : akCases)
        EXPECT_STREQ(GetKeyNameFromScanCode(kCase.m_iCode), kCase.m_pcName) << kCase.m_iCode;
}

TEST(KeyNamesTest, HotKeyOnlyForLeadingAmpersand)
{
    EXPECT_EQ(GetHotKeyScanCode("&Yes"), 0x15);
    EXPECT_EQ(GetHotKeyScanCode("&no"), 0x31);
    EXPECT_EQ(GetHotKeyScanCode("&1"), 0x02);
    EXPECT_EQ(GetHotKeyScanCode("Ye&s"), 0);
    EXPECT_EQ(GetHotKeyScanCode("&"), 0);
    EXPECT_EQ(GetHotKeyScanCode(""), 0);
    EXPECT_EQ(GetHotKeyScanCode(nullptr), 0);
}

} // namespace
