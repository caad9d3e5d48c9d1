// The movie frame loop.
#include "game/shell/MoviePlayer.h"

#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"

#include <cstring>

namespace {

void ResetDesc(DDSURFACEDESC2& desc) {
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
}

}  // namespace

MoviePlayer::MoviePlayer() { ResetDesc(m_kSurfaceDesc); }

MoviePlayer::~MoviePlayer() { CloseMovie(); }

void MoviePlayer::CloseMovie() {
    if (m_pkMovie) {
        BinkClose(m_pkMovie);
        m_pkMovie = nullptr;
    }
}

int MoviePlayer::Play(const char* pcPath, float fDuration, int iFade) {
    m_iFade = iFade;
    m_fDuration = fDuration;
    CloseMovie();
    BinkSetSoundSystem(BinkOpenDirectSound, 0);
    m_pkMovie = BinkOpen(pcPath, 0);
    if (!m_pkMovie) return PLAY_NO_MOVIE;
    OnStart();
    return RunFrameLoop();
}

int MoviePlayer::RunFrameLoop() {
    m_bSkip = false;
    if (PrepareTarget() != 0 || !m_pkTarget) {
        CloseMovie();
        return PLAY_NO_TARGET;
    }
    ResetDesc(m_kSurfaceDesc);
    if (m_pkTarget->GetSurfaceDesc(&m_kSurfaceDesc) != DD_OK) {
        CloseMovie();
        return PLAY_NO_TARGET;
    }

    // Both buffers black before the first frame.
    Clear();
    Present();
    Clear();
    Present();
    Clear();

    // A key or a click made before the movie must not skip it.
    MSG kMsg;
    while (PeekMessageA(&kMsg, nullptr, WM_KEYDOWN, WM_SYSCHAR, PM_REMOVE)) {
    }
    while (PeekMessageA(&kMsg, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }

    for (;;) {
        BinkDoFrame(m_pkMovie);
        CopyFrame();
        if (m_pkMovie->FrameNum + 1 >= m_pkMovie->Frames || m_bSkip) break;
        BinkNextFrame(m_pkMovie);
        do {
            PumpMessages();
            Sleep(0);
        } while (BinkWait(m_pkMovie) && !m_bSkip);
    }

    CloseMovie();
    if (m_iFade) FadeOut();
    return PLAY_DONE;
}

void MoviePlayer::CopyFrame() {
    if (PrepareTarget() != 0 || !m_pkTarget) return;
    DDSURFACEDESC2 kDesc;
    ResetDesc(kDesc);
    HRESULT hr = m_pkTarget->Lock(nullptr, &kDesc, DDLOCK_WAIT, nullptr);
    if (hr == DDERR_SURFACELOST) return;  // this frame is dropped; later ones may lock
    if (hr != DD_OK) {
        m_bSkip = true;
        return;
    }
    uint32_t uiFlags = static_cast<uint32_t>(BinkDDSurfaceType(m_pkTarget)) | BINKCOPYALL;
    if (m_bCopyFlag) uiFlags |= BINKNOSKIP;
    int iCopied = BinkCopyToBuffer(m_pkMovie, kDesc.lpSurface, kDesc.lPitch, kDesc.dwHeight,
                                   static_cast<uint32_t>(m_iTargetX),
                                   static_cast<uint32_t>(m_iTargetY), uiFlags);
    m_pkTarget->Unlock(nullptr);
    if (iCopied == 0) Present();
}

void MoviePlayer::PumpMessages() {
    MSG kMsg;
    if (!PeekMessageA(&kMsg, nullptr, 0, 0, PM_REMOVE)) return;
    switch (kMsg.message) {
    case WM_CLOSE:
    case WM_QUIT:
        // The main loop must still end once the movie is over.
        PostQuitMessage(0);
        m_bSkip = true;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
        m_bSkip = true;
        break;
    default:
        TranslateMessage(&kMsg);
        DispatchMessageA(&kMsg);
        break;
    }
}
