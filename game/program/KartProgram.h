// The game program: creates the eight drivers (the real ones where their subsystem is
// built, idle ones elsewhere), plays the intro movies, and supplies the game-side
// services of the application and the game flow.
#pragma once

#include "game/io/ISoundGameContext.h"
#include "game/shell/CKartApplication.h"

#include "game/career/CurrentGame.h"

#include <memory>

class CAIDriver;
class CGame;
class CGameInputDriver;
class CGamePhysicsDriver;
class CHudGameSource;
class CInGameDialogCursor;
class CGamePilotAnimator;
class CMenuGame;
class CPilotRaceContext;
class CProgramRace;
class CRaceGame;
class CRaceSceneLink;
class CRenderDriver;
class CSoundDriver;

class KartProgram : public IKartProgram, public ISoundGameContext {
public:
    static constexpr const char* INTRO_MOVIE = "intro.bik";
    static constexpr const char* STUDIO_MOVIE = "Devozev_Intro.bik";
    static constexpr int STRING_NO_INPUT = 903;
    // The intro's container screen between the two movies, and how long it stays.
    static constexpr const char* INTRO_CONTAINER = "intro_container";
    static constexpr const char* INTRO_BACKGROUND = "data/menus/drevalin.nif";
    static constexpr DWORD INTRO_CONTAINER_MS = 2000;

    KartProgram();
    ~KartProgram() override;

    // IKartProgram. The drivers are made in index order; each later one is wired to the
    // ones made before it (the race scene to sound, physics and pilots; the physics to
    // the input).
    CDriver* CreateDriver(int iIndex) override;
    // The race mode over the program's race services (made once the drivers exist).
    std::unique_ptr<CGameMode> CreateRaceMode(CGameFlow* pkFlow) override;
    void RegisterDriverSettings() override;
    void UnregisterDriverSettings() override;
    // The championship tables, read once before any game type exists: reference times,
    // pilots, prebuilt karts, class thresholds, part costs.
    void LoadChampionshipData() override;
    void DeleteGameType() override;
    // The current profile over its file (nothing for a profile that has none).
    void SaveProfile() override;
    // The profile code's own text of the last profile's name.
    std::string* GetLastProfileText() override;
    // The pilot table and the game object.
    void FreeChampionshipData() override;
    // The current game object (a CGame: the menu game between races, the race game during
    // one; null before the first menus).
    void* GetGame() override;

    // IGameFlowServices.
    void PlayIntro() override;
    bool IsQuitting() override;
    std::unique_ptr<ILoadingScreen> CreateLoadingScreen() override;
    // The menu game: new and empty the first time, made back from the race game after a
    // race. The race game: made from the menu game when a race is entered.
    void SwitchToMenuGame() override;
    void SwitchToRaceGame() override;
    // The current game type's results, type and series.
    void ProcessRaceResults() override;
    void StoreRaceResults(const CNetRaceResults* pkResults) override;
    int GetGameType() override;
    void RaiseCircuitFactor() override;
    int GetSeriesKind() override;
    // The time trial's ghost option (false in other game types).
    bool GetGhostOption() override;
    void FailInput() override;
    std::unique_ptr<IKartPreview> CreateKartPreview() override;
    void* GetLobbyListener() override;

    // ISoundGameContext.
    void* GetWindowHandle() override;
    const char* GetMusicFolder() override;
    // The race's circuit as the race scene has it, the karts as the physics moves them,
    // the sound points of the track's settings.
    int GetWeather() override;
    int GetKartCategory() override;
    int GetKartCount() override;
    bool GetKartFrame(int iSlot, SoundKartFrame& rFrame) override;
    int GetSoundPointCount() override;
    bool GetSoundPoint(int iIndex, SoundPoint& rPoint) override;

    // The pause while the intro's container is shown (Sleep unless replaced; a test reads
    // the presented picture in it).
    using PauseFunction = void (*)(DWORD);
    static void SetIntroPause(PauseFunction pfnPause);

    // Movies played so far, and their results (tests read them through the debug output).
    int GetMoviesPlayed() const { return m_iMoviesPlayed; }
    // The race scene behind the render driver of the drivers made last (null before).
    CRaceSceneLink* GetRaceScene() const { return m_pkScene; }
    CGamePhysicsDriver* GetPhysics() const { return m_pkPhysics; }
    CAIDriver* GetAIDriver() const { return m_pkAI; }
    CMenuGame* GetMenuGame() const { return GetCurrentMenuGame(); }
    CRaceGame* GetRaceGame() const { return GetCurrentRaceGame(); }
    CProgramRace& GetRace() { return *m_pkRace; }

private:
    // Builds, shows for a moment and deletes the intro's container screen.
    void ShowIntroContainer();

    int m_iMoviesPlayed = 0;
    // The drivers made last, owned by the driver set.
    CRaceSceneLink* m_pkScene = nullptr;
    CRenderDriver* m_pkRender = nullptr;
    CGameInputDriver* m_pkInput = nullptr;
    CGamePhysicsDriver* m_pkPhysics = nullptr;
    CGamePilotAnimator* m_pkPilots = nullptr;
    CAIDriver* m_pkAI = nullptr;
    std::unique_ptr<CPilotRaceContext> m_pkPilotContext;
    std::unique_ptr<CProgramRace> m_pkRace;
    // What the HUD reads of the race, and the race scene's pass of the dialog pointer.
    std::unique_ptr<CHudGameSource> m_pkHudSource;
    std::unique_ptr<CInGameDialogCursor> m_pkDialogCursor;
};

// The program's one KartProgram (CreateApplication builds the application over it).
KartProgram& GetKartProgram();
