// Fuzz target of the save-archive reader. The input is an archive without its signature and
// checksum: the target puts a valid signature and the right checksum in front, so the
// fuzzer spends its time in the header, offset and blob checks rather than on the sum. The
// input is also parsed as one section blob, whose memory must stay within a bound of its
// size. A loaded archive is then used: every cell formatted, a cell changed, written back,
// loaded again and compared.
#include "game/career/SaveArchive.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool EnterWorkFolder()
{
    static bool s_bEntered = false;
    if (s_bEntered)
        return true;
    if (chdir(win32_testing::ProcessScratchFolder("save_archive_fuzz").c_str()) != 0)
        return false;
    SetArchiveDiskSync(false);
    s_bEntered = true;
    return true;
}

std::string Dump(SaveArchive& kArchive)
{
    std::string kText;
    for (int s = 0; s < kArchive.SectionCount(); ++s) {
        if (!kArchive.SelectSectionAt(s))
            continue;
        kText += kArchive.GetSectionName(s);
        kText += '\n';
        for (int c = 0; c < kArchive.ColumnCount(); ++c) {
            kText += kArchive.GetColumnName(c);
            kText += std::to_string(kArchive.GetColumnType(c));
        }
        kArchive.FirstRow();
        for (int r = 0; r < kArchive.RowCount(); ++r) {
            for (int c = 0; c < kArchive.ColumnCount(); ++c) {
                std::string kCell;
                kArchive.FormatCell(c, kCell);
                kText += kCell;
                kText += '|';
            }
            kArchive.NextRow();
        }
    }
    return kText;
}

// Memory the parsed section holds. The reader keeps it within a small multiple of the
// input's size whatever the counts say.
std::size_t HeldBytes(const ArchiveSectionData& kData)
{
    std::size_t uiBytes = kData.kRows.capacity() * sizeof(std::vector<ArchiveCell>) +
                          kData.kColumnNames.capacity() * sizeof(std::string) +
                          kData.kColumnTypes.capacity() * sizeof(std::int32_t);
    for (const std::string& kName : kData.kColumnNames)
        uiBytes += kName.capacity();
    for (const std::vector<ArchiveCell>& kRow : kData.kRows) {
        uiBytes += kRow.capacity() * sizeof(ArchiveCell);
        for (const ArchiveCell& kCell : kRow)
            uiBytes += kCell.kText.capacity();
    }
    return uiBytes;
}
constexpr std::size_t kHeldBytesPerInputByte = 64;
constexpr std::size_t kHeldBytesFloor = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pucData, std::size_t uiSize)
{
    if (!EnterWorkFolder())
        return 0;
    ArchiveSectionData kBlob;
    ParseSectionBlob(pucData, uiSize, kBlob);
    if (HeldBytes(kBlob) > kHeldBytesPerInputByte * uiSize + kHeldBytesFloor)
        std::abort();

    int iCapacity = uiSize > 0 && (pucData[0] & 1) ? SAVED_GAME_CHECKSUM_CAPACITY : PROFILE_CHECKSUM_CAPACITY;
    std::vector<std::uint8_t> kFile(PROFILE_SIGNATURE, PROFILE_SIGNATURE + 8);
    kFile.resize(12, 0);
    kFile.insert(kFile.end(), pucData, pucData + uiSize);
    std::int32_t iSum = ArchiveChecksum(kFile.data(), kFile.size(), iCapacity);
    for (int i = 0; i < 4; ++i)
        kFile[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(iSum) >> (8 * i));
    std::FILE* pkFile = std::fopen("input.svg", "wb");
    if (!pkFile)
        return 0;
    std::fwrite(kFile.data(), 1, kFile.size(), pkFile);
    std::fclose(pkFile);

    SaveArchive kArchive(PROFILE_SIGNATURE, iCapacity);
    kArchive.Load("input.svg");
    if (kArchive.IsInvalid())
        return 0;
    // Every section's cells within the file's bytes, as the reader promises.
    std::size_t uiCells = 0;
    for (int s = 0; s < kArchive.SectionCount(); ++s)
        if (kArchive.SelectSectionAt(s))
            uiCells += static_cast<std::size_t>(kArchive.RowCount()) * static_cast<std::size_t>(kArchive.ColumnCount());
    if (uiCells > kFile.size())
        std::abort();
    std::string kBefore = Dump(kArchive);
    kArchive.PeekRowCount(0);
    if (kArchive.SelectSectionAt(0) && kArchive.RowCount() > 0) {
        kArchive.PutInt(kArchive.GetColumnName(kArchive.ColumnCount() - 1), 1);
        kArchive.DeleteCurrentRow();
        kArchive.AddRow();
    }
    kArchive.AddSection("Added");
    kArchive.AddColumn(CELL_STRING, "Text");
    kArchive.AddRow();
    kArchive.PutString("Text", kBefore.c_str());
    if (!kArchive.Close())
        std::abort();
    SaveArchive kAgain(PROFILE_SIGNATURE, iCapacity);
    kAgain.Load("input.svg");
    if (kAgain.IsInvalid())
        std::abort();
    kAgain.SelectSection("Added");
    for (int s = kAgain.SectionCount() - 1; s >= 0; --s)
        if (std::string(kAgain.GetSectionName(s)) == "Added") {
            kAgain.SelectSectionAt(s);
            break;
        }
    std::string kStored;
    kAgain.GetString("Text", kStored);
    // A text ends at its first NUL when it is put.
    if (kStored != std::string(kBefore.c_str()).substr(0, ARCHIVE_TEXT_MAX))
        std::abort();
    kAgain.Close();
    return 0;
}
