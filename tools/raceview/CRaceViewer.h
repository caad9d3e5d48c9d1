// CRaceViewer: one race of eight karts on a track, put together from the game's own
// parts: the race scene with its kart set and effects, the physics driver, the computer
// pilots' driver with the race's event router, the sound driver (silent without a sound
// device) and the input driver. Kart 0 is driven by the scripted input along the racing
// line (or by a computer pilot), karts 1-7 by the game's computer pilots, and the kart
// camera follows kart 0. Every frame advances the race by a fixed sixtieth of a second,
// so a run gives the same pictures on every machine.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/career/CReplayFrame.h"
#include "game/race/CAIDriver.h"
#include "game/race/CPhysicsDriver.h"
#include "game/scene/CRaceScene.h"
#include "tools/raceview/CScriptedInput.h"
#include "tools/raceview/RaceViewOptions.h"
#include "tools/toolwindow/CToolWindow.h"

class CDriverLinker;
class CDriverSet;
class CKartInputDriver;
class CRaceGame;
class CSoundDriver;

// Seconds spent in each part of the frames since the last reset.
struct RaceViewTimes {
    double m_dScene = 0.0;    // scene update: karts posed, components, sky pass, sounds
    double m_dPhysics = 0.0;  // scripted input and the physics step
    double m_dRender = 0.0;   // main pass, overlay and present
    double m_dAI = 0.0;       // the computer pilots' step (within the physics part)
    int m_iFrames = 0;
};

class CRaceViewer {
public:
    static constexpr int KART_COUNT = 8;
    static constexpr float FRAME_TIME = 1.0f / 60.0f;
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;
    static constexpr const char* TRACKS_FOLDER = "Data\\circuits\\";
    // Kart 0 slower than this (m/s) for this long (s) is put back onto the racing line.
    static constexpr float STUCK_SPEED = 0.5f;
    static constexpr float STUCK_TIME = 3.0f;
    // Laps of the viewer's race: more than any run drives.
    static constexpr int LAPS = 1000;

    explicit CRaceViewer(const RaceViewOptions& kOptions);
    ~CRaceViewer();
    CRaceViewer(const CRaceViewer&) = delete;
    CRaceViewer& operator=(const CRaceViewer&) = delete;

    // Opens the window and loads the race; false with the reason.
    bool Open(std::string& kError);
    // Runs one frame; false once the window has been closed (or Escape pressed). The keys
    // pressed in the window before it reach the race scene's debug keys.
    bool RunFrame();
    // Draws the next frame and writes it as a BMP; false with the reason.
    bool RunFrameAndWriteShot(const std::string& kFile, std::string& kError);
    void Close();

    const RaceViewTimes& GetTimes() const { return m_kTimes; }
    void ResetTimes() { m_kTimes = RaceViewTimes(); }
    CRaceScene& GetScene() { return m_kScene; }
    CPhysicsDriver& GetPhysics() { return *m_pkPhysics; }
    CAIDriver& GetAI() { return *m_pkAI; }
    CScriptedInput& GetScript() { return m_kScript; }
    // Kart i's pose as the race has it (its grid pose before the first step).
    const CReplayFrame& GetKartFrame(int i) const;
    CRaceGame* GetRaceGame() const { return m_pkRaceGame.get(); }
    int GetSiteIndex() const { return m_iSite; }
    // How often kart 0 was put back onto the line.
    int GetReturnCount() const { return m_iReturns; }
    // How often a kart hit the track's walls and objects.
    int GetWallHits(int i) const { return m_aiWallHits[static_cast<size_t>(i & 7)]; }
    int GetKartClass() const { return m_iClass; }
    bool IsLongLayout() const { return m_bLong; }
    bool HasSound() const;
    CSoundDriver* GetSoundDriver() const { return m_pkSound.get(); }
    HWND GetWindow() const { return m_kWindow.GetHandle(); }

private:
    class Links;

    bool CreateWindowAndDevice(std::string& kError);
    bool LoadRace(std::string& kError);
    // The race game of eight karts on the viewer's circuit, and the pilots over it.
    void CreateRaceGame();
    bool LoadPilots();
    void Step();

    RaceViewOptions m_kOptions;
    int m_iSite = 0;
    bool m_bLong = false;
    int m_iGroundKind = 11;
    int m_iClass = 0;  // the karts' class: the first the site is raced in
    CToolWindow m_kWindow;
    CRaceScene m_kScene;
    // The drivers the race's event router reaches (the physics and the AI, owned by the set).
    std::unique_ptr<CDriverSet> m_pkDrivers;
    CPhysicsDriver* m_pkPhysics = nullptr;
    CAIDriver* m_pkAI = nullptr;
    std::unique_ptr<CRaceGame> m_pkRaceGame;
    std::unique_ptr<CDriverLinker> m_pkLinker;
    std::unique_ptr<CSoundDriver> m_pkSound;
    std::unique_ptr<CKartInputDriver> m_pkInput;
    std::unique_ptr<Links> m_pkLinks;
    CScriptedInput m_kScript;
    std::array<CReplayFrame, KART_COUNT> m_akFrames;
    std::array<bool, KART_COUNT> m_abHasFrame{};
    std::array<int, KART_COUNT> m_aiWallHits{};
    RaceViewTimes m_kTimes;
    bool m_bSceneLoading = false;  // the scene's load has begun: it is unloaded at Close
    bool m_bLoaded = false;
    float m_fStuckTime = 0.0f;
    int m_iReturns = 0;
};
