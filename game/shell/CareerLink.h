// ICareerLink: the saved games and the career's workshop as the menus see them. The
// career library implements it and the program installs it; until then GetCareerLink
// answers null, no saved game is listed and nothing is loaded, saved or deleted.
// CRecordingCareerLink records the calls for tests and tools.
#pragma once

#include <string>
#include <vector>

class ICareerLink {
public:
    // The two kinds of saved games a profile keeps.
    enum SaveKind : int { SAVE_ARCADE = 0, SAVE_CHAMPIONSHIP = 1 };

    virtual ~ICareerLink() = default;
    // The names of the current profile's saved games of that kind, in slot order.
    virtual std::vector<std::string> ListSavedGames(int iKind) = 0;
    // How many saved games of that kind the current profile has (0: none).
    virtual int SavedGameExists(int iKind) = 0;
    // Loads the saved game of that slot into the current game (its unsaved mark cleared);
    // false when nothing was loaded.
    virtual bool LoadSavedGame(int iKind, int iSlot) = 0;
    // Saves the current game into that slot, or into a new one for -1 (the unsaved mark
    // cleared); false when nothing was written.
    virtual bool SaveGame(int iKind, int iSlot) = 0;
    virtual bool DeleteSavedGame(int iKind, int iSlot) = 0;
    // The workshop's sale question was answered yes: the selected part is sold.
    virtual void SellSelectedPart() = 0;
    // The workshop's sale question was answered (either way): its part list shows the
    // question as settled when it is filled again.
    virtual void MarkSaleAnswered() = 0;
};

// The installed career link (null when none).
ICareerLink* GetCareerLink();
void SetCareerLink(ICareerLink* pkLink);

// Records every call as one line ("SaveGame(1, -1)") and answers from its fields.
class CRecordingCareerLink : public ICareerLink {
public:
    std::vector<std::string> ListSavedGames(int iKind) override;
    int SavedGameExists(int iKind) override;
    bool LoadSavedGame(int iKind, int iSlot) override;
    bool SaveGame(int iKind, int iSlot) override;
    bool DeleteSavedGame(int iKind, int iSlot) override;
    void SellSelectedPart() override;
    void MarkSaleAnswered() override;

    const std::vector<std::string>& GetCalls() const { return m_kCalls; }
    void ClearCalls() { m_kCalls.clear(); }

    // The saved games listed, by kind.
    std::vector<std::string> m_akSaves[2];

private:
    std::vector<std::string> m_kCalls;
};
