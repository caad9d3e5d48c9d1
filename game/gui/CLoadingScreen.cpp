// CLoadingScreen: the loading screen's drawing thread and its progress bar.
#include "game/gui/CLoadingScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/CScreenQuad.h"
#include "game/gui/CTiledImage.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/RendererLock.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

// Takes the renderer lock unless the screen is being stopped meanwhile: the main thread
// may hold the lock while it waits for this thread to end.
bool LockUnlessStopping(const std::atomic<bool>& rbStop)
{
    std::recursive_mutex& kLock = GetRendererLock();
    while (!kLock.try_lock()) {
        if (rbStop.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

CLoadingScreen::CLoadingScreen(bool bStartThread)
{
    char acName[64];
    std::snprintf(acName, sizeof acName, BACKGROUND_FORMAT, CrtRand() % 3 + 1);
    {
        CRendererLock kLock;
        m_pkBackground = std::make_unique<CTiledImage>(acName);
        m_pkBackground->Load(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, true);
        m_pkBar = std::make_unique<CScreenQuad>(BAR_LEFT, BAR_BOTTOM, 1.0f, 0.0f, BAR_HEIGHT);
        m_pkBar->SetTexture(CTextureCache::Get().GetTexture(BAR_IMAGE));
        m_pkBar->EnableBlending();
    }
    if (!bStartThread)
        return;
    try {
        m_kThread = std::thread(&CLoadingScreen::RenderThread, this);
    } catch (const std::system_error& kError) {
        OutputDebugStringA((std::string("The loading screen's drawing thread did not start: ") + kError.what() +
                            "\n").c_str());
    }
}

CLoadingScreen::~CLoadingScreen()
{
    Stop();
}

void CLoadingScreen::SetProgressStep(float fStep)
{
    m_fStep.store(fStep);
}

void CLoadingScreen::SetProgressTarget(float fTarget)
{
    CRendererLock kLock;
    const float fPrevious = m_fTarget.exchange(fTarget);
    m_fProgress.store(fPrevious);
    if (m_pkBar)
        PlaceBar(fPrevious);
}

float CLoadingScreen::GetBarRight() const
{
    CRendererLock kLock;
    if (!m_pkBar || !m_pkBar->GetPolygon())
        return BAR_LEFT;
    return m_pkBar->GetPolygon()->m_pVertex[1].x;
}

void CLoadingScreen::PlaceBar(float fProgress)
{
    NiScreenPolygon* pkQuad = m_pkBar->GetPolygon();
    if (!pkQuad || pkQuad->m_usVertices != 4)
        return;
    const float fRight = BAR_LEFT + fProgress * (1.0f - 2.0f * BAR_LEFT);
    pkQuad->m_pVertex[1].x = fRight;
    pkQuad->m_pVertex[2].x = fRight;
}

void CLoadingScreen::DrawFrame(bool bBackground)
{
    CScreenManager* pkScreens = GetScreenManager();
    NiCamera* pkCamera = pkScreens->GetCamera();
    NiRender* pkRenderer = pkScreens->GetRenderer();
    if (!pkCamera || !pkRenderer)
        return;
    pkRenderer->StartScene(pkCamera);
    if (bBackground && m_pkBackground)
        m_pkBackground->Draw();
    if (m_pkBar)
        m_pkBar->Draw();
    pkRenderer->FinishScene();
    pkCamera->PresentFrame();
}

void CLoadingScreen::Tick()
{
    DrawFrame(true);
    const float fProgress = std::min(m_fProgress.load() + m_fStep.load(), m_fTarget.load());
    m_fProgress.store(fProgress);
    PlaceBar(fProgress);
    ++m_iTicks;
}

void CLoadingScreen::RenderThread()
{
    std::this_thread::yield();
    while (!m_bStop.load()) {
        if (!LockUnlessStopping(m_bStop))
            break;
        Tick();
        GetRendererLock().unlock();
        for (int iWaited = 0; iWaited < TICK_MS && !m_bStop.load(); iWaited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_bAcknowledged.store(true);
}

void CLoadingScreen::Stop()
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    m_bStop.store(true);
    if (m_kThread.joinable())
        m_kThread.join();
    CRendererLock kLock;
    m_fProgress.store(1.0f);
    if (m_pkBar) {
        PlaceBar(1.0f);
        DrawFrame(false);
    }
    m_pkBackground.reset();
    m_pkBar.reset();
}
