// The championship files' token reader: bounded tokens and whole-token numbers.
#include "game/career/DataTokenReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A temporary file holding the text, read from its start.
std::FILE* FileWith(const std::string& kText)
{
    std::FILE* pkFile = std::tmpfile();
    std::fwrite(kText.data(), 1, kText.size(), pkFile);
    std::rewind(pkFile);
    return pkFile;
}

} // namespace

TEST(DataTokenReaderTest, ANumberIsTheWholeToken)
{
    struct Case {
        const char* pcToken;
        bool bInt;
        int iInt;
        bool bFloat;
        float fFloat;
    };
    const Case aCases[] = {
        {"35", true, 35, true, 35.0f},
        {"+12", true, 12, true, 12.0f},
        {"-7", true, -7, true, -7.0f},
        {"35.8", false, 0, true, 35.8f},
        {"1e3", false, 0, true, 1000.0f},
        {"35.8x", false, 0, false, 0.0f},
        {"12abc", false, 0, false, 0.0f},
        {"+-7", false, 0, false, 0.0f},
        {"+", false, 0, false, 0.0f},
        {"x35", false, 0, false, 0.0f},
        {"99999999999", false, 0, true, 99999999999.0f},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcToken);
        int iValue = -1;
        EXPECT_EQ(ParseIntToken(c.pcToken, iValue), c.bInt);
        EXPECT_EQ(iValue, c.bInt ? c.iInt : -1);
        float fValue = -1.0f;
        EXPECT_EQ(ParseFloatToken(c.pcToken, fValue), c.bFloat);
        EXPECT_EQ(fValue, c.bFloat ? c.fFloat : -1.0f);
    }
    // A NUL byte is not the end of the token.
    float fValue = -1.0f;
    EXPECT_FALSE(ParseFloatToken(std::string("35.8\0", 5), fValue));
}

TEST(DataTokenReaderTest, ADamagedNumberIsTakenAndTheNextTokenFollows)
{
    std::FILE* pkFile = FileWith("35.8x 7\t\n 2.5 " + std::string(300, 'y') + " end");
    DataTokenReader kReader(pkFile);
    float fValue = -1.0f;
    EXPECT_FALSE(kReader.NextFloat(fValue));
    EXPECT_EQ(fValue, -1.0f);
    int iValue = 0;
    EXPECT_TRUE(kReader.NextInt(iValue));
    EXPECT_EQ(iValue, 7);
    EXPECT_TRUE(kReader.NextFloat(fValue));
    EXPECT_EQ(fValue, 2.5f);
    std::string kToken;
    EXPECT_TRUE(kReader.Next(kToken));
    EXPECT_EQ(kToken, std::string(DataTokenReader::MAX_TOKEN_LENGTH, 'y'));
    EXPECT_TRUE(kReader.Next(kToken));
    EXPECT_EQ(kToken, "end");
    EXPECT_FALSE(kReader.Next(kToken));
    std::fclose(pkFile);
}
