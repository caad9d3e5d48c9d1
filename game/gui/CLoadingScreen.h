// CLoadingScreen: keeps the screen alive while the main thread is busy loading (the game's
// start-up, a race's load). A thread of its own draws a background picture and a progress
// bar every 70 ms; the loading code moves the bar's target as its phases complete and the
// bar creeps towards it. The drawing thread holds the renderer lock for each whole tick,
// so the main thread may use the renderer meanwhile as long as it holds the lock too.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "game/shell/GameLinks.h"

class CScreenQuad;
class CTiledImage;

class CLoadingScreen : public ILoadingScreen {
public:
    // The bar's place in screen units; a full bar leaves the same margin on both sides.
    static constexpr float BAR_LEFT = 0.0203f;
    static constexpr float BAR_BOTTOM = 0.02916f;
    static constexpr float BAR_HEIGHT = 0.0125f;
    static constexpr int TICK_MS = 70;
    static constexpr const char* BAR_IMAGE = "data/menus/i_loading_progress.nif";
    // One of three pictures, numbered 1 to 3.
    static constexpr const char* BACKGROUND_FORMAT = "data/menus/i_bg_loading%i.nif";

    // Builds the screen and starts its drawing thread (unless told not to: tests tick it
    // themselves). A thread that cannot start leaves a screen that draws nothing.
    explicit CLoadingScreen(bool bStartThread = true);
    ~CLoadingScreen() override;
    CLoadingScreen(const CLoadingScreen&) = delete;
    CLoadingScreen& operator=(const CLoadingScreen&) = delete;

    // Progress added per drawing tick.
    void SetProgressStep(float fStep) override;
    // The bar jumps to the previous target at once and creeps towards the new one.
    void SetProgressTarget(float fTarget) override;
    // Ends and joins the drawing thread, then draws one last frame with the full bar and
    // lets the pictures go. A second call does nothing.
    void Stop() override;

    // One drawing tick: background and bar presented, then the progress advanced by a step,
    // never past the target.
    void Tick();
    bool IsThreadRunning() const { return m_kThread.joinable(); }
    bool IsStopped() const { return m_bStopped; }
    float GetProgress() const { return m_fProgress.load(); }
    float GetTarget() const { return m_fTarget.load(); }
    float GetStep() const { return m_fStep.load(); }
    // The bar's right edge in screen units (its left edge plus the shown part).
    float GetBarRight() const;
    int GetTickCount() const { return m_iTicks.load(); }
    const CTiledImage* GetBackground() const { return m_pkBackground.get(); }

private:
    void RenderThread();
    // Moves the bar's right edge to show that much progress (renderer lock held).
    void PlaceBar(float fProgress);
    void DrawFrame(bool bBackground);

    std::unique_ptr<CTiledImage> m_pkBackground;
    std::unique_ptr<CScreenQuad> m_pkBar;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAcknowledged{false};
    std::atomic<float> m_fProgress{0.0f};
    std::atomic<float> m_fTarget{0.1f};
    std::atomic<float> m_fStep{0.005f};
    std::atomic<int> m_iTicks{0};
    bool m_bStopped = false;
    std::thread m_kThread;
};
