// CMovieScreen: full-screen movies through the game's renderer. For the time of the
// movie the display is switched to 640 x 480; frames are copied into the renderer's back
// buffer and presented by its camera; the end may fade the gamma to black.
#pragma once

#include "game/shell/MoviePlayer.h"

class CRenderDriver;
class IGameContext;

class CMovieScreen : public MoviePlayer {
public:
    static constexpr int MOVIE_WIDTH = 640;
    static constexpr int MOVIE_HEIGHT = 480;
    static constexpr int FADE_STEP = 1000;
    static constexpr int FADE_LIMIT = -65536;
    static constexpr DWORD FADE_SLEEP_MS = 5;

    // Saves the configured mode and, unless it already is 640 x 480, applies that mode
    // (and waits for the display to settle).
    CMovieScreen(CRenderDriver* pkRender, IGameContext* pkContext);
    ~CMovieScreen() override;

    // Restores the saved mode when it was changed; closes the movie. Called once.
    void End();

    // The pause after a mode change and the fade's steps (Sleep unless replaced).
    using SleepFunction = void (*)(DWORD);
    static void SetSleep(SleepFunction pfnSleep);
    int GetFadeSteps() const { return m_iFadeSteps; }

protected:
    void FadeOut() override;
    int PrepareTarget() override;
    void Present() override;
    void Clear() override;

private:
    bool ModeChanged() const { return m_iSavedWidth != MOVIE_WIDTH || m_iSavedHeight != MOVIE_HEIGHT; }

    CRenderDriver* m_pkRender;
    IGameContext* m_pkContext;
    int m_iSavedWidth;
    int m_iSavedHeight;
    bool m_bSaved32Bits;
    bool m_bEnded = false;
    int m_iFadeSteps = 0;
};
