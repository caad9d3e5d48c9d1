// The engine's system services: buffered file, line reader, path parts and the thin
// wrappers over the platform layer.
#include "engine/core/NiSystem.h"

#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TempFile {
public:
    explicit TempFile(const std::string& kBytes)
    {
        std::string kTemplate = (std::filesystem::temp_directory_path() / "ni-system-XXXXXX").string();
        const int iFd = ::mkstemp(kTemplate.data());
        if (iFd >= 0)
            ::close(iFd);
        m_kPath = kTemplate;
        std::ofstream(m_kPath, std::ios::binary) << kBytes;
    }
    ~TempFile() { std::filesystem::remove(m_kPath); }
    const char* Path() const { return m_kPath.c_str(); }
    std::string Contents() const
    {
        std::ifstream kIn(m_kPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(kIn), {});
    }

private:
    std::string m_kPath;
};

std::string Pattern(std::size_t uiLength)
{
    std::string kBytes;
    for (std::size_t i = 0; i < uiLength; ++i)
        kBytes += static_cast<char>('A' + i % 26);
    return kBytes;
}

// A stream over bytes in memory, for the line reader.
class MemoryStream : public NiBinaryStream {
public:
    explicit MemoryStream(std::string kBytes) : m_kBytes(std::move(kBytes)) {}
    bool IsGood() const override { return true; }
    unsigned int Read(void* pvDest, unsigned int uiBytes) override
    {
        const std::size_t uiCount = std::min<std::size_t>(uiBytes, m_kBytes.size() - m_uiPosition);
        std::memcpy(pvDest, m_kBytes.data() + m_uiPosition, uiCount);
        m_uiPosition += uiCount;
        return static_cast<unsigned int>(uiCount);
    }
    unsigned int Write(const void*, unsigned int) override { return 0; }

private:
    std::string m_kBytes;
    std::size_t m_uiPosition = 0;
};

} // namespace

TEST(NiBufferedFile, ReadsAcrossBufferBoundariesAndPastTheBuffer)
{
    const std::string kSource = Pattern(60);
    TempFile kFile(kSource);
    NiBufferedFile kIn(kFile.Path(), NiBufferedFile::READ, 8);
    ASSERT_TRUE(kIn.IsGood());

    // Small reads straddling refills, a read larger than the buffer (taken straight from
    // the file after the buffered rest), then small reads again.
    std::size_t uiOffset = 0;
    for (unsigned int uiSize : {3u, 3u, 3u, 5u, 20u, 1u, 8u, 9u}) {
        std::vector<char> kDest(uiSize);
        ASSERT_EQ(kIn.Read(kDest.data(), uiSize), uiSize) << "at " << uiOffset;
        EXPECT_EQ(std::string(kDest.begin(), kDest.end()), kSource.substr(uiOffset, uiSize)) << "at " << uiOffset;
        uiOffset += uiSize;
    }
    EXPECT_TRUE(kIn.IsGood());
}

TEST(NiBufferedFile, ShortReadAtTheEndLeavesTheRestOfTheDestination)
{
    TempFile kFile("abcd");
    for (unsigned int uiBuffer : {10240u, 2u, 0u}) {
        NiBufferedFile kIn(kFile.Path(), NiBufferedFile::READ, uiBuffer);
        char acDest[10];
        std::memset(acDest, '#', sizeof(acDest));
        EXPECT_EQ(kIn.Read(acDest, 10), 4u) << uiBuffer;
        EXPECT_EQ(std::string(acDest, 10), "abcd######") << uiBuffer;
        EXPECT_EQ(kIn.Read(acDest, 10), 0u) << uiBuffer;
        EXPECT_TRUE(kIn.IsGood()) << uiBuffer;
    }
}

TEST(NiBufferedFile, SeeksInsideAndOutsideTheBufferedBytes)
{
    const std::string kSource = Pattern(40);
    TempFile kFile(kSource);
    NiBufferedFile kIn(kFile.Path(), NiBufferedFile::READ, 16);
    char acDest[8] = {};

    // Buffer holds bytes 0-15, position 5: back by 2 stays inside.
    ASSERT_EQ(kIn.Read(acDest, 5), 5u);
    kIn.Seek(-2, NiBufferedFile::SEEK_FROM_CURRENT);
    ASSERT_EQ(kIn.Read(acDest, 4), 4u);
    EXPECT_EQ(std::string(acDest, 4), kSource.substr(3, 4));

    // Forward past the buffered bytes: the file stands at 16, the reader at 7.
    kIn.Seek(20, NiBufferedFile::SEEK_FROM_CURRENT);
    ASSERT_EQ(kIn.Read(acDest, 4), 4u);
    EXPECT_EQ(std::string(acDest, 4), kSource.substr(27, 4));

    kIn.Seek(-3, NiBufferedFile::SEEK_FROM_END);
    EXPECT_EQ(kIn.Read(acDest, 4), 3u);
    EXPECT_EQ(std::string(acDest, 3), kSource.substr(37, 3));

    kIn.Seek(1, NiBufferedFile::SEEK_FROM_START);
    ASSERT_EQ(kIn.Read(acDest, 2), 2u);
    EXPECT_EQ(std::string(acDest, 2), kSource.substr(1, 2));

    // A failed seek clears good; reads then return 0.
    kIn.Seek(-100, NiBufferedFile::SEEK_FROM_START);
    EXPECT_FALSE(kIn.IsGood());
    EXPECT_EQ(kIn.Read(acDest, 1), 0u);
}

