// Loading and saving script files: block structure, strict and lenient loading, variable
// references and result codes.
#include "game/shell/Anything.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/tests/ScriptTestFiles.h"

#include <gtest/gtest.h>

namespace {

class Record : public Anything {
public:
    Record()
    {
        AddProperty("i", ScriptBinding::BindInt(&m_i));
        AddProperty("j", ScriptBinding::BindInt(&m_j));
        AddProperty("s", ScriptBinding::BindString(&m_s));
    }
    int m_i = -100;
    int m_j = -100;
    std::string m_s = "unset";
};

TEST(ScriptFileTest, StrictAndLenientLoadingOfLines)
{
    ScratchFolder kFolder;
    int iVar = 7;
    float fVar = 1.5f;
    std::string sLoop = "%[Loop.A]";
    std::string sLoopB = "x%[Loop.B]";
    ManagerRegistrations kVariables;
    kVariables.Add("Var.I", ScriptBinding::BindInt(&iVar));
    kVariables.Add("Var.F", ScriptBinding::BindFloat(&fVar));
    kVariables.Add("Loop.A", ScriptBinding::BindString(&sLoop));
    kVariables.Add("Loop.B", ScriptBinding::BindString(&sLoopB));

    struct Case {
        const char* m_pcName;
        const char* m_pcText;
        int m_iStrict, m_iStrictI, m_iStrictJ;
        int m_iLenient, m_iLenientI, m_iLenientJ;
    };
    const Case akCases[] = {
        {"empty file", "", 0, -100, -100, 0, -100, -100},
        {"blank lines and comments", "\n  \t\n; i 5\n", 0, -100, -100, 0, -100, -100},
        {"windows line ends", "i 4\r\nj 5\r\n", 0, 4, 5, 0, 4, 5},
        {"indented with tabs", "\t  i\t 6  \t\nj 1", 0, 6, 1, 0, 6, 1},
        {"brace ends the block", "i 1\n} j 2\nj 3\n", 0, 1, -100, 0, 1, -100},
        {"opening brace line skipped", "{ i 9\ni 3\n", 0, 3, -100, 0, 3, -100},
        {"keyword without value", "i 1\nj\ni 2\n", -2, 1, -100, 0, 2, -100},
        {"undeclared keyword", "i 1\nk 2\nj 3\n", -2, 1, -100, 0, 1, 3},
        {"bad value", "i 1\ni .5\nj 3\n", -2, 1, -100, 0, 1, 3},
        {"int variable", "i %[Var.I]\nj 1%[Var.I]\n", 0, 7, 17, 0, 7, 17},
        {"float variable as text", "i %[Var.F]\n", 0, 1, -100, 0, 1, -100},
        {"missing variable", "i %[None]\nj 2\n", -2, -100, -100, 0, -100, 2},
        {"missing variable in a text", "j 5%[None]\n", -2, -100, -100, 0, -100, 5},
        {"unclosed reference", "i %[Var.I\nj 2\n", -2, -100, -100, 0, -100, 2},
        {"variable referring to itself", "i %[Loop.A]\nj 2\n", -2, -100, -100, 0, -100, 2},
        {"growing self reference", "i %[Loop.B]\nj 2\n", -2, -100, -100, 0, -100, 2},
    };
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(kCase.m_pcName);
        std::string kPath = kFolder.Write("case.txt", kCase.m_pcText);
        Record kStrict;
        EXPECT_EQ(kStrict.LoadFile(kPath.c_str(), false), kCase.m_iStrict);
        EXPECT_EQ(kStrict.m_i, kCase.m_iStrictI);
        EXPECT_EQ(kStrict.m_j, kCase.m_iStrictJ);
        Record kLenient;
        EXPECT_EQ(kLenient.LoadFile(kPath.c_str(), true), kCase.m_iLenient);
        EXPECT_EQ(kLenient.m_i, kCase.m_iLenientI);
        EXPECT_EQ(kLenient.m_j, kCase.m_iLenientJ);
    }
}

TEST(ScriptFileTest, MissingFileAndPathSpelling)
{
    ScratchFolder kFolder;
    Record kRecord;
    EXPECT_EQ(kRecord.LoadFile(kFolder.Path("absent.txt").c_str(), false), -1);
    EXPECT_EQ(kRecord.LoadFile(kFolder.Path("absent.txt").c_str(), true), -1);
    EXPECT_EQ(kRecord.SaveFile(kFolder.Path("no/such/folder/x.txt").c_str()), -1);

    // A path written with backslashes and another letter case finds the file.
    kFolder.Write("Data/Scripts/Rec.TXT", "i 12\n");
    std::string kPath = kFolder.Path("data\\scripts\\rec.txt");
    EXPECT_EQ(kRecord.LoadFile(kPath.c_str(), false), 0);
    EXPECT_EQ(kRecord.m_i, 12);
}

