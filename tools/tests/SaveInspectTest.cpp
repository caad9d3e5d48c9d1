// saveinspect run as a program on archives written by the test: what it prints, and the
// error and exit status for files that are missing, not archives or damaged.
#include "game/career/SaveArchive.h"
#include "game/career/SavedGames.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// gcc names AddressSanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define KART_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KART_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KART_ADDRESS_SANITIZER
#define KART_ADDRESS_SANITIZER 0
#endif

namespace {

struct InspectRun {
    int iStatus = -1;
    std::string kOutput;
};

class SaveInspectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char acDir[] = "/tmp/saveinspect-test-XXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        m_kDir = acDir;
    }
    void TearDown() override { std::system(("rm -rf " + m_kDir).c_str()); }

    // kLimit: shell commands run before the program (a resource limit).
    static InspectRun Inspect(const std::string& kArguments, const std::string& kLimit = "")
    {
        InspectRun kRun;
        std::FILE* pkPipe = popen((kLimit + SAVEINSPECT_PATH " " + kArguments + " 2>&1").c_str(), "r");
        if (!pkPipe)
            return kRun;
        char acBuffer[4096];
        std::size_t uiRead;
        while ((uiRead = std::fread(acBuffer, 1, sizeof(acBuffer), pkPipe)) > 0)
            kRun.kOutput.append(acBuffer, uiRead);
        int iStatus = pclose(pkPipe);
        kRun.iStatus = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
        return kRun;
    }

    std::string WriteProfile()
    {
        std::string kPath = m_kDir + "/Ann.svg";
        SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
        kArchive.Create(kPath.c_str());
        kArchive.AddSection("UserProfile");
        kArchive.AddRow();
        kArchive.AddColumn(CELL_STRING, "UserName");
        kArchive.AddColumn(CELL_INT, "KartNumber");
        kArchive.AddColumn(CELL_BOOL, "ForceFeedback");
        kArchive.AddColumn(CELL_FLOAT, "Level");
        kArchive.PutString("UserName", "Ann");
        kArchive.PutInt("KartNumber", 42);
        kArchive.PutBool("ForceFeedback", 1);
        kArchive.PutFloat("Level", 0.5f);
        kArchive.AddSection("KeyBindingsData");
        kArchive.AddColumn(CELL_INT, "First");
        kArchive.AddColumn(CELL_INT, "Second");
        kArchive.AddRow();
        kArchive.PutInt("First", 200);
        kArchive.PutInt("Second", 179);
        EXPECT_TRUE(kArchive.Close());
        return kPath;
    }

    // A saved-game file of one section: 8,000 columns of an unknown type (no bytes in a row)
    // and 4,000 rows, about 70 KB that would ask for 32 million cells.
    std::string WriteOddColumnsArchive()
    {
        std::string kBlob;
        auto kInt = [](std::string& kTo, std::int32_t iValue) {
            for (int i = 0; i < 4; ++i)
                kTo.push_back(static_cast<char>(static_cast<std::uint32_t>(iValue) >> (8 * i)));
        };
        const int iColumns = 8000, iRows = 4000;
        kBlob.append(2, '\0');
        kInt(kBlob, iRows);
        kInt(kBlob, iColumns);
        for (std::int32_t iReserved : {0, -1, 0, 0})
            kInt(kBlob, iReserved);
        kBlob += "Odd\xFF";
        for (int c = 0; c < iColumns; ++c) {
            kInt(kBlob, 9);
            kBlob += "u\xFF";
        }
        for (int r = 0; r < iRows; ++r)
            kInt(kBlob, r);
        kInt(kBlob, static_cast<std::int32_t>(kBlob.size() + 4));
        std::string kFile = SAVED_GAME_SIGNATURE;
        kInt(kFile, 0);
        kInt(kFile, 1);
        kFile += "odd.bin\xFF\xFF";
        kInt(kFile, static_cast<std::int32_t>(kFile.size() + 8));
        kInt(kFile, static_cast<std::int32_t>(kFile.size() + 4));
        kFile += kBlob;
        const std::int32_t iSum = ArchiveChecksum(reinterpret_cast<const std::uint8_t*>(kFile.data()), kFile.size(),
                                                  SAVED_GAME_CHECKSUM_CAPACITY);
        std::string kSum;
        kInt(kSum, iSum);
        kFile.replace(8, 4, kSum);
        std::string kPath = m_kDir + "/odd.bin";
        std::ofstream(kPath, std::ios::binary) << kFile;
        return kPath;
    }

    std::string m_kDir;
};

} // namespace

