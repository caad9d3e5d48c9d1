// The small actions of the menu scripts: changing screens, scrolling the credits, picking a
// kart class, a skin or a track, a sound number, and the main menu's button groups; and
// the two numbered vocabularies through which scripts reach the game: the request
// dispatcher (a request runs inside the click) and the per-screen idle manager (its
// handler runs every frame while its screen is shown). The numbers' handlers are
// registered in tables; a number without one does nothing.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/Action.h"

class Container;
class Control;

// Asks the menu driver for another screen.
class ActionChangeScript : public Action {
public:
    ActionChangeScript();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Only the exact text "true" in nofade suppresses the fades.
    void Execute() override;
    void Set(const std::string& kScript, const std::string& kContainer, const std::string& kNoFade);
    const std::string& GetScript() const { return m_kScript; }
    const std::string& GetContainer() const { return m_kContainer; }
    const std::string& GetNoFade() const { return m_kNoFade; }

private:
    std::string m_kScript;
    std::string m_kContainer;
    std::string m_kNoFade = "false";
};

// Scrolls the rows of its container upwards one behind the other, after a start delay;
// finished once the last row has left and the exit delay has passed.
class ActionCredits : public Action {
public:
    ActionCredits();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Takes the container's rows, places them below it and hides them; the clock starts.
    void OnSceneLoaded() override;
    // One frame of scrolling (the container's on_idle).
    void Execute() override;
    void OnTargetHidden() override;
    bool IsFinished() const { return m_bFinished; }
    bool AreAllRowsGone() const { return m_bAllGone; }
    int GetFirstMovingRow() const { return m_iFirstMoving; }
    const std::vector<Control*>& GetRows() const { return m_kRows; }

private:
    float m_fStartDelay = 2.0f;
    float m_fExitDelay = 3.0f;
    float m_fScrollSpeed = 0.1f;
    float m_fGap = 0.05f;
    Container* m_pkContainer = nullptr;
    std::vector<Control*> m_kRows;
    float m_fStartTime = 0.0f;
    float m_fLastTime = 0.0f;
    int m_iFirstMoving = 0;
    float m_fExitTimer = 0.0f;
    bool m_bAllGone = false;
    bool m_bFinished = false;
};

// Sets the kart class of the current circuit and shows which class button is chosen.
class ActionKartSelect : public Action {
public:
    ActionKartSelect();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void Execute() override;

private:
    int m_iKartType = 0;
};

// Steps the local player's colour (direction 0 next, else previous) and shows the skin of
// that colour for the current class.
class ActionSkinSelect : public Action {
public:
    ActionSkinSelect();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void Execute() override;
    void OnTargetShown() override;

private:
    void ShowSkin();
    int m_iDirection = 0;
};

// Holds a sound number; running it does nothing.
class ActionSound : public Action {
public:
    ActionSound();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    int GetSound() const { return m_iSound; }

private:
    int m_iSound = 0;
};

// Steps the current circuit's track over the ten sites (track_change 0 forward).
class ActionTrackSelect : public Action {
public:
    ActionTrackSelect();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void Execute() override;

private:
    int m_iTrackChange = 0;
};

// Shows one group of the main menu's eight mode buttons.
class ActionUIManager : public Action {
public:
    static constexpr int BUTTON_COUNT = 8;
    static const char* const BUTTON_NAMES[BUTTON_COUNT];

    ActionUIManager();
    explicit ActionUIManager(int iRequest) : ActionUIManager() { m_iRequest = iRequest; }
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Finds the buttons and hides them all.
    void OnSceneLoaded() override;
    void Execute() override;
    int GetRequest() const { return m_iRequest; }

private:
    int m_iRequest = 0;
};

// The numbered request dispatcher.
class ActionStateManagerInterface : public Action {
public:
    ActionStateManagerInterface();
    explicit ActionStateManagerInterface(int iRequest) : ActionStateManagerInterface() { m_iRequest = iRequest; }
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void Execute() override;
    int GetRequest() const { return m_iRequest; }

private:
    int m_iRequest = 0;
};

// The per-screen idle manager: its handler sets the screen up on its first run (each time
// the screen is shown anew) and polls it every frame.
class ActionIdleManager : public Action {
public:
    ActionIdleManager();
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void Execute() override;
    // Forgets the set-up and runs at once, so a screen is set up in the frame it shows.
    void OnTargetShown() override;
    int GetCurrentMenu() const { return m_iCurrentMenu; }
    // The first-run mark: clear until the handler has done its set-up.
    bool IsSetUp() const { return m_bSetUp; }
    void MarkSetUp() { m_bSetUp = true; }
    // What the handler keeps between frames (its controls, last shown values, counters).
    std::any& GetMemory() { return m_kMemory; }

private:
    int m_iCurrentMenu = 0;
    bool m_bSetUp = false;
    std::any m_kMemory;
};

// The request table: a handler per request number.
using MenuRequestHandler = std::function<void(int iRequest)>;
void SetMenuRequestHandler(int iRequest, MenuRequestHandler kHandler);
// A range of numbers (both ends included) that one handler takes whole: a number inside it
// reaches only that handler, never the single-number table.
void SetMenuRequestRange(int iFirst, int iLast, MenuRequestHandler kHandler);
void RunMenuRequest(int iRequest);
// The idle table: a handler per screen number.
using IdleHandler = std::function<void(ActionIdleManager& rkManager)>;
void SetIdleHandler(int iMenu, IdleHandler kHandler);
// Empties both tables (tests).
void ClearMenuHandlers();
