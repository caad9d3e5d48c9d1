// CAIDriver: driver 3 of the driver set, the computer pilots of a race. Every race frame it
// drives the computer karts, follows every kart along the racing line to count laps and
// rank the karts, watches the local player's kart (wrong way, slipstream, standing still),
// judges collisions and passing under the flags, and ends the race with complete results.
// Between races it holds nothing.
#pragma once

#include "engine/core/NiVec3.h"
#include "game/race/CAIKartController.h"
#include "game/race/CRacingLine.h"
#include "game/race/CTrackFollower.h"
#include "game/shell/CDriver.h"
#include "game/shell/GameLinks.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CNetRaceResults;
class NiAVObject;

// The race scene's track sectors as the computer pilots see them: a kart outside every
// sector the camera sees is moved along the line without its physics.
class ITrackSectorLink {
public:
    virtual ~ITrackSectorLink() = default;
    // The sector that holds the point (negative for none).
    virtual int FindSector(const NiVec3& kPoint) = 0;
    virtual bool IsSectorVisible(int iSector) = 0;
};

class CAIDriver : public CDriver, public IAIDriverLink, public InputTextSink {
public:
    static constexpr int MAX_KARTS = CRacingLine::MAX_KARTS;
    // Kart status events the AI sends.
    enum {
        STATUS_CLOSE_BEHIND = 1, STATUS_FINISHED = 2, STATUS_STANDING = 3, STATUS_DISQUALIFIED = 4,
        STATUS_PENALTY = 5, STATUS_STARTED = 6,
    };
    static constexpr float WRONG_WAY_NOTICE_SECONDS = 2.0f;
    static constexpr float WRONG_WAY_PENALTY_METRES = 100.0f;
    static constexpr float PENALTY_GAP_SECONDS = 5.0f;
    static constexpr float STUCK_SPEED = 0.8f;
    static constexpr float STUCK_REPORT_SECONDS = 5.0f;
    static constexpr float SLIPSTREAM_RANGE = 6.0f;
    static constexpr float STRAIGHT_COSINE = 0.9238795f;
    static constexpr float CARBURETTOR_ON_SPEED = 12.0f;
    static constexpr float CARBURETTOR_OFF_SPEED = 3.0f;
    static constexpr float HARD_CONTACT_SLIP = 0.3f;
    static constexpr float HARD_CONTACT_AFTER_START = 3.0f;
    static constexpr int FLAG_OVERRIDE = 3;
    // The key that puts the player's kart back onto the line.
    static constexpr int ACTION_BACK_ON_LINE = 186;
    // Game types and series kind the AI treats apart.
    static constexpr int GAME_TYPE_CAREER = 2;
    static constexpr int GAME_TYPE_BATCH = 6;
    static constexpr int GAME_TYPE_MAIN_MENU = 7;
    static constexpr int SERIES_COUNTDOWN = 2;

    CAIDriver();
    ~CAIDriver() override;
    CAIDriver(const CAIDriver&) = delete;
    CAIDriver& operator=(const CAIDriver&) = delete;

    // The driver made last (the followers end the race through it).
    static CAIDriver* GetCurrent();

    // Driver operations. Update does nothing: the race mode calls UpdateRace.
    bool Start() override;
    bool Load() override;
    void Stop() override;
    void Update(float) override {}
    void SetLinker(CDriverLinker* pkLinker) override { m_pkLinker = pkLinker; }
    bool Query() override { return true; }
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    void OnInputEvent(const InputEvent* pkEvent) override;
    // Contacts: the collision judgement, the hard-contact flag of a sliding wheel.
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartBumper(int, const KartWheelContactRecord&) override {}

    // IAIDriverLink.
    void StartRace() override;
    void CompleteRaceResults() override;
    void UpdateRace(float fElapsed) override;
    void RandomizeGridOrder() override;
    InputListener* GetInputListener() override { return this; }
    InputTextSink* GetTextSink() override { return this; }
    ILapTable* GetLapTable() override { return &CRacingLine::GetInstance(); }
    int FindClosestNode(const NiVec3& kPosition) override;
    void SetPlayerAutopilot(bool bOn) override { m_bPlayerAutopilot = bOn; }

    // InputTextSink: typed characters go nowhere during a race.
    void OnCharacter(std::uint8_t) override {}

    // Wiring (the program's): the race scene's sectors, the current game's series kind.
    void SetTrackSectors(ITrackSectorLink* pkSectors) { m_pkSectors = pkSectors; }
    ITrackSectorLink* GetTrackSectors() const { return m_pkSectors; }
    void SetSeriesKindQuery(std::function<int()> kQuery) { m_kSeriesKind = std::move(kQuery); }
    // Stand-ins for races without a physics driver, render driver or game context (tests,
    // tools): the scene that holds the racing line, kart 0's body and top speed, the
    // tracks folder. The two border lists are filled from the physics at Load, or by the
    // caller before it.
    void SetSceneRoot(NiAVObject* pkRoot) { m_pkSceneRoot = pkRoot; }
    void SetKartMetrics(const NiVec3& kBox, float fMaxSpeed);
    void SetTracksFolder(const std::string& kFolder) { m_kTracksFolder = kFolder; m_bTracksFolder = true; }
    std::vector<NiVec3>& GetBorderList(int i) { return m_akBorders[i & 1]; }
    // False: the track's AI tables are not read, every node takes the defaults (to compare
    // the two by hand).
    void SetUseTables(bool bOn) { m_bUseTables = bOn; }

