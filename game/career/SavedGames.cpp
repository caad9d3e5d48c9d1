// The saved-game files of a profile: lists, slot count, save, load and delete, and the
// slot rules (free slot, deleting and renumbering a slot's rows).
#include "game/career/SavedGames.h"

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/career/SaveArchive.h"
#include "game/career/SavedGameColumns.h"
#include "game/shell/MenuServices.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Sections in the order a slot's rows are deleted from them ("Main" first).
constexpr const char* DELETE_ORDER[SAVED_GAME_SECTION_COUNT] = {
    SECTION_MAIN,       SECTION_CONTESTANTS, SECTION_FRONT_TIRES, SECTION_REAR_TIRES, SECTION_FRONT_BRAKE,
    SECTION_REAR_BRAKE, SECTION_ENGINE,      SECTION_FRAME,       SECTION_CROWN,      SECTION_PLAYERS,
    SECTION_CIRCUITS,   SECTION_CHOSEN,      SECTION_FLOW,        SECTION_AI,         SECTION_AMATEURS};
// Names tried for a damaged file kept aside: ".damaged", ".damaged1" ... ".damaged99".
constexpr int DAMAGED_NAME_TRIES = 100;

std::function<std::string()>& DateSource()
{
    static std::function<std::string()> s_kSource;
    return s_kSource;
}

void Log(const std::string& kLine)
{
    OutputDebugStringA((kLine + "\n").c_str());
}

// The row's "Id", or INT_MIN when the row has no int "Id".
int RowId(const SaveArchive& kArchive)
{
    std::int32_t iId = INT_MIN;
    kArchive.GetInt("Id", iId);
    return iId;
}

// Makes the first row whose "Id" is iId the current row of the selected section.
bool SelectRowWithId(SaveArchive& kArchive, int iId)
{
    kArchive.FirstRow();
    for (int r = 0; r < kArchive.RowCount(); ++r) {
        if (RowId(kArchive) == iId)
            return true;
        kArchive.NextRow();
    }
    return false;
}

const char* CategoryText(int iCategory, bool bArcade)
{
    switch (iCategory) {
    case 2:
        return bArcade ? "250cc" : "250";
    case 1:
        return bArcade ? "125cc" : "125";
    default:
        return bArcade ? "100cc" : "100";
    }
}

// Renames a damaged file to a free name beside it and tells the player; false (the file
// where it was) when no name is free or the rename fails.
bool KeepDamagedFile(const std::string& kPath)
{
    const std::string kFile = KartResolvePath(kPath.c_str());
    for (int i = 0; i < DAMAGED_NAME_TRIES; ++i) {
        std::string kAside = kFile + DAMAGED_SAVES_SUFFIX + (i == 0 ? std::string() : std::to_string(i));
        std::error_code kError;
        if (std::filesystem::exists(kAside, kError) || kError)
            continue;
        if (std::rename(kFile.c_str(), kAside.c_str()) != 0)
            break;
        Log("Saved games: " + kPath + " is damaged; it is kept as " + kAside);
        ReportFileTrouble(FileTrouble::SET_ASIDE, kPath, std::filesystem::path(kAside).filename().string());
        return true;
    }
    Log("Saved games: " + kPath + " is damaged and cannot be kept aside");
    ReportFileTrouble(FileTrouble::SET_ASIDE, kPath);
    return false;
}

// A file that is there but cannot be read as a saved-game archive goes aside, so that the
// lists show the player why they are empty and the next save starts a new file.
void SetAsideUnreadable(const std::string& kPath, const SaveArchive& kArchive)
{
    if (kArchive.IsInvalid() && SaveArchive::FileExists(kPath.c_str()))
        KeepDamagedFile(kPath);
}

// A save that wrote nothing: a log line, and the player is told.
bool NotSaved(const std::string& kPath, const std::string& kWhy)
{
    Log("Saved games: " + kPath + ": " + kWhy);
    ReportFileTrouble(FileTrouble::NOT_SAVED, kPath);
    return false;
}

