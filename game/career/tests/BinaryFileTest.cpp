// The binary data file: encodings, the end-of-file peek, positioning, and the archive
// temporary files.
#include "game/career/CBinaryFile.h"
#include "game/career/tests/CareerTestSupport.h"

#include <sys/wait.h>

using namespace career_test;

namespace {

class BinaryFileTest : public CareerTest {
protected:
    void Open(CBinaryFile& kFile, const char* pcPath, int iMode)
    {
        kFile.SetFileName(pcPath);
        kFile.SetOpenMode(iMode);
        kFile.OpenDataFile();
    }
};

} // namespace

TEST_F(BinaryFileTest, WritesLittleEndianValuesAndTerminatedStrings)
{
    CBinaryFile kFile;
    Open(kFile, "a.bin", CBinaryFile::MODE_WRITE);
    ASSERT_TRUE(kFile.IsOpen());
    EXPECT_EQ(kFile.WriteInt(0x01020304), 4);
    EXPECT_EQ(kFile.WriteString("ab"), 3);
    EXPECT_EQ(kFile.WriteString(""), 1);
    EXPECT_EQ(kFile.WriteBool(7), 1);
    EXPECT_EQ(kFile.WriteByte(0x80), 1);
    EXPECT_EQ(kFile.WriteFloat(1.0f), 4);
    kFile.CloseDataFile();
    EXPECT_FALSE(kFile.IsOpen());
    EXPECT_EQ(kFile.WriteInt(1), 0);
    EXPECT_EQ(ReadBytes("a.bin"), (std::vector<unsigned char>{4, 3, 2, 1, 'a', 'b', 0xFF, 0xFF, 1, 0x80,
                                                                 0, 0, 0x80, 0x3F}));
}

TEST_F(BinaryFileTest, ReadsStopAtTheEndAndLeaveTheirDestination)
{
    WriteBytes("b.bin", {'h', 'i', 0xFF, 0xFF, 'x', 'y', 'z', 0xFF, 0x2A, 0, 0});
    CBinaryFile kFile;
    Open(kFile, "b.bin", CBinaryFile::MODE_READ);
    char acText[3] = "??";
    EXPECT_EQ(kFile.ReadString(acText, 3), 3);
    EXPECT_STREQ(acText, "hi");
    EXPECT_EQ(kFile.ReadString(acText, 3), 1);
    EXPECT_STREQ(acText, "");
    // Longer than the buffer: the rest up to the end byte is consumed.
    EXPECT_EQ(kFile.ReadString(acText, 3), 4);
    EXPECT_STREQ(acText, "xy");
    // Three bytes left: the peek passes, the int comes up short.
    std::int32_t iValue = 99;
    EXPECT_FALSE(kFile.ReadInt(iValue));
    EXPECT_TRUE(kFile.Seek(8));
    std::uint8_t ucValue = 0;
    EXPECT_TRUE(kFile.ReadByte(ucValue));
    EXPECT_EQ(ucValue, 0x2A);
    EXPECT_TRUE(kFile.Seek(11));
    EXPECT_TRUE(kFile.AtEnd());
    iValue = 99;
    EXPECT_FALSE(kFile.ReadInt(iValue));
    EXPECT_EQ(iValue, 99);
    // Beyond the end lands at the end.
    EXPECT_TRUE(kFile.Seek(1000));
    EXPECT_EQ(kFile.Tell(), 11);
    EXPECT_EQ(kFile.GetSize(), 11);
    // A block read leaves the position and reads no more than the file holds.
    kFile.Seek(4);
    long lRead = 0;
    const std::uint8_t* pucBlock = kFile.ReadBlock(1000000000, &lRead);
    ASSERT_NE(pucBlock, nullptr);
    EXPECT_EQ(lRead, 7);
    EXPECT_EQ(pucBlock[0], 'x');
    EXPECT_EQ(kFile.Tell(), 4);
}

TEST_F(BinaryFileTest, OpenFailuresLeaveTheFileClosed)
{
    CBinaryFile kFile;
    kFile.SetOpenMode(CBinaryFile::MODE_READ);
    kFile.OpenDataFile();
    EXPECT_EQ(kFile.GetState(), CBinaryFile::STATE_CLOSED);
    EXPECT_EQ(kFile.GetLastError(), CBinaryFile::ERROR_NONE);
    Open(kFile, "missing.bin", CBinaryFile::MODE_READ);
    EXPECT_FALSE(kFile.IsOpen());
    EXPECT_EQ(kFile.GetLastError(), CBinaryFile::ERROR_CANNOT_OPEN);
    Open(kFile, "new.bin", CBinaryFile::MODE_WRITE_UPDATE);
    ASSERT_TRUE(kFile.IsOpen());
    kFile.SetFileName("other.bin");
    EXPECT_EQ(kFile.GetLastError(), CBinaryFile::ERROR_ALREADY_OPEN);
    EXPECT_STREQ(kFile.GetFileName(), "new.bin");
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FileExists("new.bin"));
}

TEST_F(BinaryFileTest, OnlyTemporaryFilesOfEndedProcessesAreDeleted)
{
    pid_t iChild = fork();
    if (iChild == 0)
        _exit(0);
    int iStatus = 0;
    waitpid(iChild, &iStatus, 0);
    std::string kStale = "kart_" + std::to_string(iChild) + "_0.TMP";
    std::string kLive = MakeTempFileName();
    WriteFile(kStale, "x");
    WriteFile(kLive, "x");
    WriteFile("notes.TMP", "x");
    WriteFile("kart_1_0.TMP", "x");
    DeleteTempFiles();
    EXPECT_FALSE(std::filesystem::exists(kStale));
    EXPECT_TRUE(std::filesystem::exists(kLive));
    EXPECT_TRUE(std::filesystem::exists("notes.TMP"));
    // Process 1 is always running.
    EXPECT_TRUE(std::filesystem::exists("kart_1_0.TMP"));
}
