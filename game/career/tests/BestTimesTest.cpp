// The best times: "save/best.sav" byte for byte, damaged and short files, the rules for
// replacing a time, interrupted and failed writes; the time texts and the list rows.
#include "game/career/CBestTimes.h"
#include "game/career/SaveArchive.h"
#include "game/career/tests/CareerTestSupport.h"
#include "platform/win32/Win32Debug.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <sys/wait.h>

using namespace career_test;

namespace {

class BestTimesTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        LoadStrings("7,Nobody\n");
        SetArchiveDiskSync(false);
    }
    void TearDown() override
    {
        SetArchiveDiskSync(true);
        CareerTest::TearDown();
    }
    static float FloatAt(const std::vector<unsigned char>& kBytes, std::size_t uiOffset)
    {
        std::uint32_t uiBits = 0;
        for (int b = 0; b < 4; ++b)
            uiBits |= std::uint32_t{kBytes[uiOffset + b]} << (8 * b);
        return std::bit_cast<float>(uiBits);
    }
    static std::string TextAt(const std::vector<unsigned char>& kBytes, std::size_t uiOffset)
    {
        return std::string(reinterpret_cast<const char*>(kBytes.data() + uiOffset));
    }
};

TEST_F(BestTimesTest, FileHoldsTheTimesThenTheHoldersInEntryOrder)
{
    ASSERT_EQ(CBestTimes::EntryIndex(4, 1, 2), 29);
    EXPECT_EQ(CBestTimes::EntryIndex(10, 0, 0), -1);
    EXPECT_EQ(CBestTimes::EntryIndex(0, 2, 0), -1);
    CBestTimes kTimes;
    ASSERT_FALSE(kTimes.Load());
    ASSERT_TRUE(kTimes.Record(29, 71.25f, "Ann"));
    const std::vector<unsigned char> kBytes = ReadBytes("Save/best.sav");
    ASSERT_EQ(kBytes.size(), 5040u);
    // 71.25 = 0x428E8000, little-endian.
    EXPECT_EQ(std::vector<unsigned char>(kBytes.begin() + 116, kBytes.begin() + 120),
              (std::vector<unsigned char>{0x00, 0x80, 0x8E, 0x42}));
    std::vector<unsigned char> kHolder(80, 0);
    kHolder[0] = 'A';
    kHolder[1] = kHolder[2] = 'n';
    EXPECT_EQ(std::vector<unsigned char>(kBytes.begin() + 2560, kBytes.begin() + 2640), kHolder);
    // Every other entry: no time (the greatest float, FF FF 7F 7F) and the default holder.
    EXPECT_EQ(std::vector<unsigned char>(kBytes.begin(), kBytes.begin() + 4),
              (std::vector<unsigned char>{0xFF, 0xFF, 0x7F, 0x7F}));
    EXPECT_EQ(FloatAt(kBytes, 4 * 59), FLT_MAX);
    EXPECT_EQ(TextAt(kBytes, 240), "Nobody");
    EXPECT_EQ(TextAt(kBytes, 240 + 59 * 80), "Nobody");
    EXPECT_EQ(kBytes[240 + 6], 0);
    // And back.
    CBestTimes kRead;
    ASSERT_TRUE(kRead.Load());
    EXPECT_EQ(kRead.GetTime(29), 71.25f);
    EXPECT_EQ(kRead.GetHolder(29), "Ann");
    EXPECT_EQ(kRead.GetTime(28), CBestTimes::NO_TIME);
    EXPECT_EQ(kRead.GetHolder(28), "Nobody");
}

