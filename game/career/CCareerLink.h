// CCareerLink: the menus' way into the saved games and the career's workshop. The program
// makes one and installs it with SetCareerLink; the save and load screens then list, count,
// load, save and delete the current profile's saved games through it, and the workshop's
// sale question is answered through it.
#pragma once

#include "game/shell/CareerLink.h"

class CCareerLink : public ICareerLink {
public:
    // Kinds other than SAVE_ARCADE and SAVE_CHAMPIONSHIP list, count and change nothing.
    std::vector<std::string> ListSavedGames(int iKind) override;
    int SavedGameExists(int iKind) override;
    // The slot is loaded into the current game, which the load screens made of the kind's
    // type before; slot -1 (no selection) loads nothing.
    bool LoadSavedGame(int iKind, int iSlot) override;
    bool SaveGame(int iKind, int iSlot) override;
    // The later slots are renumbered; slot -1 (no selection) deletes nothing.
    bool DeleteSavedGame(int iKind, int iSlot) override;
    void SellSelectedPart() override;
    void MarkSaleAnswered() override;
};