TEST(ScriptFileTest, VeryLongLineIsOneLine)
{
    ScratchFolder kFolder;
    Record kRecord;
    // Longer than any fixed line buffer: the tail must not be read as a line of its own.
    std::string kText = "s \"" + std::string(10000, 'a') + " j 5\"\n";
    std::string kPath = kFolder.Write("long.txt", kText);
    EXPECT_EQ(kRecord.LoadFile(kPath.c_str(), false), 0);
    EXPECT_EQ(kRecord.m_s.size(), 10004u);
    EXPECT_EQ(kRecord.m_j, -100);

    // Beyond the longest line kept, the line is bad: strict loading stops there, lenient
    // loading skips it whole and goes on with the next line.
    std::string kHuge = "s \"" + std::string(TextFileReader::MAX_LINE_LENGTH, 'b') + "\"\nj 5\n";
    kPath = kFolder.Write("huge.txt", kHuge);
    Record kStrict;
    EXPECT_EQ(kStrict.LoadFile(kPath.c_str(), false), -2);
    EXPECT_EQ(kStrict.m_s, "unset");
    Record kLenient;
    EXPECT_EQ(kLenient.LoadFile(kPath.c_str(), true), 0);
    EXPECT_EQ(kLenient.m_s, "unset");
    EXPECT_EQ(kLenient.m_j, 5);
}

TEST(ScriptFileTest, ReaderFoldsWindowsLineEnds)
{
    ScratchFolder kFolder;
    std::string kPath = kFolder.Write("lines.txt", "ab\r\ncd\r\n\r\nlast\r");
    TextFileReader kReader;
    ASSERT_EQ(kReader.Open(kPath.c_str()), 0);
    char acBuffer[3];
    EXPECT_EQ(kReader.ReadLine(acBuffer, sizeof(acBuffer)), 0);
    EXPECT_STREQ(acBuffer, "ab");
    EXPECT_EQ(kReader.ReadLine(acBuffer, sizeof(acBuffer)), 0);
    EXPECT_STREQ(acBuffer, "\n");
    std::string kLine;
    EXPECT_EQ(kReader.ReadLine(kLine), 0);
    EXPECT_EQ(kLine, "cd");
    EXPECT_EQ(kReader.ReadLine(kLine), 0);
    EXPECT_EQ(kLine, "");
    EXPECT_EQ(kReader.ReadLine(kLine), 0);
    EXPECT_EQ(kLine, "last\r");
    EXPECT_TRUE(kReader.AtEnd());
    EXPECT_EQ(kReader.ReadLine(kLine), -1);
    EXPECT_EQ(kReader.GetLineNumber(), 5);
}

TEST(ScriptFileTest, ArbitraryTextNeverReadsOutOfBounds)
{
    // Lines made of the format's own delimiters in random order: loading must end, and
    // under the address sanitizer must never touch memory outside the text.
    class Everything : public Anything {
    public:
        Everything()
        {
            AddProperty("f", ScriptBinding::BindFloat(&m_f));
            AddProperty("s", ScriptBinding::BindString(&m_s));
            AddProperty("v", ScriptBinding::BindVec4(m_av));
            AddProperty("l", ScriptBinding::BindVec3List(&m_kVectors));
            AddProperty("t", ScriptBinding::BindStringList(&m_kTexts));
            AddProperty("n", ScriptBinding::BindIntList(&m_kInts));
        }
        float m_f = 0;
        std::string m_s;
        float m_av[4] = {};
        ScriptArray<ScriptVec3> m_kVectors;
        ScriptArray<std::string> m_kTexts;
        ScriptArray<int> m_kInts;
    };
    ScratchFolder kFolder;
    const std::string kKeywords[] = {"f", "s", "v", "l", "t", "n"};
    const char acDelimiters[] = "<>(),\"%[]{}; \t1.-+x";
    unsigned int uiState = 12345;
    auto Next = [&uiState]() {
        uiState = uiState * 1103515245u + 12345u;
        return (uiState >> 16) & 0x7FFF;
    };
    std::string kText;
    for (int iLine = 0; iLine < 400; ++iLine) {
        kText += kKeywords[Next() % 6] + " ";
        int iLength = static_cast<int>(Next() % 24);
        for (int i = 0; i < iLength; ++i)
            kText += acDelimiters[Next() % (sizeof(acDelimiters) - 1)];
        kText += '\n';
    }
    std::string kPath = kFolder.Write("noise.txt", kText);
    Everything kStrict;
    kStrict.LoadFile(kPath.c_str(), false);
    Everything kLenient;
    EXPECT_EQ(kLenient.LoadFile(kPath.c_str(), true), 0);
}

} // namespace
