// CRacingLine: the race data of the computer pilots, one instance for the program: the
// racing line sampled from the track's path, the two track borders, the per-node AI
// tables (throttle and ideal speed), the carburettor windows, the lap-time table, the
// per-kart race flags and the race state. Reloaded for every race; the followers, the
// pilots, the AI driver, the game flow and the HUD reach it. It is the race's lap table.
#pragma once

#include "engine/core/NiVec3.h"
#include "game/career/CLapTimes.h"
#include "game/shell/Anything.h"
#include "game/shell/RaceListeners.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDriverLinker;
class CRaceContestant;
class CTrackFollower;
class NiAVObject;

// One point of the racing line with what the pilots read of it.
struct CRacingLineNode {
    NiVec3 m_kPosition;              // raised 0.18 over the path
    float m_afCurvature[3] = {};     // of the segment at t = 1/3, 2/3 and 1
    int m_aiCurveClass[3] = {};      // 0 straight, 1-2 medium, 3-4 sharp (odd/even by side)
    std::uint8_t m_aucSide[3] = {};  // 1 positive, 0 negative, 2 straight
    float m_fIdealSpeed = 0.0f;      // m/s
    float m_fThrottle = 0.0f;        // -1..1, negative brakes
    int m_iNextCurve = 0;            // next node of another curve class
    NiVec3 m_kDirection;             // next node's position minus this one
    NiVec3 m_kPerpendicular;         // (direction z, 0, -direction x)
    NiVec3 m_kUp;                    // direction x perpendicular
    NiVec3 m_kUnitDirection;
    NiVec3 m_kUnitPerpendicular;
    NiVec3 m_kUnitUp;
    float m_fFirstBorderDistance = 0.0f;
    float m_fSecondBorderDistance = 0.0f;
    NiVec3 m_kFirstBorderPoint;
    NiVec3 m_kSecondBorderPoint;
    float m_fTurnSharpness = 0.0f;   // |1 - cos| of the turn to the next node's direction
};

// What a race gives the racing line at Load.
struct CRacingLineSetup {
    CDriverLinker* m_pkLinker = nullptr;
    int m_iNetworkRole = 0;
    int m_iGameType = 0;
    int m_iKartCategory = 0;      // 0 100cc, 1 125cc, 2 250cc
    int m_iLaps = 3;
    int m_iTrackIndex = 0;        // 0-9
    bool m_bLongLayout = false;
    // The race's contestants in slot order; their kart numbers index every table.
    std::vector<CRaceContestant*> m_kContestants;
    // Kart 0's body (width, height, length) and top speed (m/s).
    NiVec3 m_kKartBox{1.0f, 0.4f, 1.6f};
    float m_fKartMaxSpeed = 20.0f;
    // The eight start-order bytes, kept as the classification during the race.
    std::uint8_t* m_pucClassification = nullptr;
    // The track's scene (holds "position depart 01" and "arrivee dummy 01").
    NiAVObject* m_pkSceneRoot = nullptr;
    // The tracks folder immediately followed by the layout's file stem.
    std::string m_kTableStem;
    std::string m_kCarburettorFile = "Data/scripts/IACarburator.txt";
    // False: the tables are not read and every node takes the defaults (for comparing them).
    bool m_bReadTables = true;
};

// The 84 integer keys of the carburettor file, bound to the racing line's table.
class CCarburettorScript : public Anything {
public:
    // Track index of each country word; sites 2, 4 and 7 have none.
    struct Country {
        const char* pcWord;
        int iTrack;
    };
    static constexpr Country COUNTRIES[7] = {{"Germany", 0}, {"NewEngland", 1}, {"Canada", 3}, {"Asia", 5},
                                             {"Egypt", 6},   {"Switzerland", 8}, {"France", 9}};

    explicit CCarburettorScript(int (*paiTable)[6]);
    const char* GetClassName() const override { return "CCarburettorScript"; }
};

