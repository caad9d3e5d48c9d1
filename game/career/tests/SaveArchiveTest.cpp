// The keyed save archive: bytes written against bytes built here from the format, damaged
// files refused without touching what is stored, sections, rows and cells.
#include "game/career/SaveArchive.h"
#include "game/career/tests/CareerTestSupport.h"

#include <cstring>
#include <sys/stat.h>

using namespace career_test;

namespace {

using Bytes = std::vector<unsigned char>;

// Builds archive bytes from the file format, independently of the archive code.
struct FormatBuilder {
    Bytes kBytes;
    void Int(std::int32_t iValue)
    {
        for (int i = 0; i < 4; ++i)
            kBytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(iValue) >> (8 * i)));
    }
    void Byte(unsigned char uc) { kBytes.push_back(uc); }
    void Text(const std::string& kText)
    {
        kBytes.insert(kBytes.end(), kText.begin(), kText.end());
        kBytes.push_back(0xFF);
    }
    void Append(const Bytes& kOther) { kBytes.insert(kBytes.end(), kOther.begin(), kOther.end()); }
    void SetInt(std::size_t uiAt, std::int32_t iValue)
    {
        for (int i = 0; i < 4; ++i)
            kBytes[uiAt + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(iValue) >> (8 * i));
    }
};

struct Column {
    int iType;
    std::string kName;
};

// One blob: the given columns (Del first, as the writer adds it) and rows already encoded.
Bytes Blob(const std::string& kName, const std::vector<Column>& kColumns, int iRows, const Bytes& kCells)
{
    FormatBuilder kBlob;
    kBlob.Byte(0);
    kBlob.Byte(0);
    kBlob.Int(iRows);
    kBlob.Int(static_cast<std::int32_t>(kColumns.size()));
    kBlob.Int(0);
    kBlob.Int(-1);
    kBlob.Int(0);
    kBlob.Int(0);
    kBlob.Text(kName);
    for (const Column& kColumn : kColumns) {
        kBlob.Int(kColumn.iType);
        kBlob.Text(kColumn.kName);
    }
    for (int r = 0; r < iRows; ++r)
        kBlob.Int(r);
    kBlob.Int(static_cast<std::int32_t>(kBlob.kBytes.size() + 4));
    kBlob.Append(kCells);
    return kBlob.kBytes;
}

std::int32_t Checksum(const Bytes& kBytes, std::size_t uiCapacity)
{
    std::int32_t iSum = 0;
    for (std::size_t i = 12; i < std::min(uiCapacity, kBytes.size()); ++i)
        iSum = static_cast<std::int32_t>(static_cast<std::uint32_t>(iSum) +
                                         static_cast<std::uint32_t>(static_cast<signed char>(kBytes[i])));
    return iSum;
}

Bytes Archive(const char* pcSignature, const std::string& kName, const std::vector<Bytes>& kBlobs,
              std::size_t uiCapacity)
{
    FormatBuilder kFile;
    kFile.kBytes.assign(pcSignature, pcSignature + 8);
    kFile.Int(0);
    kFile.Int(static_cast<std::int32_t>(kBlobs.size()));
    kFile.Text(kName);
    kFile.Text("");
    std::size_t uiOffsets = kFile.kBytes.size();
    for (std::size_t i = 0; i < kBlobs.size(); ++i)
        kFile.Int(0);
    kFile.Int(static_cast<std::int32_t>(kFile.kBytes.size() + 4));
    for (std::size_t i = 0; i < kBlobs.size(); ++i) {
        kFile.SetInt(uiOffsets + 4 * i, static_cast<std::int32_t>(kFile.kBytes.size()));
        kFile.Append(kBlobs[i]);
    }
    kFile.SetInt(8, Checksum(kFile.kBytes, uiCapacity));
    return kFile.kBytes;
}

void Reseal(Bytes& kBytes, std::size_t uiCapacity)
{
    FormatBuilder kFile{kBytes};
    kFile.SetInt(8, Checksum(kBytes, uiCapacity));
    kBytes = kFile.kBytes;
}

