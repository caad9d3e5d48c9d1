// The runtime's random generator, case-insensitive compares and path split/merge.
#include "platform/win32/Crt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

TEST(CrtRandom, FollowsTheRuntimeFormulaFromTheSeed)
{
    for (unsigned int uiSeed : {1u, 12345u, 0u, 0xFFFFFFFFu}) {
        CrtSrand(uiSeed);
        std::uint64_t ulState = uiSeed;
        for (int i = 0; i < 1000; ++i) {
            ulState = (ulState * 214013u + 2531011u) % 4294967296u;
            const int iExpected = static_cast<int>((ulState >> 16) & 0x7FFF);
            ASSERT_EQ(CrtRand(), iExpected) << "seed " << uiSeed << " draw " << i;
        }
    }
    // Well-known first values of the runtime.
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);
    EXPECT_EQ(CRT_RAND_MAX, 32767);
}

TEST(CrtRandom, ConcurrentDrawsNeverRepeatTheSeries)
{
    // Every draw advances the one shared state: two threads together get exactly the
    // values of the series, each once.
    CrtSrand(7);
    std::vector<int> kSeries;
    for (int i = 0; i < 20000; ++i)
        kSeries.push_back(CrtRand());
    CrtSrand(7);
    std::vector<int> kA;
    std::vector<int> kB;
    std::thread kThread([&] {
        for (int i = 0; i < 10000; ++i)
            kA.push_back(CrtRand());
    });
    for (int i = 0; i < 10000; ++i)
        kB.push_back(CrtRand());
    kThread.join();
    kA.insert(kA.end(), kB.begin(), kB.end());
    std::sort(kA.begin(), kA.end());
    std::sort(kSeries.begin(), kSeries.end());
    EXPECT_EQ(kA, kSeries);
}

TEST(CrtCompare, IgnoresAsciiCaseOnly)
{
    struct Case {
        const char* pcA;
        const char* pcB;
        std::size_t uiCount;
        int iSign;
    };
    const Case akCases[] = {
        {"Data\\Kart", "data\\KART", 100, 0},
        {"abc", "ABD", 100, -1},
        {"abd", "ABC", 100, 1},
        {"ab", "abc", 100, -1},
        {"file://x", "FILE://y", 7, 0},
        {"file://x", "FILE://y", 8, -1},
        {"", "", 100, 0},
        {"_", "A", 100, -1},      // compared lower-cased: '_' (95) before 'a' (97)
        {"\xE9", "\xC9", 100, 1}, // bytes above 127 are not letters: compared as they are
        {"x", "y", 0, 0},
    };
    for (const Case& kCase : akCases) {
        const int iResult = _strnicmp(kCase.pcA, kCase.pcB, kCase.uiCount);
        const int iSign = (iResult > 0) - (iResult < 0);
        EXPECT_EQ(iSign, kCase.iSign) << kCase.pcA << " / " << kCase.pcB << " / " << kCase.uiCount;
        if (kCase.uiCount == 100) {
            const int iWhole = _stricmp(kCase.pcA, kCase.pcB);
            EXPECT_EQ((iWhole > 0) - (iWhole < 0), kCase.iSign) << kCase.pcA << " / " << kCase.pcB;
        }
    }
}

TEST(CrtPath, SplitAndMergeByTheWindowsRule)
{
    struct Case {
        const char* pcPath;
        const char* pcDrive;
        const char* pcDir;
        const char* pcFname;
        const char* pcExt;
    };
    const Case akCases[] = {
        {"C:\\Games\\Kart\\data\\title.nif", "C:", "\\Games\\Kart\\data\\", "title", ".nif"},
        {"data/menus/anim.01.nif", "", "data/menus/", "anim.01", ".nif"},
        {"mixed\\dir/file", "", "mixed\\dir/", "file", ""},
        {"d:name.ext", "d:", "", "name", ".ext"},
        {"folder.v2/noext", "", "folder.v2/", "noext", ""},
        {".hidden", "", "", "", ".hidden"},
        {"trailing.", "", "", "trailing", "."},
        {"", "", "", "", ""},
        {"/", "", "/", "", ""},
    };
    for (const Case& kCase : akCases) {
        const KartSplitPath kParts = _splitpath(kCase.pcPath);
        EXPECT_EQ(kParts.kDrive, kCase.pcDrive) << kCase.pcPath;
        EXPECT_EQ(kParts.kDir, kCase.pcDir) << kCase.pcPath;
        EXPECT_EQ(kParts.kFname, kCase.pcFname) << kCase.pcPath;
        EXPECT_EQ(kParts.kExt, kCase.pcExt) << kCase.pcPath;
        // Merging the parts gives the path back.
        EXPECT_EQ(_makepath(kParts.kDrive.c_str(), kParts.kDir.c_str(), kParts.kFname.c_str(), kParts.kExt.c_str()),
                  kCase.pcPath);
    }

    // Merge adds what is missing: the colon, a separator after the folder, the point.
    EXPECT_EQ(_makepath("C", "Save", "best", "sav"), "C:Save/best.sav");
    EXPECT_EQ(_makepath(nullptr, nullptr, "name", nullptr), "name");
    EXPECT_EQ(_makepath("", "dir\\", "", ".ext"), "dir\\.ext");

    // Components far beyond the old fixed buffers split and merge whole.
    const std::string kLongDir = std::string(5000, 'd') + "\\" + std::string(3000, 'e') + "/";
    const std::string kLongName = std::string(4000, 'n');
    const std::string kLongExt = "." + std::string(2000, 'x');
    const std::string kLong = "Q:" + kLongDir + kLongName + kLongExt;
    const KartSplitPath kParts = _splitpath(kLong.c_str());
    EXPECT_EQ(kParts.kDrive, "Q:");
    EXPECT_EQ(kParts.kDir, kLongDir);
    EXPECT_EQ(kParts.kFname, kLongName);
    EXPECT_EQ(kParts.kExt, kLongExt);
    EXPECT_EQ(_makepath(kParts.kDrive.c_str(), kParts.kDir.c_str(), kParts.kFname.c_str(), kParts.kExt.c_str()), kLong);
}