class CRacingLine : public ILapTable {
public:
    static constexpr int MAX_KARTS = 8;
    static constexpr int CARBURETTOR_BLOCKS = 20;
    static constexpr float NO_PROGRESS = -3.4028235e38f;
    static constexpr float FAR = 3.4028235e38f;
    static constexpr float NODE_RAISE = 0.18f;
    static constexpr float LOW_CURVATURE = 0.05f;
    static constexpr float HIGH_CURVATURE = 0.12f;
    static constexpr int SAMPLES_PER_SEGMENT = 4;
    // A path longer than this many seconds is refused: its node count comes from a file.
    static constexpr int MAX_NODES = 100000;
    // The fewest nodes a line needs (its segments look three nodes ahead).
    static constexpr int MIN_NODES = 4;
    static constexpr const char* PATH_NODE = "position depart %02d";
    static constexpr const char* FINISH_NODE = "arrivee dummy 01";
    enum { STATE_WAITING = 0, STATE_RUNNING = 1, STATE_RESULTS = 2 };

    static CRacingLine& GetInstance();

    CRacingLine();
    ~CRacingLine() override;
    CRacingLine(const CRacingLine&) = delete;
    CRacingLine& operator=(const CRacingLine&) = delete;

    // Per-race set-up. False when the track has no usable racing line: the nodes are then
    // empty and the computer pilots stay off for the race (a "LOAD ERROR" line says why).
    bool Load(const CRacingLineSetup& kSetup);
    void SetBorders(const std::vector<NiVec3>& kListA, const std::vector<NiVec3>& kListB);
    void ComputeBorderDistances();
    void Unload();
    bool HasLine() const { return !m_kNodes.empty(); }

    // The line from these points (the sampled path), with curvature, finish point and
    // tables, as Load builds it; for the data builder and the tests.
    void SetNodePositions(const std::vector<NiVec3>& kPositions);
    void ComputeCurvature(const NiAVObject* pkSceneRoot);
    void LoadTables();

    // The curve class of a curvature sample turning to that side (1 positive, 0 negative).
    static int CurveClass(float fCurvature, int iSide);
    // The path's points one second apart; false (and none) for a missing or unusable path.
    static bool SampleRacingLine(NiAVObject* pkSceneRoot, std::vector<NiVec3>& kPoints, std::string& kError);
    // Reads at most iCount numbers of an AI table into the front of afOut: the count read
    // (a non-number or a non-finite value ends the table), or -1 when the file cannot be
    // opened.
    static int ReadTable(const std::string& kPath, int iCount, float* afOut);
    // The AI table file of a stem for a class: "<stem>_e100cc_AIThrottle.dat" and so on.
    static std::string ThrottleFile(const std::string& kStem, int iCategory);
    static std::string IdealSpeedFile(const std::string& kStem, int iCategory);

    int FindClosestNode(const NiVec3& kPosition) const;
    float DistanceToFirstBorder(const NiVec3& kPoint, int& iHint) const;
    float DistanceToSecondBorder(const NiVec3& kPoint, int& iHint) const;
    // The kart's place in the current order; the kart-table size when absent.
    int GetOrderPosition(int iKartNumber) const;

    // The start signal: race state 1, start time = the race clock, status event 6 for the
    // local kart.
    static void StartRace();

    // ILapTable.
    int GetRaceState() const override { return m_iRaceState; }
    void SetRaceState(int iState) override { m_iRaceState = iState; }
    void RecordLapTime(int iKartNumber, float fTime, int iLapIndex) override;
    bool GetSlipstream(int iSlot) const override;
    void SetSlipstream(int iSlot, bool bActive) override;
    float GetBestLapTime(int iKartNumber) const override;
    float GetLastLapTime(int iKartNumber) const override;
    float GetFinishTime(int iKartNumber) const override;

