// CKartApplication: the game's application object. It owns everything long-lived (data
// folders, driver set, game root), offers IGameContext to the subsystems, caps the frame
// rate, routes window input to the input driver, and creates the renderer when the
// video mode is applied. The program supplies what lives above this library: the eight
// drivers, the race mode and the game-side services (IKartProgram).
#pragma once

#include "game/shell/CApplication.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/CRenderSettings.h"
#include "game/shell/IGameContext.h"
#include "game/shell/StartupChecks.h"

#include <memory>
#include <string>

class CGameRoot;
class CTaskState;

// The application-active flag: cleared by the game root's construction, set by
// WM_ACTIVATEAPP.
bool IsApplicationActive();
void SetApplicationActive(bool bActive);

// The exit code of a start-up that had to end the program (1), or 0.
int GetFatalExitCode();
void SetFatalExitCode(int iCode);

// What the program supplies to the application.
class IKartProgram : public IGameFlowServices {
public:
    virtual CDriver* CreateDriver(int iIndex) = 0;
    virtual std::unique_ptr<CGameMode> CreateRaceMode(CGameFlow* pkFlow) = 0;
    // Registers the settings held by drivers above this library ("Sound.*").
    virtual void RegisterDriverSettings() = 0;
    // Takes them back before those drivers go, so that a later program of the same
    // process binds its own.
    virtual void UnregisterDriverSettings() {}
    virtual void LoadChampionshipData() = 0;
    virtual void DeleteGameType() = 0;
    // Writes the current player profile under its user name (nothing when it has none).
    virtual void SaveProfile() = 0;
    virtual void FreeChampionshipData() = 0;
    virtual void* GetGame() = 0;
    // The text of the setting "Profile.LastProfile", owned by the profile code; null: the
    // application keeps one of its own.
    virtual std::string* GetLastProfileText() { return nullptr; }
    // The one lobby listener of the program (an ILobbyListener), made on first use; null
    // in a program without menus.
    virtual void* GetLobbyListener() { return nullptr; }
};

class CKartApplication : public CApplication, public IGameContext {
public:
    // The longest frame counted, in seconds, and the one while a network role is held.
    static constexpr float MAX_FRAME_TIME = 0.05f;
    static constexpr float MAX_NETWORK_FRAME_TIME = 999.0f;
    // Frames shorter than this many milliseconds sleep for the rest.
    static constexpr int MIN_FRAME_MS = 10;
    static constexpr int STRING_CAPTION = 1;
    static constexpr int STRING_NO_RENDERER = 900;
    static constexpr int DEFAULT_NET_PORT = 33300;

    // The full game: checks the save folder, builds and initialises the drivers, reads
    // the settings and builds the game root with the game flow. A failure shows its
    // message and leaves GetFatalExitCode at 1.
    CKartApplication(const char* pcCaption, IKartProgram* pkProgram, SingleInstanceLocks kLocks = {});
    // Over a driver set owned elsewhere and a given game flow (no settings, no checks).
    CKartApplication(const char* pcCaption, CDriverSet* pkDriverSet, std::unique_ptr<CTaskState> pkGameFlow);
    ~CKartApplication() override;

    // Whether construction failed (the message was shown; the program ends with code 1).
    bool HasFailed() const { return m_bFailed; }

    // Creates the window full screen or windowed; with a configured 640 x 480 mode the
    // renderer is created at once.
    bool Init(int iShowCmd) override;
    // Starts the game root; answers whether the quit flag is still clear.
    bool Start() override;
    // Shuts the game root down, then writes the settings.
    void Shutdown() override;
    // Timer, game-root tick, then the frame cap.
    void Frame() override;
    float GetMaxFrameTime() override;

    bool OnMouseMove(int iX, int iY) override;
    bool OnMessage(const MSG& kMessage) override;
    bool OnChar(int iCharCode, LPARAM lKeyData) override;

    // IGameContext.
    HWND GetWindowHandle() override;
    CAppWindow* GetWindow() override { return m_pWindow.get(); }
    HINSTANCE GetInstance() override { return GetInstanceHandle(); }
    CGameRoot* GetGameRoot() override { return m_pkGameRoot.get(); }
    CDriverSet* GetDriverSet() override { return m_pkDriverSet; }
    void* GetLobbyListener() override { return m_pkProgram ? m_pkProgram->GetLobbyListener() : nullptr; }
    void* GetGame() override;
    void* GetMenuGame() override { return GetGame(); }
    void* GetRaceGame() override { return GetGame(); }
    float GetTotalTime() override { return m_fTotalTime; }
    bool IsAppActive() override { return IsApplicationActive(); }
    // Creates the renderer for the Render.* mode unless it is the mode applied last;
    // falls back once to the safe mode, then ends the program with string 900.
    void ApplyVideoMode() override;
    const std::string& GetMoviesFolder() override { return m_kMoviesFolder; }
    const std::string& GetTracksFolder() override { return m_kTracksFolder; }
    const std::string& GetMusicFolder() override { return m_kMusicFolder; }
    bool IsBatchMode() override { return m_bBatch; }

    void SetFullScreen(bool bFullScreen) { m_bFullScreen = bFullScreen; }
    int GetNetPort() const { return m_iNetPort; }
    const std::string& GetLastProfile() const { return m_pkLastProfile ? *m_pkLastProfile : m_kLastProfile; }
    int GetMeasurementSystem() const { return m_iMeasurementSystem; }

    // The sleep of the frame cap and of the video-mode pause (Sleep unless replaced,
    // which tests do).
    using SleepFunction = void (*)(DWORD);
    void SetSleep(SleepFunction pfnSleep) { m_pfnSleep = pfnSleep; }

    static CKartApplication* GetCurrentKart();
    // Forgets the mode applied last (a new renderer is created at the next application).
    static void ForgetAppliedVideoMode();

private:
    void ResolveDataFolders();
    void RegisterSettings();
    void Fail(int iString);

    IKartProgram* m_pkProgram = nullptr;
    std::string m_kMoviesFolder;
    std::string m_kTracksFolder;
    std::string m_kMusicFolder;
    std::unique_ptr<CGameRoot> m_pkGameRoot;
    std::unique_ptr<CDriverSet> m_pkOwnedDrivers;
    CDriverSet* m_pkDriverSet = nullptr;
    int m_iInitialRequest = 1;
    bool m_bBatch = false;
    bool m_bFailed = false;
    bool m_bFullScreen = false;
    bool m_bSettingsRegistered = false;
    int m_iNetPort = DEFAULT_NET_PORT;
    std::string m_kLastProfile = "New User";
    std::string* m_pkLastProfile = nullptr;
    int m_iMeasurementSystem = 0;
    SingleInstanceLocks m_kLocks;
    SleepFunction m_pfnSleep;
};
