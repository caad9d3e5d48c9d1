// CMenuDriver: driver 1 of the driver set, the menus between races. It registers the script
// classes of the menus and the menu font, opens the first screen, performs the screen
// changes that actions and game types request (one per update, loaded from a script file
// under "data/scripts/"), routes input to the current screen, asks the player questions
// through the alert popup and acts on the answers, and draws one menu frame per update.
// The operations of the profile, saved-game, multiplayer and options screens live here
// too (MenuProfiles.cpp, MenuMultiplayer.cpp, MenuOptions.cpp, MenuAlerts.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
#include "game/shell/CDriver.h"
#include "game/shell/GameLinks.h"

class Anything;
class CMenuServices;
class CMouseCursor;
class CScreenManager;
class Container;
struct NiD3DDeviceRecord;

class CMenuDriver : public CDriver, public IMenuDriverLink, public InputTextSink {
public:
    // Files and containers the driver itself names.
    static constexpr const char* SCRIPT_FOLDER = "data/scripts/";
    static constexpr const char* MAIN_SCRIPT = "menu_principal.txt";
    static constexpr const char* BASE_CONTAINER = "base_container";
    static constexpr const char* NEW_PROFILE_CONTAINER = "container_sp_nouveau";
    static constexpr const char* MAIN_MENU_CONTAINER = "container_menu_principal";
    static constexpr const char* LAST_PROFILE_SETTING = "Profile.LastProfile";
    // Menu key-map actions.
    static constexpr int ACTION_VALIDATE = 11;
    static constexpr int CHARACTER_BACKSPACE = 8;
    // The race controls of the controls screen.
    static constexpr int CONTROL_COUNT = 9;
    // Scan code of the Escape key (never bound to a race control).
    static constexpr std::uint8_t KEY_ESCAPE = 1;
    // Ports outside 1024..65535 become this one.
    static constexpr int DEFAULT_PORT = 33300;

    CMenuDriver();
    ~CMenuDriver() override;

    // The program's menu driver while one exists (actions, screens and game types reach it).
    static CMenuDriver* GetInstance();