TEST_F(SaveInspectTest, PrintsSectionsColumnsAndCells)
{
    std::string kPath = WriteProfile();
    InspectRun kRun = Inspect(kPath);
    EXPECT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    for (const char* pcExpected :
         {"player profile, 2 sections", "  UserName = Ann", "  KartNumber = 42",
          "section \"UserProfile\": 5 columns, 1 rows", "column 0: Del (bool)", "column 3: ForceFeedback (bool)",
          "UserName=\"Ann\" KartNumber=42 ForceFeedback=true Level=0.5",
          "section \"KeyBindingsData\": 3 columns, 1 rows", "row 0: Del=false First=200 Second=179"})
        EXPECT_NE(kRun.kOutput.find(pcExpected), std::string::npos) << pcExpected << "\n" << kRun.kOutput;
}

TEST_F(SaveInspectTest, BadFilesGiveAnErrorAndStatusOne)
{
    std::string kPath = WriteProfile();
    std::ifstream kIn(kPath, std::ios::binary);
    std::string kBytes((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
    std::string kCut = m_kDir + "/cut.svg";
    std::ofstream(kCut, std::ios::binary) << kBytes.substr(0, kBytes.size() - 3);
    std::string kFlipped = m_kDir + "/flipped.svg";
    kBytes[20] ^= 0x10;
    std::ofstream(kFlipped, std::ios::binary) << kBytes;
    std::string kText = m_kDir + "/notes.txt";
    std::ofstream(kText) << "hello, this is not an archive";
    struct Case {
        std::string kFile;
        const char* pcMessage;
    };
    const Case akCases[] = {{kCut, "damaged archive"},
                            {kFlipped, "damaged archive"},
                            {kText, "not a save archive"},
                            {m_kDir + "/missing.svg", "No such file"}};
    for (const Case& kCase : akCases) {
        InspectRun kRun = Inspect(kCase.kFile);
        EXPECT_EQ(kRun.iStatus, 1) << kCase.kFile;
        EXPECT_NE(kRun.kOutput.find(kCase.pcMessage), std::string::npos) << kRun.kOutput;
    }
    EXPECT_EQ(Inspect("").iStatus, 2);
}

TEST_F(SaveInspectTest, AnArchiveThatAsksForMillionsOfCellsIsRefusedWithinItsMemory)
{
    // 1 GiB of address space: the cells the file asks for would take several. AddressSanitizer
    // reserves terabytes for its shadow, so there the limit is its own on what the program
    // maps besides the shadow (going over it ends the program with a failed check).
#if KART_ADDRESS_SANITIZER
    const std::string kLimit = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}mmap_limit_mb=1024\"; ";
#else
    const std::string kLimit = "ulimit -v 1048576; ";
#endif
    InspectRun kRun = Inspect(WriteOddColumnsArchive(), kLimit);
    EXPECT_EQ(kRun.iStatus, 1) << kRun.kOutput;
    EXPECT_NE(kRun.kOutput.find("damaged archive"), std::string::npos) << kRun.kOutput;
}

TEST_F(SaveInspectTest, OneSlotIsShownSectionBySectionByColumnName)
{
    std::string kPath = m_kDir + "/AnnArcade.bin";
    {
        SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        kArchive.Create(kPath.c_str());
        CreateSaveLayout(kArchive);
        kArchive.SelectSection("Main");
        kArchive.FirstRow();
        kArchive.PutString("TrackName", "Quarry");
        kArchive.AddRow();
        kArchive.PutInt("Id", 1);
        kArchive.PutString("TrackName", "Tokyo");
        kArchive.SelectSection("PlayerInfo");
        kArchive.AddRow();
        kArchive.PutInt("Id", 1);
        kArchive.PutString("Name", "Ann");
        kArchive.PutInt("TypeSkin", 3);
        ASSERT_TRUE(kArchive.Close());
    }
    InspectRun kRun = Inspect("--slot 1 " + kPath);
    EXPECT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    EXPECT_NE(kRun.kOutput.find("section \"Main\"\n  row 0:\n    Id = 1\n"), std::string::npos) << kRun.kOutput;
    EXPECT_NE(kRun.kOutput.find("    TrackName = \"Tokyo\"\n"), std::string::npos);
    EXPECT_NE(kRun.kOutput.find("section \"PlayerInfo\"\n  row 0:\n    Id = 1\n    ReadyLoadGame = false\n"
                                "    KartNumber = 0\n    TypeSkin = 3\n    Name = \"Ann\"\n"),
              std::string::npos);
    EXPECT_EQ(kRun.kOutput.find("Quarry"), std::string::npos);
    // Slot 0 has only the default rows of the other sections.
    EXPECT_NE(Inspect("--slot 0 " + kPath).kOutput.find("section \"AIDetails\""), std::string::npos);
    EXPECT_EQ(Inspect("--slot 2 " + kPath).iStatus, 1);
    EXPECT_EQ(Inspect("--slot x " + kPath).iStatus, 2);
    EXPECT_EQ(Inspect("--slot 0 " + WriteProfile()).iStatus, 1);
}
