// Writes seed inputs of player_profile_fuzz into the folder given: profiles saved by the
// profile code (the defaults; every field set, with key and joystick bindings) and one
// written column by column with values out of range and a key bound twice. Each seed is
// a joystick-count byte and the file without its signature and checksum.
#include "game/career/CPlayerProfile.h"
#include "game/career/SaveArchive.h"
#include "game/career/tests/ProfileEveryField.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void WriteSeed(const std::string& kFolder, const char* pcSeed, const std::string& kProfileName, std::uint8_t ucJoysticks)
{
    std::FILE* pkIn = std::fopen(GetProfilePath(kProfileName).c_str(), "rb");
    if (!pkIn)
        return;
    std::vector<std::uint8_t> kBytes;
    int c;
    while ((c = std::fgetc(pkIn)) != EOF)
        kBytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(pkIn);
    if (kBytes.size() < 12)
        return;
    kBytes[11] = ucJoysticks;
    std::FILE* pkOut = std::fopen((kFolder + "/" + pcSeed).c_str(), "wb");
    if (!pkOut)
        return;
    std::fwrite(kBytes.data() + 11, 1, kBytes.size() - 11, pkOut);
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
    const std::string kFolder = pcFolder;
    std::free(pcFolder);
    char acWork[] = "/tmp/player_profile_seeds_XXXXXX";
    if (!mkdtemp(acWork) || chdir(acWork) != 0)
        return 1;
    std::filesystem::create_directories("Save");
    SetArchiveDiskSync(false);

    CPlayerProfile& kProfile = GetCurrentProfile();
    kProfile.SetDefaults();
    SaveProfile("Defaults");
    WriteSeed(kFolder, "defaults", "Defaults", 0);

    SetEveryProfileField(kProfile);
    SaveProfile("Every Field");
    WriteSeed(kFolder, "every_field", "Every Field", 2);

    {
        SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
        kArchive.Create(GetProfilePath("Odd").c_str());
        FillOutOfRangeProfile(kArchive);
        kArchive.Close();
        WriteSeed(kFolder, "odd_values", "Odd", 1);
    }
    std::filesystem::remove_all(std::filesystem::path(acWork));
    return 0;
}