TEST(NiBufferedFile, WritesAreFlushedWhenTheFileIsDestroyed)
{
    TempFile kFile("");
    const std::string kSource = Pattern(50);
    {
        NiBufferedFile kOut(kFile.Path(), NiBufferedFile::WRITE, 8);
        ASSERT_TRUE(kOut.IsGood());
        // Fits, overflows into a flush, larger than the buffer (written straight), and
        // leaves 3 bytes pending.
        std::size_t uiOffset = 0;
        for (unsigned int uiSize : {5u, 6u, 20u, 7u, 9u, 3u}) {
            EXPECT_EQ(kOut.Write(kSource.data() + uiOffset, uiSize), uiSize);
            uiOffset += uiSize;
        }
        EXPECT_LT(kFile.Contents().size(), kSource.size());
    }
    EXPECT_EQ(kFile.Contents(), kSource);

    // A seek from the current position while bytes are pending lands where the writer
    // stands, not past it.
    {
        NiBufferedFile kOut(kFile.Path(), NiBufferedFile::WRITE, 16);
        kOut.Write("abcdef", 6);
        kOut.Seek(-2, NiBufferedFile::SEEK_FROM_CURRENT);
        EXPECT_TRUE(kOut.IsGood());
        kOut.Write("XY", 2);
    }
    EXPECT_EQ(kFile.Contents(), "abcdXY");
}

TEST(NiBufferedFile, FailuresAreReported)
{
    // The device that is always full: the first flush fails.
    NiBufferedFile kFull("/dev/full", NiBufferedFile::WRITE, 8);
    ASSERT_TRUE(kFull.IsGood());
    EXPECT_EQ(kFull.Write("12345", 5), 5u);
    EXPECT_EQ(kFull.Write("67890", 5), 0u);
    EXPECT_FALSE(kFull.IsGood());
    EXPECT_EQ(kFull.Write("1", 1), 0u);

    // A write larger than the buffer fails as well.
    NiBufferedFile kDirect("/dev/full", NiBufferedFile::WRITE, 4);
    EXPECT_EQ(kDirect.Write("0123456789", 10), 0u);
    EXPECT_FALSE(kDirect.IsGood());

    NiBufferedFile kMissing("/nonexistent/folder/file.nif", NiBufferedFile::READ);
    EXPECT_FALSE(kMissing.IsGood());
    char cByte = 0;
    EXPECT_EQ(kMissing.Read(&cByte, 1), 0u);
    EXPECT_EQ(kMissing.Write(&cByte, 1), 0u);

    // A reader does not write and a writer does not read.
    TempFile kFile("data");
    NiBufferedFile kIn(kFile.Path(), NiBufferedFile::READ);
    EXPECT_EQ(kIn.Write("x", 1), 0u);
}

