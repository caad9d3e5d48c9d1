// CKartApplication: the game's application object on top of CApplication: the frame
// (timer, game-root tick, frame cap), the frame-time clamp, and the routing of window
// messages to input. The drivers it routes to (input, network) are reached through
// CKartApplication::Routes until their classes exist; start-up, shut-down and the video
// mode of the full application come with the driver set.
#pragma once

#include "game/shell/CApplication.h"

#include <functional>
#include <memory>

class CDriverSet;
class CGameRoot;
class CTaskState;

// The application-active flag: cleared by the game root's construction, set by
// WM_ACTIVATEAPP.
bool IsApplicationActive();
void SetApplicationActive(bool bActive);

class CKartApplication : public CApplication {
public:
    // The longest frame counted, in seconds, and the one while a network role is held.
    static constexpr float MAX_FRAME_TIME = 0.05f;
    static constexpr float MAX_NETWORK_FRAME_TIME = 999.0f;
    // Frames shorter than this many milliseconds sleep for the rest.
    static constexpr int MIN_FRAME_MS = 10;

    // Where window input goes and where the network role comes from. Empty members do
    // nothing (input) or answer role 0.
    struct Routes {
        std::function<void(int iX, int iY)> kSetMousePosition;
        std::function<void(int iCharCode)> kOnChar;
        std::function<bool(UINT uMsg, WPARAM wParam, LPARAM lParam)> kOnWindowMessage;
        std::function<int()> kGetNetworkRole;
    };

    // Builds the game root over the driver set (not owned) with the first request for
    // the menus and the game flow given.
    CKartApplication(const char* pcCaption, CDriverSet* pkDriverSet, std::unique_ptr<CTaskState> pkGameFlow);
    ~CKartApplication() override;

    // Creates the window full screen or windowed.
    bool Init(int iShowCmd) override;
    // Starts the game root; answers whether the quit flag is still clear.
    bool Start() override;
    // Shuts the game root down (the task list is cleared).
    void Shutdown() override;
    // Timer, game-root tick, then the frame cap.
    void Frame() override;
    float GetMaxFrameTime() override;

    bool OnMouseMove(int iX, int iY) override;
    bool OnMessage(const MSG& kMessage) override;
    bool OnChar(int iCharCode, LPARAM lKeyData) override;

    CGameRoot* GetGameRoot() const { return m_pkGameRoot.get(); }
    void SetRoutes(Routes kRoutes) { m_kRoutes = std::move(kRoutes); }
    void SetFullScreen(bool bFullScreen) { m_bFullScreen = bFullScreen; }

    // The sleep of the frame cap (Sleep unless replaced, which tests do).
    using SleepFunction = void (*)(DWORD);
    void SetSleep(SleepFunction pfnSleep) { m_pfnSleep = pfnSleep; }

private:
    std::unique_ptr<CGameRoot> m_pkGameRoot;
    Routes m_kRoutes;
    bool m_bFullScreen = false;
    SleepFunction m_pfnSleep;
};
