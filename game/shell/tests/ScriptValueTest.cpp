// Value syntax of script properties: numbers, texts, vectors, lists and variable names.
#include "game/shell/Anything.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/tests/ScriptTestFiles.h"

#include <gtest/gtest.h>

namespace {

// An object with one property of every value type; the float list starts with two
// elements so that appending shows.
class Probe : public Anything {
public:
    Probe()
    {
        m_kFloats.Add(10.0f);
        m_kFloats.Add(20.0f);
        AddProperty("f", ScriptBinding::BindFloat(&m_f));
        AddProperty("i", ScriptBinding::BindInt(&m_i));
        AddProperty("b", ScriptBinding::BindBool(&m_b));
        AddProperty("s", ScriptBinding::BindString(&m_s));
        AddProperty("v2", ScriptBinding::BindVec2(&m_v2));
        AddProperty("v3", ScriptBinding::BindVec3(&m_v3));
        AddProperty("v4", ScriptBinding::BindVec4(&m_v4));
        AddProperty("fl", ScriptBinding::BindFloatList(&m_kFloats));
        AddProperty("il", ScriptBinding::BindIntList(&m_kInts));
        AddProperty("bl", ScriptBinding::BindBoolList(&m_kBools));
        AddProperty("sl", ScriptBinding::BindStringList(&m_kStrings));
        AddProperty("v2l", ScriptBinding::BindVec2List(&m_kVec2s));
        AddProperty("v3l", ScriptBinding::BindVec3List(&m_kVec3s));
        AddProperty("v4l", ScriptBinding::BindVec4List(&m_kVec4s));
    }

    float m_f = 0.25f;
    int m_i = 3;
    bool m_b = true;
    std::string m_s = "old";
    ScriptVec2 m_v2;
    ScriptVec3 m_v3;
    ScriptVec4 m_v4;
    ScriptArray<float> m_kFloats;
    ScriptArray<int> m_kInts;
    ScriptArray<bool> m_kBools;
    ScriptArray<std::string> m_kStrings;
    ScriptArray<ScriptVec2> m_kVec2s;
    ScriptArray<ScriptVec3> m_kVec3s;
    ScriptArray<ScriptVec4> m_kVec4s;
};

// What the property writes into a script file.
std::string Written(const ScriptProperty& kProperty, const ScratchFolder& kFolder)
{
    TextFileWriter kWriter;
    EXPECT_EQ(kWriter.Open(kFolder.Path("out.txt").c_str(), false), 0);
    kProperty.WriteLine(kWriter);
    kWriter.Close();
    return kFolder.Read("out.txt");
}

class ScriptValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_kVariables.Add("Var.F", ScriptBinding::BindFloat(&m_fVar));
        m_kVariables.Add("Var.I", ScriptBinding::BindInt(&m_iVar));
        m_kVariables.Add("Var.S", ScriptBinding::BindString(&m_sVar));
    }

    float m_fVar = 2.5f;
    int m_iVar = 7;
    std::string m_sVar = "from variable";
    ManagerRegistrations m_kVariables;
    ScratchFolder m_kFolder;
};