TEST(NiBufferedFile, OpensThroughTheResolver)
{
    const std::string kFolder = (std::filesystem::temp_directory_path() / ("NiSys-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(kFolder + "/Data");
    std::ofstream(kFolder + "/Data/Title.NIF", std::ios::binary) << "nif";
    const std::string kGiven = kFolder + "\\data\\title.nif";
    EXPECT_EQ(NiFileAccess(kGiven.c_str(), 0), 0);
    EXPECT_NE(NiFileAccess((kFolder + "\\data\\other.nif").c_str(), 0), 0);
    NiBufferedFile kIn(kGiven.c_str(), NiBufferedFile::READ);
    char acDest[3];
    EXPECT_EQ(kIn.Read(acDest, 3), 3u);
    EXPECT_EQ(std::string(acDest, 3), "nif");
    std::filesystem::remove_all(kFolder);
}

TEST(NiReadLine, ReadsOneLineAtATime)
{
    struct Case {
        std::string kInput;
        unsigned int uiCapacity;
        std::vector<std::pair<unsigned int, std::string>> kCalls;  // consumed, text
    };
    const std::string kLong = Pattern(200);
    const std::vector<Case> kCases = {
        {"abc\nnext\n", 128, {{4, "abc"}, {5, "next"}, {0, ""}}},
        {"win\r\n", 128, {{5, "win\r"}}},
        {"\n\nx", 128, {{1, ""}, {1, ""}, {1, "x"}, {0, ""}}},
        // A long line is cut to fit and the rest comes with the next call.
        {kLong + "\n", 128, {{127, kLong.substr(0, 127)}, {74, kLong.substr(127)}, {0, ""}}},
        // The last line without a line feed keeps all its characters.
        {"first\nlast line, no line feed", 128, {{6, "first"}, {23, "last line, no line feed"}, {0, ""}}},
        {"abc\n", 4, {{3, "abc"}, {1, ""}}},
        {"abc\n", 2, {{1, "a"}, {1, "b"}}},
        {"abc\n", 1, {{0, ""}, {0, ""}}},
        {"", 128, {{0, ""}}},
    };
    for (const Case& kCase : kCases) {
        MemoryStream kStream(kCase.kInput);
        for (const auto& kCall : kCase.kCalls) {
            std::vector<char> kBuffer(kCase.uiCapacity + 1, '#');
            EXPECT_EQ(NiReadLine(kStream, kBuffer.data(), kCase.uiCapacity), kCall.first)
                << kCase.kInput.substr(0, 20) << " / " << kCase.uiCapacity;
            EXPECT_EQ(std::string(kBuffer.data()), kCall.second) << kCase.kInput.substr(0, 20);
            EXPECT_EQ(kBuffer[kCase.uiCapacity], '#') << "wrote past the capacity";
        }
    }
    MemoryStream kStream("abc\n");
    char cUntouched = '#';
    EXPECT_EQ(NiReadLine(kStream, &cUntouched, 0), 0u);
    EXPECT_EQ(cUntouched, '#');
}

TEST(NiPathParts, SplitAndMergeGiveThePathBack)
{
    const std::string kLongPath = "C:\\" + std::string(600, 'd') + "\\" + std::string(700, 'n') + "." + std::string(300, 'e');
    for (const std::string& kPath : {std::string("C:\\Games\\Kart\\data\\menus\\title.nif"), std::string("data/kart/k.kf"),
                                     std::string("name"), kLongPath}) {
        NiPathParts kParts;
        kParts.Split(kPath.c_str());
        EXPECT_EQ(kParts.Merge(), kPath);
    }
    NiPathParts kParts;
    kParts.Split("C:\\Games\\Kart\\data\\menus\\title.nif");
    EXPECT_EQ(kParts.m_kDrive, "C:");
    EXPECT_EQ(kParts.m_kDirectory, "\\Games\\Kart\\data\\menus\\");
    EXPECT_EQ(kParts.m_kFileName, "title");
    EXPECT_EQ(kParts.m_kExtension, ".nif");

    // Candidates are built from parts of different paths, as a referenced-file search does.
    kParts.m_kDrive.clear();
    kParts.m_kDirectory = "textures";
    kParts.m_kExtension = "tga";
    EXPECT_EQ(kParts.Merge(), "textures/title.tga");

    char acBuffer[NI_MAX_PATH];
    EXPECT_TRUE(kParts.Merge(acBuffer, sizeof(acBuffer)));
    EXPECT_STREQ(acBuffer, "textures/title.tga");
    // A path that does not fit is refused, not cut or overrun.
    char acSmall[8];
    EXPECT_FALSE(kParts.Merge(acSmall, sizeof(acSmall)));
    EXPECT_STREQ(acSmall, "");
    kParts.Split(kLongPath.c_str());
    EXPECT_FALSE(kParts.Merge(acBuffer, sizeof(acBuffer)));
    EXPECT_EQ(NiMaxPathLength(), 260u);
}

TEST(NiSystemServices, WrapThePlatform)
{
    const double dBefore = NiSecondsNow();
    Sleep(15);
    const double dElapsed = NiSecondsNow() - dBefore;
    EXPECT_GE(dElapsed, 0.015);
    EXPECT_LT(dElapsed, 5.0);
    // A replaced clock answers instead of the counter until it is taken away again.
    NiSetClock([] { return 42.5; });
    EXPECT_EQ(NiSecondsNow(), 42.5);
    NiSetClock(nullptr);
    EXPECT_GE(NiSecondsNow(), dBefore);

    EXPECT_EQ(NiCompareTextNoCase("Data\\Kart.NIF", "data\\kart.nif"), 0);
    EXPECT_LT(NiCompareTextNoCase("abc", "ABD"), 0);
    EXPECT_EQ(NiCompareTextNoCaseN("FILE://a", "file://b", 7), 0);
    EXPECT_NE(NiCompareTextNoCaseN("FILE://a", "file://b", 8), 0);

    std::string kDebug;
    KartDebugSink kPreviousSink = KartSetDebugOutputSink([&](const char* pcText) { kDebug += pcText; });
    NiOutputDebugString("\nNiStream: Unable to find loader for class NiThing.\n");
    KartSetDebugOutputSink(std::move(kPreviousSink));
    EXPECT_EQ(kDebug, "\nNiStream: Unable to find loader for class NiThing.\n");

    std::string kBox;
    UINT uType = 0xFFFF;
    KartMessageBoxPresenter kPreviousBox = KartSetMessageBoxPresenter([&](const char* pcText, const char* pcCaption, UINT u) {
        kBox = std::string(pcCaption) + "|" + pcText;
        uType = u;
        return IDOK;
    });
    NiMessageBox("Failed to create stream", "Error");
    KartSetMessageBoxPresenter(std::move(kPreviousBox));
    EXPECT_EQ(kBox, "Error|Failed to create stream");
    EXPECT_EQ(uType, MB_OK);
}