// A small archive with every cell type: "Mixed" (two rows) and "Keys" (no rows).
Bytes MixedArchive(std::size_t uiCapacity = PROFILE_CHECKSUM_CAPACITY)
{
    FormatBuilder kCells;
    auto kRow = [&](bool bDel, const std::string& kText, std::int32_t iInt, float fFloat, unsigned char ucByte,
                    bool bFlag, std::int32_t iRaw) {
        kCells.Byte(bDel);
        kCells.Text(kText);
        kCells.Int(iInt);
        std::int32_t iBits;
        std::memcpy(&iBits, &fFloat, 4);
        kCells.Int(iBits);
        kCells.Byte(ucByte);
        kCells.Byte(bFlag);
        kCells.Int(iRaw);
    };
    kRow(false, "first", -5, 2.5f, 200, true, 0x11223344);
    kRow(false, "", 70000, -0.75f, 0, false, 0);
    std::vector<Column> kColumns = {{4, "Del"}, {0, "Text"}, {1, "Int"}, {2, "Float"},
                                    {3, "Byte"}, {4, "Flag"}, {5, "Raw"}, {9, "Odd"}};
    return Archive(PROFILE_SIGNATURE, "Save/mixed.svg",
                   {Blob("Mixed", kColumns, 2, kCells.kBytes), Blob("Keys", {{4, "Del"}, {1, "First"}}, 0, {})},
                   uiCapacity);
}

class SaveArchiveTest : public CareerTest {};

} // namespace

TEST_F(SaveArchiveTest, WrittenBytesEqualTheFormat)
{
    {
        SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        ASSERT_TRUE(kArchive.Create("g.bin"));
        kArchive.AddSection("Main");
        kArchive.AddColumn(CELL_INT, "Id");
        kArchive.AddRow();
        kArchive.PutInt("Id", 7);
        ASSERT_TRUE(kArchive.Close());
    }
    Bytes kExpected = Archive(SAVED_GAME_SIGNATURE, "g.bin",
                              {Blob("Main", {{4, "Del"}, {1, "Id"}}, 1, {0x00, 0x07, 0x00, 0x00, 0x00})},
                              SAVED_GAME_CHECKSUM_CAPACITY);
    EXPECT_EQ(ReadBytes("g.bin"), kExpected);
    // The row is the last five bytes: Del false, then 7.
    EXPECT_EQ(Bytes(kExpected.end() - 5, kExpected.end()), (Bytes{0, 7, 0, 0, 0}));
}

