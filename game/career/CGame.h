// The game objects: CGame, the menu game that holds the roster between races, the race game
// with one contestant per kart during a race, and the conversions between them. The two
// forms hand the description and the kart records over to each other.
#pragma once

#include "game/career/CGameDescription.h"
#include "game/career/CPilotProfile.h"
#include "game/career/CReplayFrame.h"
#include "game/career/KartRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRaceGame;

class CGame {
public:
    virtual ~CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Roster slot of a kart number, or -1.
    virtual int SlotOfKart(int iKartNumber) const = 0;
    // Kart number of a roster slot, or -1 outside the roster.
    virtual int KartOfSlot(int iSlot) const = 0;
    // The kart records in roster order (rebuilt by every call).
    virtual const std::vector<KartRecord*>& KartRecordList() = 0;
    // The first entry (the local player); null when there is none.
    virtual CPilotProfile* LocalPlayerEntry() = 0;

    CGameDescription* GetDescription() const { return m_pkDescription.get(); }
    // The current circuit (the last one past the end); null without circuits.
    CircuitInstance* GetCurrentCircuit() const;
    bool IsGameType(int iCode) const;
    bool OwnsKartRecords() const { return m_bOwnsKartRecords; }

protected:
    CGame() = default;

    std::unique_ptr<CGameDescription> m_pkDescription;
    bool m_bOwnsKartRecords = false;
    std::vector<KartRecord*> m_kKartRecords;
};

class CMenuGame : public CGame {
public:
    // Empty: no description, owns kart records; publishes itself.
    CMenuGame();
    // Takes the race game's description and records back after a race. Every contestant
    // whose player did not leave comes back in order with its ready flag cleared (also
    // after an abandoned race); the records of those who left are deleted.
    explicit CMenuGame(CRaceGame& kRaceGame);
    ~CMenuGame() override;

    int SlotOfKart(int iKartNumber) const override;
    int KartOfSlot(int iSlot) const override;
    const std::vector<KartRecord*>& KartRecordList() override;
    CPilotProfile* LocalPlayerEntry() override;

    // A new description of the code (5 kept as 1), the roster reset to the local player
    // of the current profile (none for multiplayer), and a new current game type.
    void NewGame(int iGameTypeCode);

    CPilotProfile* FindEntry(int iKartNumber);
    int GetRosterSize() const { return static_cast<int>(m_kRoster.size()); }
    CPilotProfile& GetEntry(int iSlot) { return m_kRoster[static_cast<std::size_t>(iSlot)]; }
    const std::vector<CPilotProfile>& GetRoster() const { return m_kRoster; }

    // Appends a computer pilot of the pilot table with a new kart record fitted for the
    // current class. Refused (false) when the roster is full or the pilot does not exist.
    // The kart number is 7 minus the roster size, or the highest free one when that is
    // taken.
    bool AddAIPilot(int iPilotIndex);
    // Appends a network player: its kart number must be 0-7 and not in the roster yet, and
    // the roster not full (false otherwise, nothing changes). Racing number and colour are
    // kept to their ranges. Stats: poles, wins, seconds, thirds, points.
    bool AddNetPlayer(const CPilotProfile& kPlayer, const std::uint8_t aucStats[5]);
    // Appends entries (free kart numbers, new empty kart records) until the roster holds
    // iCount entries (eight at most); a saved game then fills them.
    void GrowRoster(int iCount);
    void RemoveEntry(int iKartNumber);
    void ResetToLocalPlayer();
    // true: the roster is stored and reduced to its first entry; false: the stored entries
    // after the first come back behind the current ones (when a roster is stored; one
    // whose kart number was taken meanwhile is dropped). Kart records are shared, not
    // copied.
    void KeepRoster(bool bKeep);
    // Stores every entry and a copy of every kart record; RestoreRoster copies them back
    // into the entries of the same index (from 1 unless the player is included), keeping
    // an entry's kart number when another entry holds the stored one by now.
    void BackupRoster();
    void RestoreRoster(bool bIncludePlayer);
    void MakeColoursUnique();
    void MakeNumbersUnique();

