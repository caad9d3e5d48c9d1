// Writes seed inputs of save_archive_fuzz into the folder given: archives made by the
// archive code, without their signature and checksum (the target puts them in front).
#include "game/career/SaveArchive.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void WriteSeed(const std::string& kFolder, const char* pcName, void (*pfnFill)(SaveArchive&))
{
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Create("seed.svg");
    pfnFill(kArchive);
    kArchive.Close();
    std::FILE* pkIn = std::fopen("seed.svg", "rb");
    if (!pkIn)
        return;
    std::vector<unsigned char> kBytes;
    int c;
    while ((c = std::fgetc(pkIn)) != EOF)
        kBytes.push_back(static_cast<unsigned char>(c));
    std::fclose(pkIn);
    std::remove("seed.svg");
    if (kBytes.size() < 12)
        return;
    std::FILE* pkOut = std::fopen((kFolder + "/" + pcName).c_str(), "wb");
    if (!pkOut)
        return;
    std::fwrite(kBytes.data() + 12, 1, kBytes.size() - 12, pkOut);
    std::fclose(pkOut);
}

void PutInt(std::vector<unsigned char>& kBytes, std::int32_t iValue)
{
    for (int i = 0; i < 4; ++i)
        kBytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(iValue) >> (8 * i)));
}

// One section of columns of unknown types (no bytes in a row) over many rows, written as
// bytes: the archive code adds only the known types. With iOdd columns of them the cells
// outnumber the blob's bytes and the reader refuses it.
void WriteOddColumnsSeed(const std::string& kFolder, const char* pcName, int iOdd)
{
    ArchiveSectionData kData;
    kData.kName = "Odd";
    kData.kColumnNames = {ARCHIVE_DELETE_COLUMN, "Text"};
    kData.kColumnTypes = {CELL_BOOL, CELL_STRING};
    for (int i = 0; i < iOdd; ++i) {
        kData.kColumnNames.push_back("Odd" + std::to_string(i));
        kData.kColumnTypes.push_back(i % 2 ? 9 : -3);
    }
    kData.kRows.assign(300, std::vector<ArchiveCell>(kData.kColumnNames.size()));
    for (std::vector<ArchiveCell>& kRow : kData.kRows)
        kRow[1].kText = "row";
    const std::vector<std::uint8_t> kBlob = BuildSectionBlob(kData);
    // Section count, name, second name, one offset, header length: offsets count the 12
    // bytes of signature and checksum the target puts in front.
    std::vector<unsigned char> kBytes;
    PutInt(kBytes, 1);
    for (char c : std::string("seed.svg"))
        kBytes.push_back(static_cast<unsigned char>(c));
    kBytes.push_back(BINARY_STRING_END);
    kBytes.push_back(BINARY_STRING_END);
    const std::int32_t iHeaderLength = static_cast<std::int32_t>(12 + kBytes.size() + 8);
    PutInt(kBytes, iHeaderLength);
    PutInt(kBytes, iHeaderLength);
    kBytes.insert(kBytes.end(), kBlob.begin(), kBlob.end());
    std::FILE* pkOut = std::fopen((kFolder + "/" + pcName).c_str(), "wb");
    if (!pkOut)
        return;
    std::fwrite(kBytes.data(), 1, kBytes.size(), pkOut);
    std::fclose(pkOut);
}

} // namespace

int main(int iArgc, char** ppcArgv)
{
    if (iArgc < 2)
        return 1;
    char* pcFolder = realpath(ppcArgv[1], nullptr);
    if (!pcFolder)
        return 1;
    std::string kFolder = pcFolder;
    std::free(pcFolder);
    char acWork[] = "/tmp/save_archive_seeds_XXXXXX";
    if (!mkdtemp(acWork) || chdir(acWork) != 0)
        return 1;
    WriteSeed(kFolder, "one_int", [](SaveArchive& kArchive) {
        kArchive.AddSection("Main");
        kArchive.AddColumn(CELL_INT, "Id");
        kArchive.AddRow();
        kArchive.PutInt("Id", 7);
    });
    WriteSeed(kFolder, "every_type", [](SaveArchive& kArchive) {
        kArchive.AddSection("Mixed");
        kArchive.AddColumn(CELL_STRING, "Text");
        kArchive.AddColumn(CELL_INT, "Int");
        kArchive.AddColumn(CELL_FLOAT, "Float");
        kArchive.AddColumn(CELL_BYTE, "Byte");
        kArchive.AddColumn(CELL_BOOL, "Bool");
        kArchive.AddColumn(CELL_RAW, "Raw");
        for (int i = 0; i < 3; ++i) {
            kArchive.AddRow();
            kArchive.PutString("Text", "row");
            kArchive.PutInt("Int", i);
            kArchive.PutFloat("Float", 0.5f * static_cast<float>(i));
        }
        kArchive.AddSection("Empty");
    });
    WriteOddColumnsSeed(kFolder, "odd_columns", 2);
    WriteOddColumnsSeed(kFolder, "odd_columns_too_many", 64);
    rmdir(acWork);
    return 0;
}