TEST_F(ScriptValueTest, ParsesEachTypeAsWrittenAndLeavesTargetOnFailure)
{
    struct Case {
        const char* m_pcKeyword;
        const char* m_pcValue;
        bool m_bOk;
        const char* m_pcWritten; // the property's line after parsing
    };
    const Case akCases[] = {
        // ints: a leading digit or sign is a literal (atoi prefix), anything else a name
        {"i", "640", true, "i 640\n"},
        {"i", "640.7", true, "i 640\n"},
        {"i", "+12", true, "i 12\n"},
        {"i", "-1", true, "i -1\n"},
        {"i", "99999999999", true, "i 2147483647\n"},
        {"i", ".5", false, "i 3\n"},
        {"i", "Var.I", true, "i 7\n"},
        {"i", "Var.F", false, "i 3\n"},
        {"i", "Nothing", false, "i 3\n"},
        // floats
        {"f", "1.5", true, "f 1.500000\n"},
        {"f", "-2", true, "f -2.000000\n"},
        {"f", ".5", true, "f 0.500000\n"},
        {"f", "1.5abc", true, "f 1.500000\n"},
        {"f", "1e3", true, "f 1000.000000\n"},
        {"f", "1e300", true, "f inf\n"},
        {"f", "Var.F", true, "f 2.500000\n"},
        {"f", "Var.I", false, "f 0.250000\n"},
        {"f", "abc", false, "f 0.250000\n"},
        // bools: atoi, never fail, no variables
        {"b", "0", true, "b 0\n"},
        {"b", "5", true, "b 1\n"},
        {"b", "true", true, "b 0\n"},
        // strings: quoted text (no escapes), else a string variable
        {"s", "\"two  words\"", true, "s \"two  words\"\n"},
        {"s", "\"in\"ner\"", true, "s \"in\"ner\"\n"},
        {"s", "\"\"", true, "s \"\"\n"},
        {"s", "\"open", false, "s \"old\"\n"},
        {"s", "\"", false, "s \"old\"\n"},
        {"s", "Var.S", true, "s \"from variable\"\n"},
        {"s", "Var.I", false, "s \"old\"\n"},
        // vectors: no trimming inside, the component count must be met
        {"v3", "<1,2,3>", true, "v3 <1.000000,2.000000,3.000000>\n"},
        {"v3", "<Var.F,-1,.5>", true, "v3 <2.500000,-1.000000,0.500000>\n"},
        {"v3", "<1,2>", false, "v3 <0.000000,0.000000,0.000000>\n"},
        {"v3", "<1, 2,3>", false, "v3 <0.000000,0.000000,0.000000>\n"},
        {"v3", "1,2,3>", false, "v3 <0.000000,0.000000,0.000000>\n"},
        {"v3", "<1,2,3", false, "v3 <0.000000,0.000000,0.000000>\n"},
        {"v3", "<1,2>,3", false, "v3 <0.000000,0.000000,0.000000>\n"},
        {"v2", "<4,5>", true, "v2 <4.000000,5.000000>\n"},
        {"v4", "<1,2,3,4>", true, "v4 <1.000000,2.000000,3.000000,4.000000>\n"},
        // lists append to what they hold; a bad element keeps those before it
        {"fl", "(1,2,3)", true, "fl (10.000000,20.000000,1.000000,2.000000,3.000000)\n"},
        {"fl", "()", true, "fl (10.000000,20.000000)\n"},
        {"fl", "(1,x,3)", false, "fl (10.000000,20.000000,1.000000)\n"},
        {"fl", "(1,)", false, "fl (10.000000,20.000000,1.000000)\n"},
        {"fl", "1,2", false, "fl (10.000000,20.000000)\n"},
        {"fl", ")1,2(", false, "fl (10.000000,20.000000)\n"},
        {"il", "(1,Var.I,-3)", true, "il (1,7,-3)\n"},
        {"bl", "(1, 0,7,yes)", true, "bl (1,0,1,0)\n"},
        {"sl", "(\"a\", \"b c\" ,Var.S)", true, "sl (\"a\",\"b c\",\"from variable\")\n"},
        {"sl", "(\"a,b\")", false, "sl ()\n"},
        {"v3l", "(<1,2,3>,<4,5,6>)", true,
         "v3l (<1.000000,2.000000,3.000000>,<4.000000,5.000000,6.000000>)\n"},
        {"v3l", "(<1,2,3>,<4,5>)", false, "v3l (<1.000000,2.000000,3.000000>)\n"},
        {"v2l", "(<1,2>)", true, "v2l (<1.000000,2.000000>)\n"},
        {"v4l", "()", true, "v4l ()\n"},
    };
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(std::string(kCase.m_pcKeyword) + " " + kCase.m_pcValue);
        Probe kProbe;
        EXPECT_EQ(kProbe.SetProperty(kCase.m_pcKeyword, kCase.m_pcValue), kCase.m_bOk);
        EXPECT_EQ(Written(*kProbe.FindProperty(kCase.m_pcKeyword), m_kFolder), kCase.m_pcWritten);
    }
}

TEST_F(ScriptValueTest, LongListsSplitIntoLinesOfAHundredAndReadBackWhole)
{
    Probe kSource;
    kSource.m_kFloats.Clear();
    for (int i = 0; i < 250; ++i)
        kSource.m_kFloats.Add(static_cast<float>(i));
    kSource.ClearProperties();
    kSource.AddProperty("fl", ScriptBinding::BindFloatList(&kSource.m_kFloats));
    std::string kPath = m_kFolder.Path("list.txt");
    ASSERT_EQ(kSource.SaveFile(kPath.c_str()), 0);

    std::istringstream kLines(m_kFolder.Read("list.txt"));
    std::string kLine;
    std::vector<int> kCounts;
    while (std::getline(kLines, kLine)) {
        ASSERT_EQ(kLine.rfind("fl (", 0), 0u) << kLine;
        kCounts.push_back(static_cast<int>(std::count(kLine.begin(), kLine.end(), ',')) + 1);
    }
    EXPECT_EQ(kCounts, (std::vector<int>{100, 100, 50}));

    Probe kTarget;
    kTarget.m_kFloats.Clear();
    ASSERT_EQ(kTarget.LoadFile(kPath.c_str(), false), 0);
    ASSERT_EQ(kTarget.m_kFloats.GetCount(), 250);
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(kTarget.m_kFloats[i], static_cast<float>(i));
}

TEST_F(ScriptValueTest, SameKeywordTwiceSetsOnlyTheFirst)
{
    Probe kProbe;
    int iSecond = 0;
    kProbe.AddProperty("i", ScriptBinding::BindInt(&iSecond));
    EXPECT_TRUE(kProbe.SetProperty("i", "9"));
    EXPECT_EQ(kProbe.m_i, 9);
    EXPECT_EQ(iSecond, 0);
    EXPECT_FALSE(kProbe.SetProperty("undeclared", "1"));
}

TEST_F(ScriptValueTest, CopyTakesSameKeywordAndTypeOnly)
{
    Probe kFrom;
    kFrom.m_i = 42;
    kFrom.m_s = "copied";
    kFrom.m_v3 = ScriptVec3{{1, 2, 3}};
    kFrom.m_kInts.Add(5);
    // Same keyword "f" bound to an int on the other side: left alone.
    class Other : public Anything {
    public:
        Other() { AddProperty("f", ScriptBinding::BindInt(&m_iF)); }
        int m_iF = 77;
    } kOther;

    Probe kTo;
    kTo.CopyPropertiesFrom(kFrom);
    EXPECT_EQ(kTo.m_i, 42);
    EXPECT_EQ(kTo.m_s, "copied");
    EXPECT_EQ(kTo.m_v3, (ScriptVec3{{1, 2, 3}}));
    ASSERT_EQ(kTo.m_kInts.GetCount(), 1);
    EXPECT_EQ(kTo.m_kInts[0], 5);

    kTo.m_f = 0.5f;
    kTo.CopyPropertiesFrom(kOther);
    EXPECT_EQ(kTo.m_f, 0.5f);
}

} // namespace