std::vector<std::string> ListSaves(bool bArcade)
{
    std::vector<std::string> kList;
    const std::string kPath = GetSavedGamesPath(bArcade);
    if (!kPath.empty() && SaveArchive::FileExists(kPath.c_str())) {
        SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        kArchive.Load(kPath.c_str());
        SetAsideUnreadable(kPath, kArchive);
        if (!kArchive.IsInvalid() && kArchive.SelectSection(SECTION_MAIN)) {
            // The entry of each slot number from the first row that bears it, in one pass
            // over the rows (a file may hold any number of them).
            const int iRows = kArchive.RowCount();
            std::map<int, std::string> kEntries;
            kArchive.FirstRow();
            for (int r = 0; r < iRows; ++r, kArchive.NextRow()) {
                const int iId = RowId(kArchive);
                if (iId < 0 || iId >= iRows || kEntries.count(iId))
                    continue;
                std::string kTrack;
                std::string kDate;
                std::int32_t iCategory = 0;
                kArchive.GetString("TrackName", kTrack);
                kArchive.GetString("SavedDate", kDate);
                kArchive.GetInt("CategoryId", iCategory);
                kEntries[iId] = kTrack + "|" + CategoryText(iCategory, bArcade) + "|" + kDate;
            }
            // A number that no row bears ends the list.
            for (int s = 0; s < iRows && kEntries.count(s); ++s)
                kList.push_back(std::move(kEntries[s]));
        }
        kArchive.Close();
    }
    if (CMenuGame* pkMenu = GetCurrentMenuGame())
        (bArcade ? pkMenu->ArcadeSaves() : pkMenu->ChampionshipSaves()) = kList;
    return kList;
}

bool HasGameToSave()
{
    CMenuGame* pkMenu = GetCurrentMenuGame();
    return GetCurrentGameType() && pkMenu && pkMenu->GetDescription() && pkMenu->GetRosterSize() > 0;
}

bool SaveGame(bool bArcade, int iSlot)
{
    const std::string kPath = GetSavedGamesPath(bArcade);
    if (kPath.empty() || iSlot < -1 || !HasGameToSave())
        return false;
    std::error_code kError;
    std::filesystem::create_directories(KartResolvePathForCreate(SAVED_GAMES_FOLDER), kError);
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    const bool bExists = SaveArchive::FileExists(kPath.c_str());
    if (bExists)
        kArchive.Load(kPath.c_str());
    int iId = 0;
    bool bFresh = false;
    if (bExists && !kArchive.IsInvalid()) {
        iId = iSlot == -1 ? NextFreeSlot(kArchive) : iSlot;
    } else {
        // A damaged file is never written over: it goes aside first.
        if (bExists && !KeepDamagedFile(kPath))
            return NotSaved(kPath, "damaged and not kept aside; nothing is saved");
        if (iSlot != -1)
            return NotSaved(kPath, "slot " + std::to_string(iSlot) + " is not in the file; nothing is saved");
        if (!kArchive.Create(kPath.c_str()))
            return NotSaved(kPath, "cannot be created; nothing is saved");
        CreateSaveLayout(kArchive);
        bFresh = true;
    }
    if (!WriteSavedGameSlot(iSlot, kArchive, bArcade, iId, bFresh)) {
        // A slot the file does not have, or a file without the saved-game sections: refused
        // before anything changed.
        kArchive.Close();
        return NotSaved(kPath, "has no slot " + std::to_string(iSlot) + " or is no saved-game file; nothing saved");
    }
    if (!kArchive.Close())
        return NotSaved(kPath, "could not be written; the file on disk is the one before");
    GetCurrentGameType()->Unsaved = false;
    return true;
}

bool LoadGame(bool bArcade, int iSlot)
{
    bool bLoaded = false;
    const std::string kPath = GetSavedGamesPath(bArcade);
    if (!kPath.empty() && iSlot >= 0 && SaveArchive::FileExists(kPath.c_str())) {
        SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        kArchive.Load(kPath.c_str());
        std::string kError;
        if (kArchive.IsInvalid()) {
            Log("LOAD ERROR: " + kPath + ": damaged saved-game file, nothing loaded");
            SetAsideUnreadable(kPath, kArchive);
        } else if (!(bLoaded = LoadSavedGameSlot(iSlot, kArchive, bArcade, kError))) {
            Log("LOAD ERROR: " + kPath + ": slot " + std::to_string(iSlot) + " not loaded: " + kError);
            ReportFileTrouble(FileTrouble::NOT_LOADED, kPath);
        }
        kArchive.Close();
    }
    // The current game type's progress is saved only when the slot replaced it.
    if (bLoaded)
        if (CGameType* pkType = GetCurrentGameType())
            pkType->Unsaved = false;
    if (IMenuServices* pkMenus = GetMenuServices()) {
        pkMenus->RefreshPreviewKartSkin();
        pkMenus->RefreshPreviewKartNumber();
    }
    return bLoaded;
}

