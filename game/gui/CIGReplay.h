// CIGReplay: the replay control bar shown after a race while the replay plays: a row of
// image buttons over a background strip and a pulsing "replay" caption. Each click goes to
// the race mode's replay commands; each frame the buttons are enabled or disabled from the
// recorder's state and position. It never closes itself.
#pragma once

#include "game/gui/InGameDialog.h"

class FastFont;
class IReplayCommands;
class IReplayLink;
class MenuButton;

class CIGReplay : public CInGameDialog {
public:
    static constexpr const char* CONTAINER = "CIGReplay";
    static constexpr const char* BACKGROUND = "data/menus/ig_replay_background.nif";
    static constexpr float BUTTON_WIDTH = 0.0345f;
    static constexpr float BUTTON_HEIGHT = 0.046f;
    static constexpr float BUTTON_Y = 0.05325f;
    static constexpr float ROW_X = 0.63306946f;
    static constexpr float ROW_WIDTH = 0.30219445f;
    // Where the play button waits while the pause button holds its place.
    static constexpr float PARKED_X = -200.0f;
    static constexpr int STRING_CAPTION = 90;
    // Recorder states as the bar reads them: play, rewind, idle, pause, fast forward.
    enum { STATE_PLAYING = 1, STATE_REWINDING = 2, STATE_IDLE = 3, STATE_PAUSED = 4, STATE_FAST_FORWARD = 5 };

    // The recorder read each frame (null: none) and the commands' receiver (null: none).
    CIGReplay(IReplayCommands* pkCommands, IReplayLink* pkReplay, bool bMultiplayer);
    ~CIGReplay() override;

    bool Update(float fElapsed) override;
    // The command goes to the race mode; the bar stays.
    bool OnAnswer(int iAnswer) override;
    void UpdateButtons(int iState);
    void SetPlaying(bool bPlaying);
    // Clicks become commands only while the bar is enabled (not during the race's fades).
    void SetEnabled(bool bEnabled);

    MenuButton* GetButton(const char* pcName) const;
    FastFont* GetCaption() const { return m_pkCaption; }
    bool IsPlaying() const { return m_bPlaying; }
    int GetLastState() const { return m_iLastState; }
    // The x of a button slot with that many buttons in the row.
    static float SlotX(int iSlot, int iButtons);

private:
    void Build(Container* pkContainer, bool bMultiplayer);
    void AddButton(Container* pkContainer, float fX, const char* pcName, int iValue);
    void FindMembers(Container* pkContainer);
    static void SetEnabled(MenuButton* pkButton, bool bEnabled);

    IReplayCommands* m_pkCommands;
    IReplayLink* m_pkReplay;
    FastFont* m_pkCaption = nullptr;
    // "PulsingReplay": caption x, y, size, red, green, blue, then the pulse's amplitude,
    // frequency, duration and offset.
    float m_afPulse[10] = {};
    float m_fPulseClock = 0.0f;
    bool m_bPlaying = true;
    MenuButton* m_pkPlay = nullptr;
    MenuButton* m_pkPause = nullptr;
    MenuButton* m_pkRewind = nullptr;
    MenuButton* m_pkFastForward = nullptr;
    MenuButton* m_pkStop = nullptr;
    int m_iLastState = STATE_IDLE;
    bool m_bEnabled = true;
};
