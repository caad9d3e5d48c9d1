// Fuzz target of the player profile: the input is "Save/Fuzz.svg" without its signature and
// checksum (the target puts a valid signature and the right sum in front, so the fuzzer
// spends its time in the profile's sections and columns). The first byte tells how many
// joysticks are present. The profile is loaded as the game loads it, every value is
// checked against the range the rest of the game indexes with, a new game takes the
// player from it, and the profile is saved (at exit, or by name) and loaded back field
// for field.
#include "platform/win32/Win32Debug.h"
#include "game/career/CBinaryFile.h"
#include "game/career/CGame.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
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

constexpr const char* NAME = "Fuzz";

bool EnterWorkFolder()
{
    static bool s_bEntered = false;
    if (s_bEntered)
        return true;
    if (chdir(win32_testing::ProcessScratchFolder("player_profile_fuzz").c_str()) != 0)
        return false;
    std::filesystem::create_directories("Save");
    SetArchiveDiskSync(false);
    // The profile code's log lines (a damaged file on nearly every input) are not needed.
    KartSetDebugOutputSink([](const char*) {});
    s_bEntered = true;
    return true;
}

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// What the rest of the game indexes with the profile's values.
void CheckRanges(const CPlayerProfile& kProfile, int iJoysticks)
{
    Check(kProfile.KartNumber >= 0 && kProfile.KartNumber < RACING_NUMBER_LIMIT);
    for (int iSkin : kProfile.PreferedSkin)
        Check(iSkin == ClampColour(iSkin));
    for (int iKart : kProfile.PreferredPrebuiltKart)
        Check(iKart >= 0);
    for (int iValue : kProfile.ForceFeedbackValue)
        Check(iValue >= 0 && iValue <= 100);
    Check(kProfile.MultiServerPort >= 1 && kProfile.MultiServerPort <= 65535);
    Check(kProfile.MultiServerTemperature >= 0 && kProfile.MultiServerTemperature <= 3);
    Check(kProfile.MultiServerClass >= 0 && kProfile.MultiServerClass <= 2);
    Check(kProfile.ActiveJoystick >= -1 && kProfile.ActiveJoystick < iJoysticks);
}

bool SameValues(const CPlayerProfile& a, const CPlayerProfile& b)
{
    auto Same = [](const auto& x, const auto& y) { return std::equal(std::begin(x), std::end(x), std::begin(y)); };
    return a.KeyBindings == b.KeyBindings && a.JoyBindings == b.JoyBindings && a.ActiveJoystick == b.ActiveJoystick &&
           a.JoystickType == b.JoystickType && a.ForceFeedback == b.ForceFeedback &&
           Same(a.ForceFeedbackValue, b.ForceFeedbackValue) && a.UserName == b.UserName &&
           a.KartNumber == b.KartNumber && Same(a.PreferedSkin, b.PreferedSkin) &&
           Same(a.PreferredPrebuiltKart, b.PreferredPrebuiltKart) && a.MultiServerName == b.MultiServerName &&
           a.MultiServerPort == b.MultiServerPort && a.MultiServerTemperature == b.MultiServerTemperature &&
           a.MultiServerClass == b.MultiServerClass;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pucData, std::size_t uiSize)
{
    if (!EnterWorkFolder() || uiSize == 0)
        return 0;
    const int iJoysticks = pucData[0] % 4;
    ++pucData;
    --uiSize;
    std::vector<std::uint8_t> kFile(PROFILE_SIGNATURE, PROFILE_SIGNATURE + 8);
    kFile.resize(12, 0);
    kFile.insert(kFile.end(), pucData, pucData + uiSize);
    const std::int32_t iSum = ArchiveChecksum(kFile.data(), kFile.size(), PROFILE_CHECKSUM_CAPACITY);
    for (int i = 0; i < 4; ++i)
        kFile[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(iSum) >> (8 * i));
    std::FILE* pkFile = std::fopen(GetProfilePath(NAME).c_str(), "wb");
    if (!pkFile)
        return 0;
    std::fwrite(kFile.data(), 1, kFile.size(), pkFile);
    std::fclose(pkFile);

    int iSelected = -2;
    SetProfileInputHooks({[iJoysticks] { return iJoysticks; }, [&iSelected](std::uint8_t uc) { iSelected = uc; }});
    CPlayerProfile& kProfile = GetCurrentProfile();
    // Nothing of the last input is saved over this one.
    kProfile.UserName.clear();
    LoadProfile(NAME);
    // A damaged input is kept beside it: the copy goes, so every input finds the name free.
    std::remove((GetProfilePath(NAME) + ".damaged").c_str());
    CheckRanges(kProfile, iJoysticks);
    Check(iSelected == (kProfile.ActiveJoystick < 0 ? 255 : kProfile.ActiveJoystick));

    // A new game's player comes from the profile.
    {
        CMenuGame kGame;
        kGame.NewGame(GAME_MULTIPLAYER);
        kGame.NewGame(GAME_ARCADE_SINGLE);
        const CPilotProfile* pkPlayer = kGame.LocalPlayerEntry();
        Check(pkPlayer && pkPlayer->Name == kProfile.UserName);
        for (int iClass = 0; iClass < 3; ++iClass) {
            RgbaColour kColour;
            pkPlayer->GetColourRgb(kColour, iClass);
            Check(!pkPlayer->GetKartSkinPath(iClass).empty() && !pkPlayer->GetPilotSkinPath(iClass).empty());
            GetPreferredPrebuiltKart(iClass);
        }
        kProfile.TakeFromLocalPlayer();
    }

    // Saved at exit over its file (only when the name it holds now names an existing one),
    // else under its name as the profile screen saves it; then loaded back: every value
    // comes back as it was.
    const std::string kName = kProfile.UserName;
    if (!IsValidProfileName(kName))
        return 0;
    // A file in any letter case counts, as the profile code counts it.
    const bool bHasFile = FileExists(GetProfilePath(kName).c_str());
    Check(SaveCurrentProfile() == bHasFile);
    if (!bHasFile)
        Check(SaveProfile(kName));
    const CPlayerProfile kSaved = kProfile;
    kProfile.SetDefaults();
    kProfile.UserName.clear();
    LoadProfile(kName);
    Check(SameValues(kProfile, kSaved));
    kProfile.UserName.clear();
    std::remove(GetProfilePath(kName).c_str());
    return 0;
}