    // --- Driver.
    bool Start() override;
    bool Load() override;
    void Stop() override;
    void Update(float fElapsed) override;
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}

    // --- The render device's camera, renderer and scene root (each time the video mode is
    // applied); they also go to the screen manager and the texture cache.
    void SetRenderTargets(NiCamera* pkCamera, NiRender* pkRenderer, NiNode* pkRoot) override;
    InputListener* GetCursorListener() override { return nullptr; }
    void AttachCursorListener() override {}
    void DetachCursorListener() override {}
    InputTextSink* GetTextSink() override { return this; }

    // --- Input: events of every device kind, and typed characters.
    void OnInputEvent(const InputEvent* pkEvent) override;
    void OnCharacter(std::uint8_t ucCharacter) override;

    // --- Screens. A request is performed by the next update (the last one made wins).
    void RequestScript(const std::string& kScript, const std::string& kContainer, bool bNoFade);
    void RequestPreviousScript();
    void ReloadCurrentScript();
    // The pair to come back to: the screen from which the current one was opened.
    void GetCurrentScript(std::string& rkScript, std::string& rkContainer) const;
    // Loads the pending screen (nothing when none is pending). A file that cannot be read or
    // lacks its container leaves the screen that was shown (loaded again), else the main
    // menu script's base container.
    void PerformPendingScript();
    // The first screen of the run: the new-profile screen without profiles, the main menu
    // for the last profile, else the base container.
    void OpenFirstScreen();
    // Makes a container of the loaded screen the root at once; the current container
    // becomes the previous one. False when no such container is loaded.
    bool ShowContainer(const std::string& kContainer);

    const std::string& GetPendingScript() const { return m_kPendingScript; }
    const std::string& GetPendingContainer() const { return m_kPendingContainer; }
    bool IsPendingNoFade() const { return m_bPendingNoFade; }
    const std::string& GetCurrentScriptName() const { return m_kCurrentScript; }
    const std::string& GetCurrentContainer() const { return m_kCurrentContainer; }
    const std::string& GetPreviousScriptName() const { return m_kPreviousScript; }
    const std::string& GetPreviousContainer() const { return m_kPreviousContainer; }
    Container* GetRoot() const { return m_pkRoot; }

    // --- Pointer, answers and questions.
    void SetMouseEnabled(bool bEnabled);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetReturnValue(int iValue) { m_iReturnValue = iValue; }
    int GetReturnValue() const { return m_iReturnValue; }
    int TakeReturnValue();
    // Setting a question forgets any answer given before it (a button that asks never
    // answers its own question).
    void SetAlertCode(int iCode);
    int GetAlertCode() const { return m_iAlertCode; }
    void ShowNoMoneyAlert();
    void ShowWarningAlert();
    void ShowContinueCancelAlert(int iCode);
    // Acts on the answer to the open question (every update, before the screen change).
    void HandleAlertAnswer();
    // The alert of the oldest queued file trouble (ReportFileTrouble), over the shown
    // screen, when a screen is up that is not the loading screen and no question is open
    // or about to replace it; its back button shows that screen again.
    void ShowQueuedFileTrouble();
    // The alert code of the file-trouble alert.
    static constexpr int FILE_TROUBLE_ALERT = 1210;
    bool IsAfterSave() const { return m_bAfterSave; }

    // --- The preview kart of the menus takes the profile's skin or kart number again.
    IKartPreview* GetKartPreview() const;
    void RefreshPreviewKartSkin();
    void RefreshPreviewKartNumber();

    // --- Profiles and saved games.
    void AcceptNewProfile();
    void LoadSelectedProfile();
    void AskDeleteProfile();
    void AnswerDeleteProfile(int iAnswer);
    void LoadSelectedGame(const std::string& kList);
    void SaveSelectedGame();
    void AskDeleteSavedGame(bool bSaveList);
    int GetRememberedIndex() const { return m_iRememberedIndex; }

    // --- Single-player set-up (MenuCareerStart.cpp).
    // Opens the career screen; the profile takes the local player's name, number and
    // colour, and every roster entry gets a kart number of its own.
    void StartCareer();
    // The ratings and number of the preferred prebuilt kart of the current circuit's class
    // on the arcade kart set-up screen.
    void ShowPrebuiltKart();

    // --- Multiplayer.
    void JoinSpecifiedAddress();
    void RefreshServerList();
    void ReadServerSettings();
    void FillMultiplayerTrackList();
    void AcceptCreateServer();
    void AskLeaveLobby();
    void AnswerLeaveLobby(int iAnswer);
    void KickSelectedPlayer();
    // Rewrites the lobby row of that player (a player id is a kart number).
    void UpdateLobbyPlayerRow(int iPlayerId);

    // --- Options.
    void ApplyVideoOptions();
    void StartKeyCapture(int iControl);
    void OnCaptureEvent(const InputEvent& kEvent);
    void BindControl(const InputEvent& kEvent, std::uint8_t ucAction);
    void ResetControls(bool bExtraKeys);
    bool IsCapturing() const { return m_bKeyCapture; }
    int GetCaptureIndex() const { return m_iKeyCaptureIndex; }
    // Ends a capture without binding (the screen changed under it).
    void CancelKeyCapture();

    // --- What tests and tools replace: the devices the video screen lists, the video-mode
    // change and the quit request (the application's by default).
    void SetDeviceList(const std::vector<NiD3DDeviceRecord>* pkDevices) { m_pkDevices = pkDevices; }
    const std::vector<NiD3DDeviceRecord>& GetDeviceList() const;
    void SetApplyVideoMode(std::function<void()> kApply) { m_kApplyVideoMode = std::move(kApply); }
    void SetQuitRequest(std::function<void()> kQuit) { m_kQuit = std::move(kQuit); }
    void RequestQuit();

    CMouseCursor* GetCursor() const { return m_pkCursor.get(); }
    float GetMenuClock() const { return m_fMenuClock; }
    float GetFrameRate() const { return m_fFrameRate; }
    CMenuServices* GetServices() const { return m_pkServices.get(); }

