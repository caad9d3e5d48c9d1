// Full-screen movie playback into a DirectDraw surface: the frame loop over the movie
// calls, with its skip rules and its own message pump (the game's pump does not run while
// a movie plays). Subclasses say where frames go and how they are shown.
#pragma once

#include "platform/bink/bink.h"
#include "platform/d3d7/ddraw.h"

class MoviePlayer {
public:
    // Results of Play.
    enum { PLAY_DONE = 0, PLAY_NO_MOVIE = 2, PLAY_NO_TARGET = 3 };

    MoviePlayer();
    virtual ~MoviePlayer();

    // Plays the movie to its end or until skipped: a key, a mouse button, or the window
    // closing (which also posts a quit for the main loop).
    int Play(const char* pcPath, float fDuration, int iFade);

    bool IsSkipped() const { return m_bSkip; }

protected:
    virtual void FadeOut() {}
    // 0 when m_pkTarget is ready to be written, 3 otherwise.
    virtual int PrepareTarget() = 0;
    virtual void Present() = 0;
    virtual void Clear() = 0;
    virtual void PumpMessages();
    virtual void OnStart() {}

    void CloseMovie();

    DDSURFACEDESC2 m_kSurfaceDesc;
    HBINK m_pkMovie = nullptr;
    int m_iTargetX = 0;
    int m_iTargetY = 0;
    IDirectDrawSurface7* m_pkTarget = nullptr;
    bool m_bCopyFlag = false;
    bool m_bSkip = false;
    float m_fDuration = 0.0f;
    int m_iFade = 0;

private:
    int RunFrameLoop();
    void CopyFrame();
};
