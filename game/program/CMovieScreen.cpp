// The movie screen over the game's renderer.
// Engine headers come before the window layer's (its GDI macros clash with their names).
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
#include "engine/render/d3d/NiDDImage.h"
#include "game/scene/RenderHelpers.h"

#include "game/program/CMovieScreen.h"
#include "game/shell/CApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/IGameContext.h"

namespace {

void CallSleep(DWORD dwMs) { Sleep(dwMs); }
CMovieScreen::SleepFunction g_pfnSleep = CallSleep;

}  // namespace

void CMovieScreen::SetSleep(SleepFunction pfnSleep) {
    g_pfnSleep = pfnSleep ? pfnSleep : CallSleep;
}

CMovieScreen::CMovieScreen(CRenderDriver* pkRender, IGameContext* pkContext)
    : m_pkRender(pkRender), m_pkContext(pkContext) {
    const CRenderSettings& kSettings = pkRender->GetSettings();
    m_iSavedWidth = kSettings.m_iWidth;
    m_iSavedHeight = kSettings.m_iHeight;
    m_bSaved32Bits = kSettings.m_b32Bits;
    if (ModeChanged()) {
        pkRender->SetVideoMode(MOVIE_WIDTH, MOVIE_HEIGHT, m_bSaved32Bits);
        if (pkContext) pkContext->ApplyVideoMode();
        g_pfnSleep(2000);
    }
}

CMovieScreen::~CMovieScreen() {
    End();
}

void CMovieScreen::End() {
    if (m_bEnded) return;
    m_bEnded = true;
    if (ModeChanged()) {
        m_pkRender->SetVideoMode(m_iSavedWidth, m_iSavedHeight, m_bSaved32Bits);
        if (m_pkContext) m_pkContext->ApplyVideoMode();
    }
    m_pkTarget = nullptr;
    CloseMovie();
}

int CMovieScreen::PrepareTarget() {
    m_iTargetX = m_iTargetY = 0;
    m_bCopyFlag = false;
    m_pkTarget = nullptr;
    NiRender* pkRenderer = m_pkRender->GetRenderer();
    NiImage* pkImage = pkRenderer ? pkRenderer->GetBufferImage(NiRender::BUFFER_BACK) : nullptr;
    auto* pkDDImage = dynamic_cast<NiDDBufferImage*>(pkImage);
    if (!pkDDImage) return PLAY_NO_TARGET;
    m_pkTarget = pkDDImage->GetSurface();
    return m_pkTarget ? 0 : PLAY_NO_TARGET;
}

void CMovieScreen::Present() {
    if (NiCamera* pkCamera = m_pkRender->GetCamera()) {
        pkCamera->DrawScene();
        pkCamera->PresentFrame();
    }
    CApplication* pkApp = CApplication::GetCurrent();
    if (pkApp && pkApp->IsQuitRequested()) m_bSkip = true;
}

void CMovieScreen::Clear() {
    if (NiCamera* pkCamera = m_pkRender->GetCamera()) pkCamera->ClearTargets(NiRender::CLEAR_COLOUR);
}

void CMovieScreen::FadeOut() {
    if (m_iFade != 1) return;
    NiRender* pkRenderer = m_pkRender->GetRenderer();
    m_iFadeSteps = 0;
    for (int iOffset = 0; iOffset > FADE_LIMIT; iOffset -= FADE_STEP) {
        SetGammaOffset(pkRenderer, iOffset);
        g_pfnSleep(FADE_SLEEP_MS);
        ++m_iFadeSteps;
    }
    Clear();
    Present();
    Clear();
    Present();
    FlushBackBuffer(pkRenderer);
    SetGammaOffset(pkRenderer, 0);
}
