// The screen manager: roots, the blocking fade, mouse, sounds and pixel conversions.
#include "game/gui/CScreenManager.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiZBufferProperty.h"
#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/Container.h"
#include "game/io/CGameSoundManager.h"
#include "game/scene/RenderHelpers.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

// Corner alpha factors of the fade polygon's vertices (0,0), (1,0), (1,1), (0,1): the
// corners darken at different speeds, so the screen darkens from one side.
constexpr float FADE_OUT_FACTORS[4] = {2.1f, 3.0f, 1.7f, 1.0f};
constexpr float FADE_IN_FACTORS[4] = {1.7f, 1.0f, 2.1f, 3.0f};

}  // namespace

CScreenManager::CScreenManager()
{
    const NiVec3 akCorners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const NiVec2 akTexture[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const NiRgba akColours[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    m_spFadePolygon = new NiScreenPolygon(4, akCorners, akTexture, akColours);
    NiPropertyState* pkState = m_spFadePolygon->GetPropertyState();
    auto* pkAlpha = new NiAlphaProperty;
    pkAlpha->SetAlphaBlending(true);
    pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    pkAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    pkAlpha->SetAlphaTesting(false);
    pkState->SetProperty(pkAlpha);
    auto* pkDepth = new NiZBufferProperty;
    pkDepth->SetZBufferTest(false);
    pkDepth->SetZBufferWrite(false);
    pkState->SetProperty(pkDepth);
    pkState->SetProperty(CGuiSharedProperties::MakeVertexColour(NiVertexColorProperty::SOURCE_EMISSIVE));
    pkState->SetProperty(new NiMaterialProperty);
    pkState->SetProperty(CGuiSharedProperties::MakeTextureMode());
    auto* pkDither = new NiDitherProperty;
    pkDither->SetDithering(true);
    pkState->SetProperty(pkDither);
    CrtSrand(static_cast<unsigned>(std::time(nullptr)));
}

CScreenManager::~CScreenManager() = default;

CScreenManager* GetScreenManager()
{
    static CScreenManager* s_pkManager = new CScreenManager;
    return s_pkManager;
}

void CScreenManager::SetRenderTargets(NiRender* pkRenderer, NiCamera* pkCamera, NiNode* pkSceneRoot)
{
    m_pkRenderer = pkRenderer;
    m_pkCamera = pkCamera;
    m_pkSceneRoot = pkSceneRoot;
}

void CScreenManager::ShowPolygon(NiScreenPolygon* pkPolygon)
{
    if (!pkPolygon || !m_pkCamera)
        return;
    NiRefArray<NiScreenPolygon>& kList = m_pkCamera->GetScreenPolygons();
    for (uint32_t i = 0; i < kList.GetSize(); ++i)
        if (kList.GetAt(i) == pkPolygon)
            return;
    kList.AddFirstEmpty(pkPolygon);
}

void CScreenManager::HidePolygon(NiScreenPolygon* pkPolygon)
{
    if (!pkPolygon || !m_pkCamera)
        return;
    NiRefArray<NiScreenPolygon>& kList = m_pkCamera->GetScreenPolygons();
    for (uint32_t i = 0; i < kList.GetSize(); ++i) {
        if (kList.GetAt(i) == pkPolygon) {
            kList.PutAt(i, nullptr);
            return;
        }
    }
}

void CScreenManager::SendMousePosition()
{
    int iX = 0;
    int iY = 0;
    ScreenToPixels(m_fMouseX, 1.0f - m_fMouseY, iX, iY);
    m_pkRoot->MouseMoveAt(iX, iY, 0, 0.0f);
}

void CScreenManager::SetRoot(Container* pkContainer)
{
    ShowRoot(pkContainer);
    if (m_pkRoot)
        UpdateRoot();
}

void CScreenManager::ShowRoot(Container* pkContainer)
{
    m_bHover = false;
    if (m_pkRoot)
        m_pkRoot->Hide();
    m_pkRoot = pkContainer;
    if (!m_pkRoot)
        return;
    ++m_uiRootSerial;
    // One line per screen shown: what a player's report or a driven run follows.
    const char* pcName = m_pkRoot->GetName();
    OutputDebugStringA((std::string("Menu screen \"") + (pcName ? pcName : "") + "\"\n").c_str());
    m_pkRoot->Show();
    SendMousePosition();
}

void CScreenManager::FadePass()
{
    DrawBackground();
    if (m_pkCamera)
        m_pkCamera->DrawScene();
    DrawQueuedBlits();
    Render();
    if (m_pkCamera)
        m_pkCamera->PresentFrame();
    if (CGameSoundManager* pkSound = CGameSoundManager::GetInstance())
        pkSound->Update(0.0f);
}

void CScreenManager::FadeOut()
{
    if (m_pkCamera)
        m_pkCamera->DrawScene();
    const double dStart = NiSecondsNow();
    do {
        SetFadeOutLevel(static_cast<float>((NiSecondsNow() - dStart) * FADE_RATE));
        FadePass();
    } while (m_fFadeLevel < 1.0f);
}

void CScreenManager::FadeIn()
{
    if (m_pkCamera)
        m_pkCamera->DrawScene();
    const double dStart = NiSecondsNow();
    do {
        SetFadeInLevel(static_cast<float>(1.0 - (NiSecondsNow() - dStart) * FADE_RATE));
        FadePass();
        if (CGameSoundManager* pkSound = CGameSoundManager::GetInstance())
            pkSound->OnLoad();
    } while (m_fFadeLevel > 0.0f);
}

void CScreenManager::SwitchScreen(Container* pkContainer)
{
    FadeOut();
    SetRoot(pkContainer);
    FadeIn();
}

void CScreenManager::SetCornerAlphas(const float afFactors[4], float fLevel)
{
    m_fFadeLevel = fLevel;
    NiRgba* pkColours = m_spFadePolygon->m_pColor;
    if (!pkColours)
        return;
    for (int i = 0; i < 4; ++i)
        pkColours[i] = NiRgba(0.0f, 0.0f, 0.0f, std::clamp(afFactors[i] * fLevel, 0.0f, 1.0f));
}

void CScreenManager::SetFadeOutLevel(float fLevel)
{
    SetCornerAlphas(FADE_OUT_FACTORS, fLevel);
}

void CScreenManager::SetFadeInLevel(float fLevel)
{
    SetCornerAlphas(FADE_IN_FACTORS, fLevel);
}

void CScreenManager::Render()
{
    if (!m_pkRenderer)
        return;
    m_pkRenderer->StartScene(m_pkCamera);
    m_spFadePolygon->Draw(m_pkRenderer);
    m_pkRenderer->FinishScene();
    FlushBackBuffer(m_pkRenderer);
}

void CScreenManager::DrawBackground()
{
    if (!m_pkRenderer)
        return;
    m_pkRenderer->StartScene(m_pkCamera);
    if (m_pkRoot)
        m_pkRoot->DrawBackground();
    m_pkRenderer->FinishScene();
}

void CScreenManager::QueueBlit(NiImage* pkImage, int iX, int iY)
{
    if (pkImage && m_kBlits.size() < MAX_QUEUED_BLITS)
        m_kBlits.push_back({pkImage, iX, iY});
}

void CScreenManager::DrawQueuedBlits()
{
    if (!m_pkRenderer)
        return;
    for (const QueuedBlit& k : m_kBlits)
        m_pkRenderer->BlitImage(k.m_spImage, nullptr, k.m_iX, k.m_iY, true);
}

void CScreenManager::UpdateRoot()
{
    m_kBlits.clear();
    if (m_pkRoot)
        m_pkRoot->UpdateFrame();
}

void CScreenManager::EnableMouse()
{
    m_bMouseEnabled = true;
    m_bHover = false;
    if (m_pkRoot)
        SendMousePosition();
}

void CScreenManager::DisableMouse()
{
    m_bMouseEnabled = false;
    m_bHover = false;
}

void CScreenManager::OnMouse(int iX, int iY, int iButtons, int iWheel)
{
    PixelsToScreen(iX, iY, m_fMouseX, m_fMouseY);
    if (m_pkRoot)
        m_pkRoot->MouseMoveAt(iX, iY, iButtons, static_cast<float>(iWheel));
}

void CScreenManager::PlayHoverSound()
{
    if (CGameSoundManager* pkSound = CGameSoundManager::GetInstance())
        pkSound->PlayHoverSound();
    m_bHover = true;
}

void CScreenManager::PlayClickSound()
{
    if (CGameSoundManager* pkSound = CGameSoundManager::GetInstance())
        pkSound->PlayClickSound();
}

void CScreenManager::Release()
{
    if (m_pkRoot)
        m_pkRoot->Hide();
    m_pkRoot = nullptr;
    m_bHover = false;
    m_kBlits.clear();
    m_pkRenderer = nullptr;
    m_pkCamera = nullptr;
    m_pkSceneRoot = nullptr;
}

bool GetScreenPixelSize(int& iWidth, int& iHeight)
{
    iWidth = 0;
    iHeight = 0;
    NiRender* pkRenderer = GetScreenManager()->GetRenderer();
    if (!pkRenderer)
        return false;
    uint32_t uiWidth = 0;
    uint32_t uiHeight = 0;
    if (NiImage* pkBack = pkRenderer->GetBufferImage(NiRender::BUFFER_BACK)) {
        uiWidth = pkBack->GetWidth();
        uiHeight = pkBack->GetHeight();
    } else {
        uiWidth = pkRenderer->GetScreenWidth();
        uiHeight = pkRenderer->GetScreenHeight();
    }
    iWidth = static_cast<uint16_t>(uiWidth);
    iHeight = static_cast<uint16_t>(uiHeight);
    return true;
}

void PixelsToScreen(int iX, int iY, float& fX, float& fY)
{
    int iWidth = 0;
    int iHeight = 0;
    GetScreenPixelSize(iWidth, iHeight);
    fX = iWidth > 0 ? static_cast<float>(static_cast<int16_t>(iX)) / static_cast<float>(iWidth) : 0.0f;
    fY = iHeight > 0 ? static_cast<float>(static_cast<int16_t>(iY)) / static_cast<float>(iHeight) : 0.0f;
}

void ScreenToPixels(float fX, float fY, int& iX, int& iY)
{
    int iWidth = 0;
    int iHeight = 0;
    GetScreenPixelSize(iWidth, iHeight);
    // Positions far off the screen (or not numbers) are held to the 16-bit pixel range
    // before the conversion, which has no value outside the integers.
    auto ToPixel = [](float f) {
        return f > -32768.0f ? static_cast<int>(std::min(f, 32767.0f)) : -32768;
    };
    iX = ToPixel(static_cast<float>(iWidth) * fX);
    iY = ToPixel((1.0f - fY) * static_cast<float>(iHeight));
}