bool DeleteSave(bool bArcade, int iSlot, bool bKeepNumbers)
{
    const std::string kPath = GetSavedGamesPath(bArcade);
    // Slot -1 is no selection: nothing is deleted.
    if (kPath.empty() || iSlot < 0 || !SaveArchive::FileExists(kPath.c_str()))
        return false;
    return DeleteSavedGameSlot(iSlot, kPath, bKeepNumbers);
}

} // namespace

std::string SavedGameDate()
{
    if (DateSource())
        return DateSource()();
    std::time_t kNow = std::time(nullptr);
    std::tm kLocal{};
    localtime_r(&kNow, &kLocal);
    char acText[32];
    std::strftime(acText, sizeof(acText), "%m/%d/%y %H:%M:%S", &kLocal);
    return acText;
}

void SetSavedGameDateSource(std::function<std::string()> kSource)
{
    DateSource() = std::move(kSource);
}

std::string GetSavedGamesPath(bool bArcade)
{
    const std::string& kUser = GetCurrentProfile().UserName;
    if (!IsValidProfileName(kUser))
        return std::string();
    return std::string(SAVED_GAMES_FOLDER) + kUser + (bArcade ? ARCADE_SAVES_SUFFIX : CHAMPIONSHIP_SAVES_SUFFIX);
}

std::vector<std::string> ListArcadeSaves()
{
    return ListSaves(true);
}

std::vector<std::string> ListChampionshipSaves()
{
    return ListSaves(false);
}

int SavedGameExists(bool bArcade)
{
    const std::string kPath = GetSavedGamesPath(bArcade);
    if (kPath.empty() || !SaveArchive::FileExists(kPath.c_str()))
        return 0;
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.SetPath(kPath.c_str());
    return kArchive.PeekRowCount(0);
}

bool SaveArcadeGame(int iSlot)
{
    return SaveGame(true, iSlot);
}

bool SaveChampionshipGame(int iSlot)
{
    return SaveGame(false, iSlot);
}

bool LoadArcadeGame(int iSlot)
{
    return LoadGame(true, iSlot);
}

bool LoadChampionshipGame(int iSlot)
{
    return LoadGame(false, iSlot);
}

bool DeleteArcadeSave(int iSlot, bool bKeepNumbers)
{
    return DeleteSave(true, iSlot, bKeepNumbers);
}

bool DeleteChampionshipSave(int iSlot, bool bKeepNumbers)
{
    return DeleteSave(false, iSlot, bKeepNumbers);
}

int NextFreeSlot(SaveArchive& kArchive)
{
    if (!kArchive.SelectSection(SECTION_MAIN))
        return 0;
    const int iRows = kArchive.RowCount();
    std::vector<bool> kUsed(static_cast<std::size_t>(iRows), false);
    kArchive.FirstRow();
    for (int r = 0; r < iRows; ++r, kArchive.NextRow()) {
        const int iId = RowId(kArchive);
        if (iId >= 0 && iId < iRows)
            kUsed[static_cast<std::size_t>(iId)] = true;
    }
    for (int s = 0; s < iRows; ++s)
        if (!kUsed[static_cast<std::size_t>(s)])
            return s;
    return iRows;
}

bool DeleteSlotRows(SaveArchive& kArchive, int iSlot, bool bKeepNumbers)
{
    if (iSlot < 0 || !kArchive.SelectSection(SECTION_MAIN) || !SelectRowWithId(kArchive, iSlot))
        return false;
    for (const char* pcSection : DELETE_ORDER) {
        if (!kArchive.SelectSection(pcSection))
            continue;
        // Each row is visited once: a deleted row's successor moves into its place.
        const int iRows = kArchive.RowCount();
        kArchive.FirstRow();
        for (int iVisited = 0; iVisited < iRows; ++iVisited) {
            const int iId = RowId(kArchive);
            if (iId == iSlot) {
                kArchive.DeleteCurrentRow();
                continue;
            }
            if (iId > iSlot && iId != INT_MIN && !bKeepNumbers)
                kArchive.PutInt("Id", iId - 1);
            kArchive.NextRow();
        }
    }
    return true;
}

bool DeleteSavedGameSlot(int iSlot, const std::string& kPath, bool bKeepNumbers)
{
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Load(kPath.c_str());
    if (kArchive.IsInvalid())
        return false;
    const bool bDeleted = DeleteSlotRows(kArchive, iSlot, bKeepNumbers);
    return kArchive.Close() && bDeleted;
}