    // Cost of the last UpdateRace calls, for the race viewer and the benchmark.
    bool IsRaceLoaded() const { return m_bLoaded; }
    bool HasLine() const { return m_pkLine && m_pkLine->HasLine(); }
    int GetPilotCount() const { return static_cast<int>(m_kPilots.size()); }
    CAIKartController* GetPilotController(int i);
    // The controller driving that slot's kart (a pilot's or a spare one), or null.
    CAIKartController* FindController(int iSlot);
    CAIKartController& GetSpareController(int iKartNumber) { return m_akSpare[size_t(iKartNumber & 7)]; }
    CTrackFollower* GetPlayerFollower() const { return m_pkPlayerFollower.get(); }
    float GetRaceProgress(int iKartNumber) const { return m_afRaceProgress[size_t(iKartNumber & 7)]; }
    float GetBestProgress(int iKartNumber) const { return m_afBestProgress[size_t(iKartNumber & 7)]; }
    float GetLapProgress(int iKartNumber) const { return m_afLapProgress[size_t(iKartNumber & 7)]; }
    bool IsWrongWayShown() const { return m_bWrongWayShown; }
    float GetStuckTime() const { return m_fPlayerStuck; }
    bool IsPlayerAutopilot() const { return m_bPlayerAutopilot; }

    // How often that kart hit the track's walls and objects in the last race (a contact after
    // half a second without one counts as a new hit); by kart number.
    int GetWallHits(int iKartNumber) const
    {
        return CRacingLine::IsKart(iKartNumber) ? m_aiWallHits[size_t(iKartNumber)] : 0;
    }
    static constexpr int TRACK_OWNER = 8;
    static constexpr float WALL_HIT_GAP_SECONDS = 0.5f;

    // Race order and results (also called once a frame by UpdateRace).
    void SortByBestProgress();
    void UpdateRaceOrder();
    void CheckFlagOvertake(CRaceContestant* pkContestant);
    void CheckPlayerSlipstream();

private:
    struct PilotSlot {
        CRaceContestant* pkContestant = nullptr;
        CAIKartController kController;
    };
    struct RemoteFollower {
        CRaceContestant* pkContestant = nullptr;
        CTrackFollower kFollower;
    };

    void CreatePilots();
    void WatchWrongWay(float fElapsed);
    void CheckCarburettor(PilotSlot& kPilot);
    void RecordTopSpeed(const CRaceContestant* pkContestant);
    void RefreshProgress(CTrackFollower& kFollower);
    // A penalty, or a disqualification at the second (bTurnBack: the kart must turn back).
    void Penalise(CRaceContestant* pkContestant, int iSlot, bool bTurnBack);
    int GetGameType() const;
    int GetFlagState() const;
    void SendStatus(int iSlot, int iCode);
    int SlotOf(const CRaceContestant* pkContestant) const;

    CRacingLine* m_pkLine = nullptr;
    NiVec3 m_kKartBox{1.0f, 0.4f, 1.6f};
    float m_fWrongWayTimer = 0.0f;
    float m_fWrongWayDistance = 0.0f;
    std::vector<std::unique_ptr<PilotSlot>> m_kPilots;
    std::vector<std::unique_ptr<RemoteFollower>> m_kRemotes;
    std::vector<CRaceContestant*> m_kRaceKarts;
    CRaceContestant* m_pkPlayer = nullptr;
    std::unique_ptr<CTrackFollower> m_pkPlayerFollower;
    bool m_bWrongWayShown = false;
    std::array<CAIKartController, MAX_KARTS> m_akSpare;
    float m_fPlayerStuck = 0.0f;
    std::array<float, MAX_KARTS> m_afRaceProgress{};
    std::array<float, MAX_KARTS> m_afBestProgress{};
    std::array<float, MAX_KARTS> m_afLapProgress{};
    std::array<bool, MAX_KARTS> m_abLapped{};
    bool m_bPlayerPassed = false;
    bool m_bPassedBy = false;
    std::array<float, MAX_KARTS> m_afLastJudgement{};
    std::array<int, MAX_KARTS> m_aiWallHits{};
    std::array<float, MAX_KARTS> m_afLastWallContact{};
    CDriverLinker* m_pkLinker = nullptr;
    std::vector<NiVec3> m_akBorders[2];

    ITrackSectorLink* m_pkSectors = nullptr;
    std::function<int()> m_kSeriesKind;
    NiAVObject* m_pkSceneRoot = nullptr;
    NiVec3 m_kMetricsBox{1.0f, 0.4f, 1.6f};
    float m_fMetricsMaxSpeed = 20.0f;
    std::string m_kTracksFolder;
    bool m_bTracksFolder = false;
    bool m_bPlayerAutopilot = false;
    bool m_bUseTables = true;
    bool m_bLoaded = false;
    bool m_bListening = false;
    std::unique_ptr<CNetRaceResults> m_pkResults;
};