private:
    // Hides the root, clears the loaded objects and loads the file with its container;
    // false (with a debug line naming the file and line) when either is missing.
    bool LoadScreen(const std::string& kScript, const std::string& kContainer);
    void DrawFrame(float fElapsed);
    // The pointer, the fade and the camera as the menus want them.
    void PrepareCamera();

    CScreenManager* m_pkScreens;
    bool m_bMouseEnabled = false;
    std::unique_ptr<CMouseCursor> m_pkCursor;
    NiRef<NiNode> m_spSceneRoot;
    NiRef<NiCamera> m_spCamera;
    NiRef<NiRender> m_spRenderer;
    float m_fMenuClock = 0.0f;
    Container* m_pkRoot = nullptr;
    std::string m_kPendingScript;
    std::string m_kPendingContainer;
    bool m_bPendingNoFade = false;
    std::string m_kCurrentScript;
    std::string m_kCurrentContainer;
    std::string m_kPreviousScript;
    std::string m_kPreviousContainer;
    // The screen shown last and the pair to go back to from it (a failed load returns there).
    std::string m_kShownScript;
    std::string m_kShownContainer;
    std::string m_kShownPreviousScript;
    std::string m_kShownPreviousContainer;
    int m_iReturnValue = -1;
    int m_iAlertCode = 0;
    // The container the file-trouble alert covers.
    std::string m_kTroubleContainer;
    // The screen manager's screen count when a frame was last drawn.
    unsigned m_uiDrawnSerial = 0;
    int m_iRememberedIndex = -1;
    bool m_bFirstChange = false;
    bool m_bFirstLoadDone = false;
    bool m_bPressTaken = false;
    int m_iKeyCaptureIndex = 0;
    bool m_bKeyCapture = false;
    bool m_bAfterSave = false;
    float m_fFrameRate = 0.0f;
    const std::vector<NiD3DDeviceRecord>* m_pkDevices = nullptr;
    std::function<void()> m_kApplyVideoMode;
    std::function<void()> m_kQuit;
    std::unique_ptr<CMenuServices> m_pkServices;
};

// The alert popup: kind's low 12 bits choose the buttons (0 or 3 back; 1 yes and no; 2
// continue and cancel; 4 yes, no and cancel; others all five), 0x1000 plays the buzzer.
// Built on the first alert after a screen load; showing it forgets any stored answer.
void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2, const std::string& kText3);
// Appends a text row to the named list; colour kinds 0 orange, 1 blue, 2 white. Null when
// the list does not exist.
class FastFont;
FastFont* AddListRow(const std::string& kList, const std::string& kText, int iKind);

// The saved-game slot chosen by a question (program-wide), and the number of saved games
// the save screen listed (its new-save row comes after them).
int GetRememberedSavedGameSlot();
void RememberSavedGameSlot(int iSlot);
void SetSavedGameCount(int iCount);
int GetSavedGameCount();
// The saved-game file of the current game: the arcade file for an arcade game, the
// championship file otherwise (ICareerLink's kinds).
int CurrentSaveKind();

// The race action of each control of the controls screen (0 outside 0..8).
std::uint8_t ControlAction(int iControl);
// A display mode the video screen offers: at least 640 x 480, 16 or 32 bits, and its
// buffers within the renderer's texture memory.
bool PassesModeFilter(std::uint32_t uiWidth, std::uint32_t uiHeight, std::uint32_t uiBits,
                      std::uint64_t uiTextureMemory);

// The multiplayer game the player hosts: laps, tracks as (track 0-9, long layout) pairs and
// class. One per program; the start-up resets it.
struct MultiChampionshipChoice {
    int iLapCount = 3;
    std::vector<std::pair<int, bool>> kTracks;
    int iServerClass = 0;
};
MultiChampionshipChoice& GetMultiChampionshipChoice();
void ResetMultiChampionshipChoice();
// The lobby's player list: the selected row's player is remembered (-1 for none), and the
// list is refilled from the game's roster with that player selected again.
void ReadSelectedLobbyPlayer();
void FillLobbyPlayerList();
int GetRememberedLobbyPlayer();
// Reads a port typed in a text box: anything outside 1024..65535 (or not a number) gives
// the default port.
int ReadPortText(const std::string& kText);
// A profile name the player may use: none of the characters of string 2, at least one
// character other than a blank, and one plain file name.
bool IsAcceptableProfileName(const std::string& kName);

// The loaded script object of that name as a T (null when absent or of another class).
Anything* FindMenuObject(const std::string& kName);
// Told of every lookup of a name that no loaded script object has (tools that walk the
// menus end their run on one); none by default.
void SetMenuLookupMissObserver(std::function<void(const std::string&)> kObserver);
template <class T>
T* FindMenuControl(const std::string& kName)
{
    return dynamic_cast<T*>(FindMenuObject(kName));
}