    // Fills the profile-name list from the profile files present.
    void ListProfiles();
    const std::vector<std::string>& ProfileNames() const { return m_kProfileNames; }
    std::vector<std::string>& ArcadeSaves() { return m_kArcadeSaves; }
    std::vector<std::string>& ChampionshipSaves() { return m_kChampionshipSaves; }

    // Writes the slot tables and the roster size from the roster.
    void UpdateSlotTables() const;

private:
    friend class CRaceGame;

    void DeleteOwnedRecords();
    int FreeKartNumber() const;
    int CategoryForNewKart() const;

    std::vector<CPilotProfile> m_kRoster;
    std::vector<std::string> m_kArcadeSaves;
    std::vector<std::string> m_kChampionshipSaves;
    std::vector<std::string> m_kProfileNames;
};

// Contestant roles.
enum ContestantRole : int { ROLE_LOCAL = 0, ROLE_COMPUTER = 1, ROLE_REMOTE = 2 };

class CRaceContestant {
public:
    CRaceContestant(const CPilotProfile& kPilot, int iRole) : m_iRole(iRole), m_kPilot(kPilot) {}

    float GetKartFactor1() const;
    void SetKartFactor1(float fValue);
    float GetKartFactor2() const;
    void SetKartFactor2(float fValue);
    KartRecord* GetKartRecord() const { return m_kPilot.m_pkKartRecord; }

    int m_iRole;
    CPilotProfile m_kPilot;
    CReplayFrame m_kFrame;
    // Race-only counters of the AI and the event router.
    int m_iLapCount = 0;
    std::uint8_t m_ucPenaltyCount = 0;
};

// Race states.
enum RaceEndState : int { END_ABANDONED = 0, END_RESULTS = 1, END_RUNNING = 2 };

class CRaceGame : public CGame {
public:
    static constexpr float START_CLOCK = -100.0f;

    // Takes the menu game's description and kart records; one contestant per roster
    // entry (role 0 for the first, 2 for the others of a multiplayer game, else 1).
    explicit CRaceGame(CMenuGame& kMenuGame);
    ~CRaceGame() override;

    int SlotOfKart(int iKartNumber) const override;
    int KartOfSlot(int iSlot) const override;
    const std::vector<KartRecord*>& KartRecordList() override;
    CPilotProfile* LocalPlayerEntry() override;

    CRaceContestant* GetContestantByKart(int iKartNumber) const;
    // Kart record of contestant i; null outside.
    KartRecord* GetContestantValue(int iSlot) const;
    CRaceContestant* GetContestant(int iSlot) const;
    int GetContestantCount() const { return static_cast<int>(m_kContestants.size()); }
    void SetKartFrame(int iSlot, const CReplayFrame& kFrame);
    void AdvanceClock(float fSeconds);

    void SetKartLeft(int iKartNumber, bool bLeft);
    bool HasKartLeft(int iKartNumber) const;

    float m_fRaceClock = START_CLOCK;
    bool m_bClockRunning = false;
    int EndState = END_RUNNING;

private:
    friend class CMenuGame;

    std::vector<std::unique_ptr<CRaceContestant>> m_kContestants;
    int m_aiKartToContestant[MAX_KARTS];
    bool m_abKartLeft[MAX_KARTS] = {};
};

// The newest menu game, the current race game and its contestant count (null and 0 when
// there is none), for code without a game object at hand.
CMenuGame* GetPublishedMenuGame();
CRaceGame* GetPublishedRaceGame();
int GetPublishedContestantCount();
// The contestant of the local player and of slot i in the current race game.
CRaceContestant* GetPlayerContestant();
CRaceContestant* GetRaceContestant(int iSlot);
