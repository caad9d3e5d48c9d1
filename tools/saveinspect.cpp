// saveinspect: prints what a save archive holds (a player profile "Save/<name>.svg" or a
// saved-game file "Save/Games/<name>Arcade.bin" / "...Champ.bin"): every section with its
// columns and the cells of every row. A file that is not a whole, undamaged archive gives
// an error line and exit status 1. With --slot N a saved-game file shows one saved game: the
// rows of each section whose "Id" is N, one value per line by column name.
#include "game/career/SaveArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* TypeName(int iType)
{
    switch (iType) {
    case CELL_STRING:
        return "text";
    case CELL_INT:
        return "int";
    case CELL_FLOAT:
        return "float";
    case CELL_BYTE:
        return "byte";
    case CELL_BOOL:
        return "bool";
    case CELL_RAW:
        return "raw";
    default:
        return "unknown";
    }
}

int Fail(const char* pcPath, const char* pcWhy)
{
    std::fprintf(stderr, "saveinspect: %s: %s\n", pcPath, pcWhy);
    return 1;
}

void PrintArchive(SaveArchive& kArchive, bool bProfile)
{
    if (bProfile && kArchive.SelectSection("UserProfile") && kArchive.RowCount() > 0) {
        // A profile's fields, one per line.
        std::printf("profile\n");
        for (int c = 1; c < kArchive.ColumnCount(); ++c) {
            std::string kValue;
            kArchive.FormatCell(c, kValue);
            std::printf("  %s = %s\n", kArchive.GetColumnName(c), kValue.c_str());
        }
    }
    for (int s = 0; s < kArchive.SectionCount(); ++s) {
        kArchive.SelectSectionAt(s);
        std::printf("section \"%s\": %d columns, %d rows\n", kArchive.GetSectionName(s), kArchive.ColumnCount(),
                    kArchive.RowCount());
        for (int c = 0; c < kArchive.ColumnCount(); ++c)
            std::printf("  column %d: %s (%s)\n", c, kArchive.GetColumnName(c), TypeName(kArchive.GetColumnType(c)));
        kArchive.FirstRow();
        for (int r = 0; r < kArchive.RowCount(); ++r) {
            std::printf("  row %d:", r);
            for (int c = 0; c < kArchive.ColumnCount(); ++c) {
                std::string kValue;
                kArchive.FormatCell(c, kValue);
                if (kArchive.GetColumnType(c) == CELL_STRING)
                    std::printf(" %s=\"%s\"", kArchive.GetColumnName(c), kValue.c_str());
                else
                    std::printf(" %s=%s", kArchive.GetColumnName(c), kValue.c_str());
            }
            std::printf("\n");
            kArchive.NextRow();
        }
    }
}

// The rows of slot iSlot, section by section; false when "Main" has no row of it.
bool PrintSlot(SaveArchive& kArchive, int iSlot)
{
    bool bFound = false;
    for (int s = 0; s < kArchive.SectionCount(); ++s) {
        kArchive.SelectSectionAt(s);
        int iRow = 0;
        kArchive.FirstRow();
        for (int r = 0; r < kArchive.RowCount(); ++r, kArchive.NextRow()) {
            std::int32_t iId = -1;
            kArchive.GetInt("Id", iId);
            if (iId != iSlot || iSlot < 0)
                continue;
            bFound = bFound || s == 0;
            if (iRow == 0)
                std::printf("section \"%s\"\n", kArchive.GetSectionName(s));
            std::printf("  row %d:\n", iRow++);
            for (int c = 0; c < kArchive.ColumnCount(); ++c) {
                if (std::strcmp(kArchive.GetColumnName(c), ARCHIVE_DELETE_COLUMN) == 0)
                    continue;
                std::string kValue;
                kArchive.FormatCell(c, kValue);
                if (kArchive.GetColumnType(c) == CELL_STRING)
                    kValue = "\"" + kValue + "\"";
                std::printf("    %s = %s\n", kArchive.GetColumnName(c), kValue.c_str());
            }
        }
    }
    return bFound;
}

} // namespace

int main(int iArgc, char** ppcArgv)
{
    int iSlot = -1;
    bool bSlot = false;
    if (iArgc == 4 && std::strcmp(ppcArgv[1], "--slot") == 0) {
        char* pcEnd = nullptr;
        long lSlot = std::strtol(ppcArgv[2], &pcEnd, 10);
        if (*ppcArgv[2] == '\0' || *pcEnd != '\0' || lSlot < 0 || lSlot > 1000000) {
            std::fprintf(stderr, "saveinspect: --slot takes a slot number from 0\n");
            return 2;
        }
        iSlot = static_cast<int>(lSlot);
        bSlot = true;
    } else if (iArgc != 2) {
        std::fprintf(stderr, "usage: saveinspect [--slot N] FILE\n");
        return 2;
    }
    const char* pcPath = ppcArgv[iArgc - 1];
    std::FILE* pkFile = std::fopen(pcPath, "rb");
    if (!pkFile)
        return Fail(pcPath, std::strerror(errno));
    char acSignature[ARCHIVE_SIGNATURE_SIZE] = {};
    std::size_t uiRead = std::fread(acSignature, 1, sizeof(acSignature), pkFile);
    std::fclose(pkFile);
    bool bProfile = uiRead == sizeof(acSignature) && std::memcmp(acSignature, PROFILE_SIGNATURE, 8) == 0;
    bool bSavedGame = uiRead == sizeof(acSignature) && std::memcmp(acSignature, SAVED_GAME_SIGNATURE, 8) == 0;
    if (!bProfile && !bSavedGame)
        return Fail(pcPath, "not a save archive (its first 8 bytes are neither \"VERSION1\" nor \"SAV 1.00\")");

    // The archive keeps working files in the current folder: use a folder of our own.
    char* pcAbsolute = realpath(pcPath, nullptr);
    char acWork[] = "/tmp/saveinspect_XXXXXX";
    if (!pcAbsolute || !mkdtemp(acWork) || chdir(acWork) != 0) {
        std::free(pcAbsolute);
        return Fail(pcPath, "cannot make a working folder");
    }
    int iStatus = 0;
    {
        SaveArchive kArchive(bProfile ? PROFILE_SIGNATURE : SAVED_GAME_SIGNATURE,
                             bProfile ? PROFILE_CHECKSUM_CAPACITY : SAVED_GAME_CHECKSUM_CAPACITY);
        kArchive.Load(pcAbsolute);
        if (kArchive.IsInvalid()) {
            iStatus = Fail(pcPath, "damaged archive (checksum, section offsets, counts or cells do not match the file)");
        } else if (bSlot) {
            std::printf("%s: saved game in slot %d\n", pcPath, iSlot);
            if (!bSavedGame || !PrintSlot(kArchive, iSlot))
                iStatus = Fail(pcPath, bSavedGame ? "no saved game in that slot" : "not a saved-game file");
            kArchive.Close();
        } else {
            std::printf("%s: %s, %d sections\n", pcPath, bProfile ? "player profile" : "saved games",
                        kArchive.SectionCount());
            PrintArchive(kArchive, bProfile);
            kArchive.Close();
        }
    }
    std::free(pcAbsolute);
    if (chdir("/") == 0)
        rmdir(acWork);
    return iStatus;
}