TEST_F(BestTimesTest, OnlyAStrictlyBetterTimeReplacesTheBest)
{
    CBestTimes kTimes;
    const std::string kLong(100, 'x');
    EXPECT_TRUE(kTimes.Record(3, 80.0f, kLong));
    EXPECT_EQ(kTimes.GetHolder(3), std::string(79, 'x'));
    EXPECT_EQ(ReadBytes("Save/best.sav")[240 + 3 * 80 + 79], 0);
    EXPECT_FALSE(kTimes.Record(3, 80.0f, "Bob"));  // equal
    EXPECT_FALSE(kTimes.Record(3, 80.5f, "Bob"));
    const float kNotTimes[] = {0.0f, -3.0f, NAN, INFINITY, CBestTimes::NO_TIME};
    for (float f : kNotTimes)
        EXPECT_FALSE(kTimes.Record(4, f, "Bob")) << f;
    EXPECT_FALSE(kTimes.Record(60, 1.0f, "Bob"));
    EXPECT_FALSE(kTimes.Record(-1, 1.0f, "Bob"));
    EXPECT_EQ(kTimes.GetHolder(3), std::string(79, 'x'));
    EXPECT_TRUE(kTimes.Record(3, 79.99f, "Bob"));
    CBestTimes kRead;
    kRead.Load();
    EXPECT_EQ(kRead.GetTime(3), 79.99f);
    EXPECT_EQ(kRead.GetHolder(3), "Bob");
}

TEST_F(BestTimesTest, TimesThatAreNotFiniteAndPositiveLoadAsNoTime)
{
    CBestTimes kWritten;
    kWritten.Record(0, 50.0f, "Ann");
    std::vector<unsigned char> kBytes = ReadBytes("Save/best.sav");
    const float kBad[] = {NAN, INFINITY, -INFINITY, -2.0f, 0.0f, -0.0f};
    for (float f : kBad) {
        const std::uint32_t uiBits = std::bit_cast<std::uint32_t>(f);
        for (int b = 0; b < 4; ++b)
            kBytes[static_cast<std::size_t>(b)] = static_cast<unsigned char>(uiBits >> (8 * b));
        CBestTimes kRead;
        kRead.LoadBytes(kBytes.data(), kBytes.size());
        EXPECT_EQ(kRead.GetTime(0), CBestTimes::NO_TIME) << f;
        EXPECT_EQ(CBestTimes::FormatTime(kRead.GetTime(0)), "-");
        EXPECT_EQ(kRead.GetHolder(0), "Ann");
    }
}

TEST_F(BestTimesTest, ShortAndDamagedFilesLoadWithoutReadingPastAHolder)
{
    CBestTimes kWritten;
    kWritten.Record(0, 50.0f, "Ann");
    kWritten.Record(59, 60.0f, "Bea");
    std::vector<unsigned char> kBytes = ReadBytes("Save/best.sav");
    // A holder of 80 bytes without a terminator ends at its 80th byte.
    std::fill(kBytes.begin() + 240 + 80, kBytes.begin() + 240 + 160, 'z');
    for (std::size_t uiSize = 0; uiSize <= kBytes.size(); ++uiSize) {
        // Exactly as long as the file, so the sanitizer sees a read past it.
        std::vector<unsigned char> kCut(kBytes.begin(), kBytes.begin() + static_cast<long>(uiSize));
        CBestTimes kRead;
        kRead.LoadBytes(kCut.data(), kCut.size());
        EXPECT_EQ(kRead.GetTime(0), uiSize >= 4 ? 50.0f : CBestTimes::NO_TIME);
        EXPECT_EQ(kRead.GetTime(59), uiSize >= 240 ? 60.0f : CBestTimes::NO_TIME);
        EXPECT_EQ(kRead.GetHolder(0), uiSize >= 320 ? "Ann" : "Nobody");
        EXPECT_EQ(kRead.GetHolder(1), uiSize >= 400 ? std::string(79, 'z') : "Nobody");
        EXPECT_EQ(kRead.GetHolder(59), uiSize == 5040 ? "Bea" : "Nobody");
    }
    // A short file on the disk is read as far as it goes, the rest as without a file.
    WriteBytes("Save/best.sav", std::vector<unsigned char>(kBytes.begin(), kBytes.begin() + 300));
    CBestTimes kRead;
    EXPECT_TRUE(kRead.Load());
    EXPECT_EQ(kRead.GetTime(59), 60.0f);
    EXPECT_EQ(kRead.GetHolder(0), "Nobody");
}