TEST_F(SaveArchiveTest, BuiltBytesLoadWithEveryValue)
{
    WriteBytes("Save/mixed.svg", MixedArchive());
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Load("Save/mixed.svg");
    ASSERT_FALSE(kArchive.IsInvalid());
    ASSERT_EQ(kArchive.SectionCount(), 2);
    ASSERT_EQ(kArchive.RowCount(), 2);
    std::string kText;
    std::int32_t iInt = 0;
    float fFloat = 0.0f;
    std::uint8_t ucByte = 0;
    std::uint8_t ucFlag = 0;
    kArchive.GetString("Text", kText);
    kArchive.GetInt("Int", iInt);
    kArchive.GetFloat("Float", fFloat);
    kArchive.GetByte("Byte", ucByte);
    kArchive.GetBool("Flag", ucFlag);
    EXPECT_EQ(kText, "first");
    EXPECT_EQ(iInt, -5);
    EXPECT_EQ(fFloat, 2.5f);
    EXPECT_EQ(ucByte, 200);
    EXPECT_EQ(ucFlag, 1);
    std::string kRaw;
    ASSERT_TRUE(kArchive.FormatCell(6, kRaw));
    EXPECT_EQ(kRaw, "0x11223344");
    kArchive.NextRow();
    kArchive.GetInt("Int", iInt);
    kArchive.GetFloat("Float", fFloat);
    kArchive.GetBool("Flag", ucFlag);
    EXPECT_EQ(iInt, 70000);
    EXPECT_EQ(fFloat, -0.75f);
    EXPECT_EQ(ucFlag, 0);
    // A type mismatch or a missing column leaves the destination.
    iInt = 42;
    kArchive.GetInt("Float", iInt);
    kArchive.GetInt("Nothing", iInt);
    EXPECT_EQ(iInt, 42);
    ASSERT_TRUE(kArchive.SelectSection("Keys"));
    EXPECT_EQ(kArchive.RowCount(), 0);
    kArchive.GetInt("First", iInt);
    EXPECT_EQ(iInt, 42);
    EXPECT_EQ(kArchive.PeekRowCount(0), 2);
    struct stat kBefore {};
    ::stat("Save/mixed.svg", &kBefore);
    // Only read: closing touches nothing.
    EXPECT_TRUE(kArchive.Close());
    struct stat kAfter {};
    ::stat("Save/mixed.svg", &kAfter);
    EXPECT_EQ(kBefore.st_ino, kAfter.st_ino);
    EXPECT_EQ(ReadBytes("Save/mixed.svg"), MixedArchive());
    // Written back after a change, the bytes are the built ones but for the change.
    kArchive.Load("Save/mixed.svg");
    kArchive.PutInt("Int", -5);
    ASSERT_TRUE(kArchive.Close());
    EXPECT_EQ(ReadBytes("Save/mixed.svg"), MixedArchive());
    SaveArchive kPeek(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kPeek.SetPath("Save/mixed.svg");
    EXPECT_EQ(kPeek.PeekRowCount(0), 2);
    EXPECT_EQ(kPeek.PeekRowCount(1), 0);
    EXPECT_EQ(kPeek.PeekRowCount(2), 0);
}

TEST_F(SaveArchiveTest, EveryTruncationIsRefusedAndLeavesTheFile)
{
    for (std::size_t uiCapacity : {std::size_t{PROFILE_CHECKSUM_CAPACITY}, std::size_t{SAVED_GAME_CHECKSUM_CAPACITY}}) {
        Bytes kWhole = MixedArchive(uiCapacity);
        const char* pcSignature = PROFILE_SIGNATURE;
        for (std::size_t uiLength = 0; uiLength < kWhole.size(); ++uiLength) {
            Bytes kCut(kWhole.begin(), kWhole.begin() + static_cast<long>(uiLength));
            WriteBytes("cut.svg", kCut);
            SaveArchive kArchive(pcSignature, static_cast<int>(uiCapacity));
            kArchive.Load("cut.svg");
            EXPECT_TRUE(kArchive.IsInvalid()) << "length " << uiLength << " capacity " << uiCapacity;
            kArchive.AddSection("New");
            kArchive.Close();
            EXPECT_EQ(ReadBytes("cut.svg"), kCut);
        }
    }
}

TEST_F(SaveArchiveTest, DamagedHeadersAndBlobsAreRefused)
{
    const Bytes kGood = MixedArchive();
    // Header: 8 signature, 4 checksum, 4 count, "Save/mixed.svg" (15), "" (1), 2 offsets.
    const std::size_t uiCount = 12;
    const std::size_t uiFirstOffset = 12 + 4 + 15 + 1;
    const std::size_t uiHeaderLength = uiFirstOffset + 8;
    const std::size_t uiBlob = uiHeaderLength + 4;
    struct Case {
        const char* pcWhat;
        std::size_t uiAt;
        std::int32_t iValue;
        bool bReseal;
    };
    const Case akCases[] = {
        {"checksum", 8, 12345, false},
        {"section count beyond the file", uiCount, 100000000, true},
        {"negative section count", uiCount, -1, true},
        {"offset beyond the file", uiFirstOffset + 4, 100000, true},
        {"offsets out of order", uiFirstOffset + 4, static_cast<std::int32_t>(uiBlob), true},
        {"negative offset", uiFirstOffset, -8, true},
        {"header length", uiHeaderLength, 7, true},
        {"row count beyond the blob", uiBlob + 2, 50000000, true},
        {"negative row count", uiBlob + 2, -3, true},
        {"column count beyond the blob", uiBlob + 6, 0x7FFFFFFF, true},
        {"one row too many", uiBlob + 2, 3, true},
    };
    for (const Case& kCase : akCases) {
        Bytes kBad = kGood;
        FormatBuilder kEdit{kBad};
        kEdit.SetInt(kCase.uiAt, kCase.iValue);
        kBad = kEdit.kBytes;
        if (kCase.bReseal)
            Reseal(kBad, PROFILE_CHECKSUM_CAPACITY);
        WriteBytes("bad.svg", kBad);
        SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
        kArchive.Load("bad.svg");
        EXPECT_TRUE(kArchive.IsInvalid()) << kCase.pcWhat;
        EXPECT_EQ(kArchive.RowCount(), 0) << kCase.pcWhat;
        EXPECT_FALSE(kArchive.SelectSection("Mixed")) << kCase.pcWhat;
        kArchive.Close();
        EXPECT_EQ(ReadBytes("bad.svg"), kBad) << kCase.pcWhat;
    }
    Bytes kWrongSignature = kGood;
    std::memcpy(kWrongSignature.data(), SAVED_GAME_SIGNATURE, 8);
    WriteBytes("bad.svg", kWrongSignature);
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Load("bad.svg");
    EXPECT_TRUE(kArchive.IsInvalid());
    kArchive.Load("missing.svg");
    EXPECT_TRUE(kArchive.IsInvalid());
}

TEST_F(SaveArchiveTest, CellsOfUnknownTypesMayNotOutnumberTheSectionsBytes)
{
    // Columns of an unknown type take no bytes in a row, but each row holds a cell for them:
    // a few hundred kilobytes of header would otherwise ask for gigabytes of cells.
    std::vector<Column> kColumns = {{4, "Del"}};
    for (int c = 0; c < 2000; ++c)
        kColumns.push_back({9, "u"});
    const int iRows = 1000;
    const Bytes kDelCells(iRows, 0);
    Bytes kHuge = Archive(PROFILE_SIGNATURE, "Save/huge.svg", {Blob("Odd", kColumns, iRows, kDelCells)},
                          PROFILE_CHECKSUM_CAPACITY);
    ASSERT_LT(kHuge.size(), std::size_t{iRows} * kColumns.size());
    WriteBytes("huge.svg", kHuge);
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Load("huge.svg");
    EXPECT_TRUE(kArchive.IsInvalid());
    kArchive.Close();
    EXPECT_EQ(ReadBytes("huge.svg"), kHuge);

    // A few such columns over rows that carry bytes still load (the mixed archive has one).
    WriteBytes("mixed.svg", MixedArchive());
    kArchive.Load("mixed.svg");
    ASSERT_FALSE(kArchive.IsInvalid());
    EXPECT_EQ(kArchive.GetColumnType(7), 9);
    EXPECT_EQ(kArchive.RowCount(), 2);
    // The writer adds only the known types, so every file it writes loads again.
    kArchive.AddColumn(6, "New");
    kArchive.AddColumn(-1, "Newer");
    EXPECT_EQ(kArchive.ColumnCount(), 8);
    kArchive.Close();
}

TEST_F(SaveArchiveTest, SavedGameChecksumCoversTheFirst200Bytes)
{
    FormatBuilder kCells;
    kCells.Byte(0);
    kCells.Text(std::string(200, 'p'));
    kCells.Int(7);
    Bytes kGood = Archive(SAVED_GAME_SIGNATURE, "g.bin",
                          {Blob("Main", {{4, "Del"}, {0, "Pad"}, {1, "Id"}}, 1, kCells.kBytes)},
                          SAVED_GAME_CHECKSUM_CAPACITY);
    struct Case {
        std::size_t uiAt;
        bool bLoads;
        std::int32_t iId;
    };
    // 60 lies in the blob's header, 199 is the last byte counted; the Id's first byte
    // lies beyond the counted bytes.
    const Case akCases[] = {{60, false, 0}, {199, false, 0}, {kGood.size() - 4, true, 6}};
    for (const Case& kCase : akCases) {
        Bytes kBytes = kGood;
        kBytes[kCase.uiAt] ^= 0x01;
        WriteBytes("g.bin", kBytes);
        SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        kArchive.Load("g.bin");
        EXPECT_EQ(!kArchive.IsInvalid(), kCase.bLoads) << kCase.uiAt;
        std::int32_t iId = 0;
        kArchive.GetInt("Id", iId);
        EXPECT_EQ(iId, kCase.iId);
    }
}

TEST_F(SaveArchiveTest, RowsAndCellsOfTheCurrentSection)
{
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    ASSERT_TRUE(kArchive.Create("r.svg"));
    kArchive.AddSection("A");
    kArchive.AddColumn(CELL_INT, "N");
    kArchive.AddColumn(CELL_STRING, std::string(40, 'c').c_str());
    EXPECT_EQ(std::string(kArchive.GetColumnName(0)), "Del");
    EXPECT_EQ(std::string(kArchive.GetColumnName(2)), std::string(31, 'c'));
    for (int i = 0; i < 3; ++i) {
        kArchive.AddRow();
        kArchive.PutInt("N", i);
    }
    kArchive.PutString(std::string(31, 'c').c_str(), std::string(300, 's').c_str());
    // A column added later gives every row a new cell.
    kArchive.AddColumn(CELL_FLOAT, "F");
    kArchive.PutFloat("F", 1.5f);
    kArchive.PutInt("F", 3);
    std::int32_t iValue = -1;
    kArchive.FirstRow();
    kArchive.NextRow();
    kArchive.NextRow();
    kArchive.NextRow();
    EXPECT_EQ(kArchive.CurrentRow(), 0);
    // Deleting the last row leaves the index on the new last row.
    kArchive.NextRow();
    kArchive.NextRow();
    EXPECT_TRUE(kArchive.DeleteCurrentRow());
    EXPECT_EQ(kArchive.RowCount(), 2);
    EXPECT_EQ(kArchive.CurrentRow(), 1);
    kArchive.GetInt("N", iValue);
    EXPECT_EQ(iValue, 1);
    kArchive.PutInt("N", 11);
    // Selecting another section and back keeps the changes.
    kArchive.AddSection("B");
    kArchive.AddSection("A");
    kArchive.AddColumn(CELL_INT, "Second");
    ASSERT_TRUE(kArchive.SelectSection("A"));
    EXPECT_EQ(kArchive.ColumnCount(), 4);
    kArchive.NextRow();
    kArchive.GetInt("N", iValue);
    EXPECT_EQ(iValue, 11);
    ASSERT_TRUE(kArchive.Close());

    kArchive.Load("r.svg");
    ASSERT_FALSE(kArchive.IsInvalid());
    EXPECT_EQ(kArchive.SectionCount(), 3);
    ASSERT_TRUE(kArchive.SelectSection("A"));
    EXPECT_EQ(kArchive.ColumnCount(), 4);
    EXPECT_EQ(kArchive.RowCount(), 2);
    std::string kText;
    kArchive.GetString(std::string(31, 'c').c_str(), kText);
    EXPECT_EQ(kText, std::string());
    kArchive.NextRow();
    kArchive.GetInt("N", iValue);
    EXPECT_EQ(iValue, 11);
    // The first of two sections of one name.
    kArchive.SelectSection("B");
    kArchive.SelectSection("A");
    EXPECT_EQ(kArchive.ColumnCount(), 4);
    EXPECT_TRUE(kArchive.DeleteCurrentRow());
    EXPECT_TRUE(kArchive.DeleteCurrentRow());
    EXPECT_FALSE(kArchive.DeleteCurrentRow());
    kArchive.Close();
}

TEST_F(SaveArchiveTest, LongTextsAreCutTo255)
{
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Create("t.svg");
    kArchive.AddSection("T");
    kArchive.AddColumn(CELL_STRING, "S");
    kArchive.AddRow();
    kArchive.PutString("S", std::string(300, 'x').c_str());
    ASSERT_TRUE(kArchive.Close());
    kArchive.Load("t.svg");
    char acBuffer[256];
    kArchive.GetString("S", acBuffer);
    EXPECT_EQ(std::string(acBuffer), std::string(255, 'x'));
    kArchive.Close();
}

TEST_F(SaveArchiveTest, TwoArchivesOfOneFileKeepTheirWorkingFiles)
{
    SaveArchive kFirst(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kFirst.Create("same.bin");
    kFirst.AddSection("One");
    kFirst.AddColumn(CELL_INT, "Id");
    kFirst.AddRow();
    kFirst.PutInt("Id", 1);
    kFirst.AddSection("Two");
    ASSERT_TRUE(kFirst.Close());
    kFirst.Load("same.bin");
    SaveArchive kSecond(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kSecond.Load("same.bin");
    ASSERT_FALSE(kSecond.IsInvalid());
    // Another archive built meanwhile deletes nothing of theirs.
    SaveArchive kThird(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    DeleteTempFiles();
    kSecond.SelectSection("One");
    kSecond.PutInt("Id", 2);
    ASSERT_TRUE(kSecond.Close());
    ASSERT_TRUE(kFirst.SelectSection("One"));
    std::int32_t iValue = 0;
    kFirst.GetInt("Id", iValue);
    EXPECT_EQ(iValue, 1);
    kFirst.SelectSection("Two");
    kFirst.SelectSection("One");
    kFirst.GetInt("Id", iValue);
    EXPECT_EQ(iValue, 1);
    kFirst.Close();
    kFirst.Load("same.bin");
    kFirst.GetInt("Id", iValue);
    EXPECT_EQ(iValue, 2);
    kFirst.Close();
    // No working file is left behind.
    for (const auto& kEntry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(kEntry.path().extension().string() == ".TMP", false) << kEntry.path();
}

// A section gets a working file only once it changes: reading an archive, however many
// sections it holds, writes no file (the Load screen reads two archives per game loaded).
TEST_F(SaveArchiveTest, AnArchiveThatIsOnlyReadWritesNoFile)
{
    auto kWorkingFiles = [] {
        int n = 0;
        for (const auto& kEntry : std::filesystem::directory_iterator("."))
            n += kEntry.path().extension().string() == ".TMP";
        return n;
    };
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Create("many.bin");
    for (int i = 0; i < 300; ++i) {
        kArchive.AddSection(("S" + std::to_string(i)).c_str());
        kArchive.AddColumn(CELL_INT, "Id");
        kArchive.AddRow();
        kArchive.PutInt("Id", i);
    }
    ASSERT_TRUE(kArchive.Close());
    ASSERT_EQ(kWorkingFiles(), 0);

    kArchive.Load("many.bin");
    ASSERT_FALSE(kArchive.IsInvalid());
    std::int32_t iValue = -1;
    for (int i : {299, 0, 150}) {
        ASSERT_TRUE(kArchive.SelectSection(("S" + std::to_string(i)).c_str()));
        kArchive.GetInt("Id", iValue);
        EXPECT_EQ(iValue, i);
    }
    EXPECT_EQ(kWorkingFiles(), 0);
    // A change gets its file when the section is left, and reaches the archive's file.
    kArchive.PutInt("Id", 7);
    kArchive.SelectSection("S1");
    EXPECT_EQ(kWorkingFiles(), 1);
    kArchive.SelectSection("S150");
    kArchive.GetInt("Id", iValue);
    EXPECT_EQ(iValue, 7);
    ASSERT_TRUE(kArchive.Close());
    EXPECT_EQ(kWorkingFiles(), 0);
    kArchive.Load("many.bin");
    kArchive.SelectSection("S150");
    kArchive.GetInt("Id", iValue);
    EXPECT_EQ(iValue, 7);
    kArchive.SelectSection("S299");
    kArchive.GetInt("Id", iValue);
    EXPECT_EQ(iValue, 299);
    kArchive.Close();
}

TEST_F(SaveArchiveTest, AWriteThatFailsKeepsTheOldFile)
{
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Create("Missing/folder.svg");
    kArchive.AddSection("S");
    EXPECT_FALSE(kArchive.Close());
    EXPECT_FALSE(std::filesystem::exists("Missing"));
    // An invalid archive has nothing to write.
    kArchive.AddSection("S");
    EXPECT_EQ(kArchive.SectionCount(), 0);
    // A path longer than a file name holds is never cut to another file's name.
    const std::string kLong = std::string(250, 'n') + ".svg";
    kArchive.Create(kLong.c_str());
    kArchive.AddSection("S");
    EXPECT_FALSE(kArchive.Close());
    WriteBytes(kLong.substr(0, 255), MixedArchive());
    kArchive.Load((kLong.substr(0, 255) + "extra").c_str());
    EXPECT_TRUE(kArchive.IsInvalid());
}
