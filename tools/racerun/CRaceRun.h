// CRaceRun: one single race of the game, played as the menus start one, without the
// menus: the game's application with its drivers, game flow and race mode; a menu game
// with the local player and computer pilots on one circuit; the race asked for; then fixed
// frames until the race is over and the menus are back. Kart 0 is driven by its computer
// pilot through its kart handle, or by the player's keys pressed through the input layer
// (--keys), its trace kept. Nothing is drawn unless asked: the race scene still updates its
// karts, cameras and visible sectors each frame.
#pragma once

#include "game/program/tools/KartTrace.h"
#include "game/program/tools/KeyboardPilot.h"
#include "game/shell/CRecordingMenuServices.h"
#include "tools/racerun/RaceRunKartChecks.h"
#include "tools/racerun/RaceRunNetwork.h"
#include "tools/racerun/RaceRunOptions.h"
#include "tools/racerun/RaceRunReplay.h"
#include "tools/racerun/RaceRunTimeTrial.h"
#include "tools/toolwindow/CToolWindow.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CKartApplication;
class CAIDriver;
class ITrackSectorLink;
class CRaceRunProgram;

// One line of the classification.
struct RaceRunEntry {
    int iPlace = 0;
    int iKartNumber = -1;
    std::string kPilot;
    int iStatus = 0;  // 0 racing, 1 out, 2 disqualified, 3 finished
    float fTime = 0.0f;
    float fBestLap = 0.0f;
    float fTopSpeed = 0.0f;  // m/s
    bool bEstimated = false;
};

class CRaceRun {
public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;
    // Simulated seconds after which a race that did not end is given up.
    static constexpr float START_SECONDS = 60.0f;
    static constexpr float LAP_SECONDS = 420.0f;
    // The fade into the replay view and the replay's checks after the race.
    static constexpr float REPLAY_SECONDS = 30.0f;

    explicit CRaceRun(const RaceRunOptions& kOptions);
    ~CRaceRun();
    CRaceRun(const CRaceRun&) = delete;
    CRaceRun& operator=(const CRaceRun&) = delete;

    // Brings the game up to its menus, sets the race up and asks for it; false with the
    // reason.
    bool Open(std::string& kError);
    // Frames until the race is over and the menus are back; false with the reason when
    // the race could not load, did not end in time, or the window was closed.
    bool Run(std::string& kError);
    // The game types' runs of --game (championship, batch, calibrate), reported on the
    // output; false with the reason.
    bool RunGame(std::FILE* pkOut, std::string& kError);
    bool IsGameRun() const { return m_kOptions.m_kGame != "single" && !IsTimeTrial(); }
    // The path of --menus through the game's own menus, reported on the output; false with
    // the reason.
    bool RunMenus(std::FILE* pkOut, std::string& kError);
    bool IsMenuRun() const { return !m_kOptions.m_kMenuPath.empty(); }
    // Runs of the game types whose race did not end in time and which the player quit.
    int GetRunsGivenUp() const { return m_iGivenUp; }
    void Close();

    // The race's classification once the results came back (empty before).
    const std::vector<RaceRunEntry>& GetClassification() const { return m_kClassification; }
    // The game's computer pilots (null before Open).
    const CAIDriver* GetAIDriver() const;
    // Every kart finished on its own (none estimated), each kart number is in the order
    // once and the times rise with the places, and with --see-all none was ever hidden;
    // false with the first reason.
    bool CheckClassification(std::string& kWhy) const;
    // Seconds of the race each kart (by kart number) spent hidden from the camera, moved
    // along the line without its physics.
    float GetHiddenSeconds(int iKartNumber) const;
    int GetFrames() const { return m_iFrames; }
    // The frames that drew the race (its own frames, not those that loaded or left it):
    // their count, wall time and the process's CPU time over them.
    struct DrawnRace {
        int iFrames = 0;
        double dSeconds = 0.0;
        double dCpuSeconds = 0.0;
    };
    const DrawnRace& GetDrawnRace() const { return m_kDrawn; }
    int GetSite() const { return m_iSite; }
    bool IsLongLayout() const { return m_bLong; }
    int GetKartClass() const { return m_iClass; }
    // After Run: the time trial's best time read back.
    void Finish();
    // What racerun saw of the replay after the race (or of the time trial's ghost), and
    // whether it was right.
    void PrintReplay(std::FILE* pkOut) const;
    bool CheckReplay(std::string& kWhy) const;
    bool IsTimeTrial() const { return m_kOptions.m_kGame == "timetrial"; }
    bool IsNetworked() const { return m_pkNetwork != nullptr; }