TEST_F(BestTimesTest, AWriteKilledBeforeItsRenameLeavesTheOldFileWhole)
{
    CBestTimes kTimes;
    ASSERT_TRUE(kTimes.Record(7, 90.0f, "Ann"));
    const std::vector<unsigned char> kOld = ReadBytes("Save/best.sav");
    std::fflush(nullptr);
    pid_t iChild = fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0) {
        SetArchiveBeforeRenameHook([] { std::raise(SIGKILL); });
        kTimes.Record(7, 80.0f, "Bob");
        _exit(0);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFSIGNALED(iStatus));
    EXPECT_EQ(ReadBytes("Save/best.sav"), kOld);
    CBestTimes kRead;
    kRead.Load();
    EXPECT_EQ(kRead.GetHolder(7), "Ann");
}

TEST_F(BestTimesTest, AFailedWriteKeepsTheTimeInMemoryAndLogs)
{
    std::filesystem::remove_all("Save");
    WriteFile("save", "not a folder");
    std::string kLog;
    KartDebugSink kOld = KartSetDebugOutputSink([&kLog](const char* pc) { kLog += pc; });
    CBestTimes kTimes;
    EXPECT_TRUE(kTimes.Record(2, 42.0f, "Ann"));
    KartSetDebugOutputSink(kOld);
    EXPECT_EQ(kTimes.GetTime(2), 42.0f);
    EXPECT_NE(kLog.find("could not be written"), std::string::npos);
    EXPECT_EQ(ReadFile("save"), "not a folder");
}

TEST_F(BestTimesTest, WithoutASaveFolderTheFirstRecordMakesOne)
{
    std::filesystem::remove_all("Save");
    CBestTimes kTimes;
    kTimes.Load();
    EXPECT_TRUE(kTimes.Record(0, 30.0f, "Ann"));
    EXPECT_EQ(ReadBytes("save/best.sav").size(), 5040u);
}

TEST(BestTimeTextTest, MinutesSecondsAndHundredthsAreTruncated)
{
    const struct {
        float fSeconds;
        const char* pcText;
    } kCases[] = {
        {125.5f, "02:05.50"}, {59.0f, "00:59.00"}, {0.0f, "00:00.00"},   {61.999f, "01:01.99"},
        {FLT_MAX, "-"},       {NAN, "-"},          {INFINITY, "-"},      {-1.0f, "-"},
        {6000.0f, "100:00.00"}, {3.0e9f, "-"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CBestTimes::FormatTime(c.fSeconds), c.pcText) << c.fSeconds;
}

TEST_F(BestTimesTest, ListRowsJoinOrSplitTheLayoutsByHolder)
{
    CBestTimes kTimes;
    kTimes.Load();
    std::array<bool, CBestTimes::SITE_COUNT> abRaced{};
    std::array<std::string, CBestTimes::SITE_COUNT> akNames;
    for (int s = 0; s < CBestTimes::SITE_COUNT; ++s)
        akNames[s] = "Site" + std::to_string(s);
    abRaced[0] = abRaced[1] = abRaced[2] = abRaced[3] = true;
    // Site 0: no times, the default holder on both layouts.
    // Site 1: one holder on both layouts.
    kTimes.Record(CBestTimes::EntryIndex(1, 0, 1), 65.5f, "Ann");
    kTimes.Record(CBestTimes::EntryIndex(1, 1, 1), 125.5f, "Ann");
    // Site 2: a holder per layout.
    kTimes.Record(CBestTimes::EntryIndex(2, 0, 1), 59.0f, "Ann");
    kTimes.Record(CBestTimes::EntryIndex(2, 1, 1), 90.0f, "Bob");
    // Site 3: only the long layout has a time (its short entry keeps the default holder).
    kTimes.Record(CBestTimes::EntryIndex(3, 1, 1), 70.0f, "Bob");
    // Site 4 has a time but is not raced in this class; class 0 times do not show.
    kTimes.Record(CBestTimes::EntryIndex(4, 0, 1), 70.0f, "Bob");
    kTimes.Record(CBestTimes::EntryIndex(0, 0, 0), 70.0f, "Bob");
    EXPECT_EQ(kTimes.BuildListRows(1, abRaced, akNames),
              (std::vector<std::string>{
                  "Site0|Nobody|-|-",
                  "Site1|Ann|01:05.50|02:05.50",
                  "Site2|Ann|00:59.00|-",
                  "|Bob|-|01:30.00",
                  "Site3|Bob|-|01:10.00",
              }));
}

} // namespace
