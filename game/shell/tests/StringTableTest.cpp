// The numbered string table.
#include "game/shell/StringTable.h"
#include "game/shell/tests/ScriptTestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTableTest, LinesOfNumberAndText)
{
    ScratchFolder kFolder;
    std::string kPath = kFolder.Write("local.txt",
                                      "1,Caption\r\n"
                                      "5,first\n"
                                      "5,  second text \t \r\n"
                                      "no comma here\n"
                                      ",empty number\n"
                                      "-3,negative\n"
                                      "abc,not a number\n"
                                      "3,line one\\nline two\\\\n\n"
                                      "2000000000,far too far\n"
                                      "70000,beyond the cap\n"
                                      "7,a, with commas\n"
                                      "8,\n");
    StringTable kTable;
    ASSERT_TRUE(kTable.Load(kPath.c_str()));
    EXPECT_EQ(kTable.GetCount(), 9);
    EXPECT_STREQ(kTable.GetText(1), "Caption");
    EXPECT_STREQ(kTable.GetText(5), "  second text");
    EXPECT_STREQ(kTable.GetText(0), "");
    EXPECT_STREQ(kTable.GetText(4), "");
    EXPECT_STREQ(kTable.GetText(3), "line one\nline two\\\n");
    EXPECT_STREQ(kTable.GetText(7), "a, with commas");
    EXPECT_STREQ(kTable.GetText(8), "");
    // Numbers beyond the table, and negative ones, answer empty text.
    EXPECT_STREQ(kTable.GetText(9), "");
    EXPECT_STREQ(kTable.GetText(70000), "");
    EXPECT_STREQ(kTable.GetText(-1), "");
}

TEST(StringTableTest, ProcessTableAndMissingFile)
{
    ScratchFolder kFolder;
    StringTable& kTable = StringTable::GetInstance();
    ASSERT_TRUE(kTable.Load(kFolder.Write("local.txt", "2,two\n").c_str()));
    EXPECT_STREQ(GetLocalText(2), "two");
    EXPECT_EQ(GetLocalString(2), "two");
    EXPECT_EQ(GetLocalString(100), "");

    EXPECT_FALSE(kTable.Load(kFolder.Path("missing.txt").c_str()));
    EXPECT_EQ(kTable.GetCount(), 0);
    EXPECT_STREQ(GetLocalText(2), "");
}

} // namespace
