// Saved games: the games in progress of the current profile, kept in two keyed archives,
// "Save/Games/<user>Arcade.bin" (arcade championships) and "Save/Games/<user>Champ.bin"
// (championships and careers). Each file holds numbered slots 0, 1, 2 ... without gaps; a
// slot is the rows of the fifteen sections whose "Id" is its number. The save screens call
// the operations below; every one opens its own archive and closes it before it returns.
//
// Nothing stored is lost on the way: a save, an overwrite or a delete is one pass over one
// archive written by one close (a new file renamed over the old one), a damaged file is
// kept aside before a new one replaces it, and a slot that does not hold what its columns
// must hold is refused without touching the current game.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class SaveArchive;

constexpr const char* ARCADE_SAVES_SUFFIX = "Arcade.bin";
constexpr const char* CHAMPIONSHIP_SAVES_SUFFIX = "Champ.bin";
// The name a damaged saved-game file is kept under before a new one replaces it (a number
// follows when that name is taken).
constexpr const char* DAMAGED_SAVES_SUFFIX = ".damaged";

// The fifteen sections in file order.
constexpr int SAVED_GAME_SECTION_COUNT = 15;
extern const char* const SAVED_GAME_SECTIONS[SAVED_GAME_SECTION_COUNT];
// The most history entries of a kart record a slot keeps.
constexpr int SAVED_EARNINGS_MAX = 50;

// "Save/Games/<user>Arcade.bin" or "...Champ.bin" of the current profile; empty when the
// profile has no name that can name a file.
std::string GetSavedGamesPath(bool bArcade);

// The list texts ("<track>|<class>|<date>") of the slots in slot order; the menu game's
// list is filled with them as well. Empty for a missing or damaged file.
std::vector<std::string> ListArcadeSaves();
std::vector<std::string> ListChampionshipSaves();
// The number of slots of the file (0 when it is missing, unreadable or empty).
int SavedGameExists(bool bArcade);

// Saves the current game into the slot, or into a new one for -1. False when nothing was
// written: no profile name, no menu game or game type, an empty roster, a slot that the
// file does not have, or a file that could not be written (the old one then stays).
bool SaveArcadeGame(int iSlot);
bool SaveChampionshipGame(int iSlot);
// Loads the slot into the current game (game type, description, roster and kart records).
// False, with a log line and the current game untouched, when the file or the slot cannot
// be read or holds a value outside its range. The menus' preview kart is refreshed either
// way; the game type's unsaved mark is cleared only when the slot was loaded.
bool LoadArcadeGame(int iSlot);
bool LoadChampionshipGame(int iSlot);
// Deletes the slot; the later ones are renumbered unless bKeepNumbers. Slot -1 (nothing
// selected) deletes nothing.
bool DeleteArcadeSave(int iSlot, bool bKeepNumbers);
bool DeleteChampionshipSave(int iSlot, bool bKeepNumbers);

// The smallest slot number no row of "Main" bears (the row count when all are there).
int NextFreeSlot(SaveArchive& kArchive);
// Declares the fifteen sections with their columns, each with one default row.
void CreateSaveLayout(SaveArchive& kArchive);
// Writes the current game into the open archive: a new slot numbered iId for slot -1 (in
// a fresh file the default rows are filled first), or over slot iSlot, whose rows are
// deleted (numbers kept) and written again at the end of every section. False when there
// is no game to write or the slot to overwrite does not exist.
bool WriteSavedGameSlot(int iSlot, SaveArchive& kArchive, bool bArcade, int iId, bool bFresh);
// Reads slot iSlot of the open archive into the current game; false (nothing changed) when
// the slot is missing or refused, with the reason in kError.
bool LoadSavedGameSlot(int iSlot, SaveArchive& kArchive, bool bArcade, std::string& kError);
// Removes the slot's rows from every section of the open archive; the later slots are
// renumbered unless bKeepNumbers. False when "Main" has no row of the slot (nothing is
// removed then).
bool DeleteSlotRows(SaveArchive& kArchive, int iSlot, bool bKeepNumbers);
// DeleteSlotRows on the file at the path, written back by one close.
bool DeleteSavedGameSlot(int iSlot, const std::string& kPath, bool bKeepNumbers);

// The text stored in "SavedDate" ("MM/DD/YY HH:MM:SS", local time); tests install a fixed
// one (none: the clock).
void SetSavedGameDateSource(std::function<std::string()> kSource);
