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
    rmdir(acWork);
    return 0;
}