    // A run of kart 0 (--keys, --trace, --check, --seconds): its trace, whether the run
    // ended at --seconds, and what it reports.
    bool IsKartRun() const { return m_kOptions.IsKartRun(); }
    const KartTrace& GetTrace() const { return m_kTrace; }
    bool EndedAtSeconds() const { return m_bEndedAtSeconds; }
    // Kart 0's best lap and the best lap a computer kart drove in the race itself (0: none).
    float GetPlayerBestLap() const;
    float GetBestComputerLap() const { return m_fBestComputerLap; }
    // Kart 0's top speed as the results show it (km/h, 0 without results).
    int GetResultsTopSpeed() const;
    // Kart 0's summary line: best laps, wall hits, resets, top speeds.
    void PrintKartRun(std::FILE* pkOut) const;
    // Writes --trace and checks the trace against --check, and that kart 0 is on the track
    // at the end of a run ended at --seconds; false with the reason. kNote names a bound the
    // check could not apply to this run (empty when it applied them all).
    bool FinishKartRun(std::string& kWhy, std::string& kNote) const;

private:
    bool CreateWindowAndRenderer(std::string& kError);
    bool SetUpGame(std::string& kError);
    // LAN play: a network game (the host's series of circuits), hosted or joined.
    bool SetUpNetworkGame(std::string& kError);
    // The races of the series, back in the lobby after each, until the last is raced.
    bool RunNetwork(std::string& kError);
    // The race's start as the menus make it (a single race: its race stage and run).
    void StartSingleRace();
    // The loading screen and the race mode, on the start order the game already has (a
    // network race's comes from the host).
    void RequestRace();
    // One frame; false once the window was closed.
    bool Frame(float fElapsed);
    // Frames of the race asked for, until the menus are back after it.
    bool PlayUntilMenus(std::string& kError);
    void TakeClassification();
    // After every frame: the replay's or the time trial's watch.
    void WatchReplay();
    // In the replay view after the results: its menus command.
    void LeaveReplayView();
    // After every race frame: adds the frame to the hidden seconds of each hidden kart.
    void WatchHidden(float fElapsed);
    // After every race frame of a kart run: the trace, the placing of --place, kart 0's keys
    // and the best computer lap while the race runs.
    void WatchKart();
    // Presses or releases the key bound to a race action through the input layer.
    void SetKey(int iKey, bool bDown);
    void ReleaseKeys();
    float FrameTime() const { return m_kOptions.GetFrameTime(); }
    // --place wall or wall30.
    bool IsSentToBarrier() const { return m_kOptions.m_kPlace.rfind("wall", 0) == 0; }

    RaceRunOptions m_kOptions;
    // Between the physics and the race's linker once kart 0 is sent toward a barrier; made
    // before the game's application, which the physics lives in, so it outlasts it.
    BarrierContacts m_kBarrierContacts;
    int m_iSite = 0;
    bool m_bLong = false;
    int m_iClass = 0;
    std::unique_ptr<CRaceRunProgram> m_pkProgram;
    // The menus the game types talk to: recorded, the screens they ask for reported.
    CRecordingMenuServices m_kMenus;
    std::unique_ptr<CKartApplication> m_pkApplication;
    CToolWindow m_kWindow;
    bool m_bStarted = false;
    bool m_bRaceSeen = false;
    int m_iFrames = 0;
    DrawnRace m_kDrawn;
    int m_iGivenUp = 0;
    std::vector<RaceRunEntry> m_kClassification;
    std::array<float, 8> m_afHiddenSeconds{};
    // --see-all: the pilots' view of the track's sectors in which every sector is seen.
    std::unique_ptr<ITrackSectorLink> m_pkSeeAll;
    CRaceRunReplay m_kReplay;
    std::unique_ptr<CRaceRunTimeTrial> m_pkTrial;
    std::unique_ptr<CRaceRunNetwork> m_pkNetwork;
    // Kart 0's run: its keys (their speed-triggered presses fixed as they start).
    RaceRunKeys m_kKeys;
    KartTrace m_kTrace;
    KeyboardPilot m_kPilot;
    std::array<int, 5> m_aiScanCode{};  // of RaceRunKeys::NAMES, 0 when not yet looked up
    std::array<bool, 5> m_abHeld{};
    bool m_bKeysChanged = false;
    bool m_bPlaced = false;
    // Sent toward a barrier: whether it met it at speed.
    BarrierRun m_kBarrierRun;
    bool m_bEndedAtSeconds = false;
    float m_fBestComputerLap = 0.0f;
    float m_fPlayerBestLap = 0.0f;
    int m_iPlayerKart = -1;
    std::string m_kKeyError;
};