    // The kart table: the race's contestants in slot order with their followers.
    struct KartEntry {
        CRaceContestant* pkContestant = nullptr;
        CTrackFollower* pkFollower = nullptr;
    };
    int GetKartCount() const { return static_cast<int>(m_kKarts.size()); }
    KartEntry* GetKartEntry(int iSlot);
    const KartEntry* GetKartEntry(int iSlot) const;
    // The slot of a kart number in this race, or -1.
    int SlotOfKart(int iKartNumber) const;
    CRaceContestant* GetContestantByKart(int iKartNumber) const;

    static bool IsKart(int iKartNumber) { return iKartNumber >= 0 && iKartNumber < MAX_KARTS; }

    // Line.
    std::vector<CRacingLineNode> m_kNodes;
    std::vector<NiVec3> m_kPositions;  // the path's points (not raised)
    std::vector<NiVec3> m_kFirstBorder;
    std::vector<NiVec3> m_kSecondBorder;
    NiVec3 m_kFinishPoint;

    // Race.
    CLapTimes m_kLapTimes;
    std::uint8_t* m_pucClassification = nullptr;
    std::uint8_t m_aucOwnClassification[MAX_KARTS] = {};
    std::uint8_t m_aucPreviousOrder[MAX_KARTS] = {};
    std::uint8_t m_aucCurrentOrder[MAX_KARTS] = {};
    // By kart number.
    std::array<bool, MAX_KARTS> m_abHardContact{};
    std::array<bool, MAX_KARTS> m_abCrossedLine{};
    std::array<bool, MAX_KARTS> m_abHidden{};
    std::array<float, MAX_KARTS> m_afHiddenTime{};
    std::array<float, MAX_KARTS> m_afMovingTime{};
    std::array<float, MAX_KARTS> m_afLastPenaltyTime{};
    std::array<bool, MAX_KARTS> m_abRecovery{};
    std::array<bool, MAX_KARTS> m_abCarburettor{};
    // By slot.
    std::array<bool, MAX_KARTS> m_abSlipstream{};

    int m_iNetworkRole = 0;
    int m_iGameType = 0;
    int m_iKartCategory = 0;
    bool m_bFlagPhase = false;
    CRaceContestant* m_pkLocalPlayer = nullptr;
    int m_aaiCarburettor[CARBURETTOR_BLOCKS][6] = {};
    int m_iCarburettorBlock = -1;
    NiVec3 m_kKartBox{1.0f, 0.4f, 1.6f};
    float m_fKartMaxSpeed = 20.0f;
    int m_iLaps = 3;
    float m_fRaceStartTime = 0.0f;
    int m_iRaceState = STATE_WAITING;
    CDriverLinker* m_pkLinker = nullptr;
    std::string m_kTableStem;
    bool m_bReadTables = true;

    bool IsNetworked() const { return m_iNetworkRole != 0; }

private:
    std::unique_ptr<CCarburettorScript> m_pkCarburettorScript;
    std::vector<KartEntry> m_kKarts;
};

// Signed distance in the ground plane from a point to a closed polyline, with a search hint
// (the nearest vertex of the last call; negative for none) that is updated.
float SignedDistanceToPolyline(const NiVec3& kPoint, int iCount, const NiVec3* pkPoints, int& iHint);

// The race clock of the current race game (0 without one).
float GetRaceClock();

// A contestant's race status (its kart record's activity: 0 racing, 1 out, 2 disqualified,
// 3 finished; 0 without a record) and kart number.
enum { RACE_STATUS_RACING = 0, RACE_STATUS_OUT = 1, RACE_STATUS_DISQUALIFIED = 2, RACE_STATUS_FINISHED = 3 };
int GetRaceStatus(const CRaceContestant* pkContestant);
void SetRaceStatus(CRaceContestant* pkContestant, int iStatus);
int GetKartNumber(const CRaceContestant* pkContestant);

// A kart's forward speed in m/s from its frame. The physics writes the frame's speed value
// as twice the forward speed; the pilots' thresholds, the ideal speeds of the AI tables and
// the recorded top speeds are in m/s.
constexpr float FRAME_SPEED_TO_MPS = 0.5f;
class CReplayFrame;
float KartSpeed(const CReplayFrame& kFrame);
