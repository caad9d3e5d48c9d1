// CMenuDriver: construction, the driver operations, screen requests and changes, input
// routing and the menu frame.
#include "game/gui/CMenuDriver.h"

#include <cstdio>

#include "engine/core/NiZBufferProperty.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CLoadingScreen.h"
#include "game/gui/CMenuServices.h"
#include "game/gui/CMouseCursor.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFontTable.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/MenuProfileOptions.h"
#include "game/gui/MenuFontGlyphs.h"
#include "game/gui/MenuGameHandlers.h"
#include "game/gui/OptionWidgets.h"
#include "game/scene/CMenuKartModels.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/RenderHelpers.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/DebugTextOverlay.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/IGameContext.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/MenuServices.h"
#include "game/shell/RendererLock.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"

namespace {

CMenuDriver* g_pkInstance = nullptr;

// The menu font's glyph table: every listed glyph, and the space as an empty box.
FontGlyphTable BuildMenuFontGlyphs()
{
    FontGlyphTable kTable{};
    kTable[' '] = FontGlyph{0, 0, menufont::SPACE_WIDTH, 0, 0};
    for (const menufont::GlyphBox& kBox : menufont::GLYPHS)
        kTable[static_cast<size_t>(kBox.m_iCode)] =
            FontGlyph{kBox.m_iLeft, kBox.m_iTop, kBox.m_iRight, kBox.m_iBottom, kBox.m_iPage};
    return kTable;
}

}  // namespace

namespace {

std::function<void(const std::string&)>& LookupMissObserver()
{
    static std::function<void(const std::string&)> s_kObserver;
    return s_kObserver;
}

}  // namespace

void SetMenuLookupMissObserver(std::function<void(const std::string&)> kObserver)
{
    LookupMissObserver() = std::move(kObserver);
}

Anything* FindMenuObject(const std::string& kName)
{
    Anything* pkObject = GetGlobalScriptManager()->FindByName(kName);
    if (!pkObject && LookupMissObserver())
        LookupMissObserver()(kName);
    return pkObject;
}

CMenuDriver* CMenuDriver::GetInstance()
{
    return g_pkInstance;
}

CMenuDriver::CMenuDriver() : CDriver("CMenuDriver"), m_pkScreens(GetScreenManager())
{
    g_pkInstance = this;
    RegisterGuiScriptClasses();
    // The menu font is the font list's first entry.
    if (GetFontCount() == 0)
        AddFont(menufont::PAGE0, menufont::PAGE1, BuildMenuFontGlyphs());
    m_pkServices = std::make_unique<CMenuServices>(this);
    SetMenuServices(m_pkServices.get());
}

CMenuDriver::~CMenuDriver()
{
    if (GetMenuServices() == m_pkServices.get())
        SetMenuServices(nullptr);
    m_pkCursor.reset();
    // The program's shut-down, before the renderer goes: nothing of the menus keeps a
    // texture past this point.
    ReleaseGraphicsOptionsPage();
    ReleaseGuiResources();
    if (g_pkInstance == this)
        g_pkInstance = nullptr;
}

void CMenuDriver::SetRenderTargets(NiCamera* pkCamera, NiRender* pkRenderer, NiNode* pkRoot)
{
    CRendererLock kLock;
    m_spCamera = pkCamera;
    m_spRenderer = pkRenderer;
    m_spSceneRoot = pkRoot;
    m_pkScreens->SetRenderTargets(pkRenderer, pkCamera, pkRoot);
    CTextureCache::Get().SetRenderer(pkRenderer);
}

// --- Driver operations.

void CMenuDriver::PrepareCamera()
{
    if (m_spCamera) {
        NiFrustum kFrustum;
        kFrustum.m_fLeft = -0.55f;
        kFrustum.m_fRight = 0.55f;
        kFrustum.m_fTop = 0.41f;
        kFrustum.m_fBottom = -0.41f;
        kFrustum.m_fFar = 3000.0f;
        float fNear = kFrustum.m_fFar / 10000.0f;
        if (fNear < 2.0f)
            fNear = 2.0f;
        kFrustum.m_fNear = fNear < 0.1f ? 0.1f : fNear;
        m_spCamera->SetFrustum(kFrustum);
        m_spCamera->m_localTranslate = NiVec3(0.0f, 0.0f, 0.0f);
        m_spCamera->UpdateSubtree(0.0f);
        m_spCamera->AimAt(NiVec3(200.0f, 0.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f));
        m_spCamera->UpdateSubtree(0.0f);
        // The menus' 3-D objects (model views, preview karts) hang under the scene root.
        if (m_spSceneRoot)
            m_spCamera->SetScene(m_spSceneRoot);
    }
    if (m_spSceneRoot) {
        m_spSceneRoot->m_localTranslate = NiVec3(0.0f, 0.0f, 0.0f);
        // The menus' models are drawn with the depth test and write the depth they reach,
        // so the depth-tested panels drawn after the scene stay behind them. A model of
        // its own without that state would take the renderer's default (neither), and
        // its control's panel would cover it.
        if (!m_spSceneRoot->FindPropertyOfType(NiProperty::ZBUFFER)) {
            auto* pkDepth = new NiZBufferProperty;
            pkDepth->SetZBufferTest(true);
            pkDepth->SetZBufferWrite(true);
            m_spSceneRoot->AttachProperty(pkDepth);
            m_spSceneRoot->RefreshPropertyState();
        }
        m_spSceneRoot->UpdateSubtree(0.0f);
    }
}

bool CMenuDriver::Start()
{
    RegisterGameMenuRequests();
    RegisterGameIdleHandlers();
    m_pkRoot = nullptr;
    m_iReturnValue = -1;
    m_iAlertCode = 0;
    // The numbered requests and screen handlers of the menu scripts.
    RegisterProfileOptionRequests();
    RegisterProfileOptionIdleHandlers();
    if (DebugTextOverlay* pkOverlay = GetDebugTextOverlay()) {
        pkOverlay->SetEnabled(false);
        pkOverlay->SetLogToFile(false);
        pkOverlay->SetTextColor(255);
        pkOverlay->SetFontSize(16);
    }
    // A loading screen may still draw with the camera and renderer set up below.
    CRendererLock kLock;
    // The pointer where the system has it.
    IGameContext* pkContext = GetGameContext();
    HWND hWnd = pkContext ? pkContext->GetWindowHandle() : nullptr;
    if (hWnd) {
        POINT kPoint{0, 0};
        RECT kClient{0, 0, 0, 0};
        GetCursorPos(&kPoint);
        ScreenToClient(hWnd, &kPoint);
        GetClientRect(hWnd, &kClient);
        m_pkScreens->OnMouse(kPoint.x, kClient.bottom - kPoint.y, 0, 0);
    }
    m_pkCursor = std::make_unique<CMouseCursor>();
    m_bMouseEnabled = true;
    m_pkScreens->EnableMouse();
    PrepareCamera();
    return true;
}

bool CMenuDriver::Load()
{
    m_bFirstChange = true;
    m_fMenuClock = 0.0f;
    if (!m_bFirstLoadDone) {
        m_bFirstLoadDone = true;
        OpenFirstScreen();
    } else if (m_kPendingScript.empty()) {
        // Back from a run that asked for no screen of its own: the screen it was started
        // from (the loading screen is the current one).
        RequestPreviousScript();
    }
    return true;
}

void CMenuDriver::Stop()
{
    // The loading screen's thread may be drawing: the screens go under the renderer lock,
    // or the renderer's hold on the last drawn state races with their release.
    CRendererLock kLock;
    CancelKeyCapture();
    m_pkScreens->SetRoot(nullptr);
    m_pkRoot = nullptr;
    GetGlobalScriptManager()->Clear();
    m_pkCursor.reset();
}

void CMenuDriver::OpenFirstScreen()
{
    CMenuGame* pkGame = GetCurrentMenuGame();
    if (pkGame)
        pkGame->ListProfiles();
    const std::vector<std::string> kNames = pkGame ? pkGame->ProfileNames() : ListProfileNames();
    if (kNames.empty()) {
        RequestScript(MAIN_SCRIPT, NEW_PROFILE_CONTAINER, false);
        return;
    }
    std::string kLast;
    bool bKnown = false;
    if (ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(LAST_PROFILE_SETTING))
        bKnown = pkSetting->GetVariableText(kLast);
    for (const std::string& kName : kNames) {
        if (bKnown && kName == kLast) {
            LoadProfile(kName);
            RequestScript(MAIN_SCRIPT, MAIN_MENU_CONTAINER, false);
            return;
        }
    }
    RequestScript(MAIN_SCRIPT, BASE_CONTAINER, false);
}

void CMenuDriver::Update(float fElapsed)
{
    CRendererLock kLock;
    m_fMenuClock += fElapsed;
    m_bMouseEnabled = m_pkScreens->IsMouseEnabled();
    if (m_pkCursor)
        m_pkCursor->Update(m_fMenuClock);
    m_pkScreens->SetMenuClock(m_fMenuClock);
    HandleAlertAnswer();
    PerformPendingScript();
    ShowQueuedFileTrouble();
    m_bPressTaken = false;
    m_pkRoot = m_pkScreens->GetRoot();
    DrawFrame(fElapsed);
    // A screen's first frame is told once presented (its fades are over by then): a run
    // driven from outside looks at the screen after this line.
    if (m_pkRoot && m_pkScreens->GetRootSerial() != m_uiDrawnSerial) {
        m_uiDrawnSerial = m_pkScreens->GetRootSerial();
        OutputDebugStringA((std::string("Menu screen \"") + m_pkRoot->GetName() + "\" drawn\n").c_str());
    }
}

void CMenuDriver::DrawFrame(float fElapsed)
{
    m_pkScreens->UpdateRoot();
    m_pkScreens->DrawBackground();
    if (!m_spCamera)
        return;
    m_spCamera->DrawScene();
    m_pkScreens->DrawQueuedBlits();
    if (m_bMouseEnabled && m_pkCursor)
        m_pkCursor->Draw(m_spCamera);
    if (fElapsed > 0.0f)
        m_fFrameRate = 0.9f * m_fFrameRate + 0.1f * (1.0f / fElapsed);
    if (DebugTextOverlay* pkOverlay = GetDebugTextOverlay()) {
        pkOverlay->BeginDraw();
        pkOverlay->Printf("FPS: %f", static_cast<double>(m_fFrameRate));
        pkOverlay->EndDraw();
    }
    if (NiRender* pkRenderer = m_spCamera->GetRenderer())
        FlushBackBuffer(pkRenderer);
    m_spCamera->PresentFrame();
}

// --- Screens.

void CMenuDriver::RequestScript(const std::string& kScript, const std::string& kContainer, bool bNoFade)
{
    if (kScript != m_kCurrentScript || kContainer != m_kCurrentContainer) {
        // The loading screen is only passed through: the screen after a run goes back to
        // the one that started it, never to the loading screen (which would ask for the
        // run again).
        if (m_kCurrentScript != LOADING_SCRIPT) {
            m_kPreviousScript = m_kCurrentScript;
            m_kPreviousContainer = m_kCurrentContainer;
        }
        m_kCurrentScript = kScript;
        m_kCurrentContainer = kContainer;
    }
    m_kPendingScript = kScript;
    m_kPendingContainer = kContainer;
    m_bPendingNoFade = bNoFade;
    m_bAfterSave = false;
}

void CMenuDriver::RequestPreviousScript()
{
    // Copies: the call moves the pairs it is given.
    const std::string kScript = m_kPreviousScript;
    const std::string kContainer = m_kPreviousContainer;
    RequestScript(kScript, kContainer, false);
}

void CMenuDriver::ReloadCurrentScript()
{
    m_kPendingScript = m_kCurrentScript;
    m_kPendingContainer = m_kCurrentContainer;
}

void CMenuDriver::GetCurrentScript(std::string& rkScript, std::string& rkContainer) const
{
    rkScript = m_kPreviousScript;
    rkContainer = m_kPreviousContainer;
}

bool CMenuDriver::LoadScreen(const std::string& kScript, const std::string& kContainer)
{
    m_pkScreens->SetRoot(nullptr);
    m_pkRoot = nullptr;
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->Clear();
    if (kScript.empty())
        return false;
    const std::string kPath = SCRIPT_FOLDER + kScript;
    const int iResult = pkScripts->LoadFile(kPath.c_str(), false);
    if (iResult != SCRIPT_FILE_OK) {
        char acLine[512];
        if (iResult == SCRIPT_FILE_CANNOT_OPEN)
            std::snprintf(acLine, sizeof acLine, "Menu script \"%s\" cannot be opened\n", kPath.c_str());
        else
            std::snprintf(acLine, sizeof acLine, "Menu script \"%s\": error at line %d\n", kPath.c_str(),
                          pkScripts->GetReader().GetLineNumber());
        OutputDebugStringA(acLine);
        pkScripts->Clear();
        return false;
    }
    pkScripts->OnSceneLoaded();
    auto* pkContainer = dynamic_cast<Container*>(pkScripts->FindByName(kContainer));
    if (!pkContainer) {
        OutputDebugStringA(("Menu script \"" + kPath + "\" has no container \"" + kContainer + "\"\n").c_str());
        pkScripts->Clear();
        return false;
    }
    m_pkRoot = pkContainer;
    // Shown (its idle actions set it up) but not updated: the frame's update follows.
    m_pkScreens->ShowRoot(pkContainer);
    return true;
}

void CMenuDriver::PerformPendingScript()
{
    if (m_kPendingScript.empty())
        return;
    CRendererLock kLock;
    if (m_bFirstChange)
        m_bFirstChange = false;
    else if (!m_bPendingNoFade)
        m_pkScreens->FadeOut();
    // A capture does not survive its screen.
    CancelKeyCapture();
    const std::string kScript = m_kPendingScript;
    const std::string kContainer = m_kPendingContainer;
    m_kPendingScript.clear();
    if (LoadScreen(kScript, kContainer)) {
        m_kShownScript = kScript;
        m_kShownContainer = kContainer;
        m_kShownPreviousScript = m_kPreviousScript;
        m_kShownPreviousContainer = m_kPreviousContainer;
    } else {
        // The screen shown before stays (loaded again); without one, or when it fails too,
        // the main menu script's base container.
        bool bShown = !m_kShownScript.empty() && LoadScreen(m_kShownScript, m_kShownContainer);
        if (bShown) {
            m_kCurrentScript = m_kShownScript;
            m_kCurrentContainer = m_kShownContainer;
            m_kPreviousScript = m_kShownPreviousScript;
            m_kPreviousContainer = m_kShownPreviousContainer;
        } else if (LoadScreen(MAIN_SCRIPT, BASE_CONTAINER)) {
            m_kCurrentScript = m_kShownScript = MAIN_SCRIPT;
            m_kCurrentContainer = m_kShownContainer = BASE_CONTAINER;
            m_kPreviousScript = m_kShownPreviousScript = "";
            m_kPreviousContainer = m_kShownPreviousContainer = "";
        }
    }
    if (!m_bPendingNoFade)
        m_pkScreens->FadeIn();
    m_pkScreens->ClearHover();
}

bool CMenuDriver::ShowContainer(const std::string& kContainer)
{
    auto* pkContainer = FindMenuControl<Container>(kContainer);
    if (!pkContainer)
        return false;
    CRendererLock kLock;
    m_pkScreens->SetRoot(pkContainer);
    m_pkRoot = pkContainer;
    // Both are containers of the current script, which is also the one to come back to.
    m_kPreviousScript = m_kCurrentScript;
    m_kPreviousContainer = m_kCurrentContainer;
    m_kCurrentContainer = kContainer;
    return true;
}

// --- Pointer and answers.

void CMenuDriver::SetMouseEnabled(bool bEnabled)
{
    // The shown screen's controls hear the pointer again (game types call this from outside
    // a menu frame).
    CRendererLock kLock;
    m_bMouseEnabled = bEnabled;
    if (bEnabled)
        m_pkScreens->EnableMouse();
    else
        m_pkScreens->DisableMouse();
}

int CMenuDriver::TakeReturnValue()
{
    const int iValue = m_iReturnValue;
    m_iReturnValue = -1;
    return iValue;
}

void CMenuDriver::SetAlertCode(int iCode)
{
    m_iAlertCode = iCode;
    m_iReturnValue = -1;
}

void CMenuDriver::RequestQuit()
{
    if (m_kQuit) {
        m_kQuit();
        return;
    }
    IGameContext* pkContext = GetGameContext();
    CGameRoot* pkRoot = pkContext ? pkContext->GetGameRoot() : CGameRoot::GetCurrent();
    if (pkRoot)
        pkRoot->RequestQuit();
}

// --- Input.

void CMenuDriver::OnInputEvent(const InputEvent* pkEvent)
{
    if (!pkEvent)
        return;
    // Input can change or replace screens while a loading screen draws.
    CRendererLock kLock;
    const InputEvent& kEvent = *pkEvent;
    switch (kEvent.deviceKind) {
    case InputEvent::KIND_MOUSE:
        if (kEvent.state == InputEvent::PRESSED) {
            if (m_bPressTaken)
                return;
            m_bPressTaken = true;
            if (kEvent.action == ACTION_VALIDATE && m_pkRoot)
                m_pkRoot->MouseDownAt(kEvent.x, kEvent.y, 1);
        } else if (kEvent.state == InputEvent::RELEASED) {
            if (kEvent.action == ACTION_VALIDATE && m_pkRoot)
                m_pkRoot->MouseUpAt(kEvent.x, kEvent.y, 1);
        } else if (kEvent.state == InputEvent::MOVED && m_pkRoot) {
            float fX = 0.0f;
            float fY = 0.0f;
            PixelsToScreen(kEvent.x, kEvent.y, fX, fY);
            if (m_pkCursor)
                m_pkCursor->SetPosition(fX, fY);
            m_pkScreens->OnMouse(kEvent.x, kEvent.y, 1, kEvent.z);
        }
        break;
    case InputEvent::KIND_KEYBOARD_1:
    case InputEvent::KIND_JOYSTICK:
        if (m_bKeyCapture)
            OnCaptureEvent(kEvent);
        break;
    case InputEvent::KIND_KEYBOARD_2:
        if (kEvent.state == InputEvent::PRESSED && m_pkRoot)
            m_pkRoot->OnKey(kEvent.action);
        break;
    default:
        break;
    }
}

void CMenuDriver::OnCharacter(std::uint8_t ucCharacter)
{
    if (ucCharacter < 32 && ucCharacter != CHARACTER_BACKSPACE)
        return;
    CRendererLock kLock;
    if (m_pkRoot)
        m_pkRoot->OnChar(ucCharacter);
}

// --- The preview kart.

IKartPreview* CMenuDriver::GetKartPreview() const
{
    IRaceEvents* pkEvents = GetRaceEvents();
    return pkEvents ? pkEvents->GetKartPreview() : nullptr;
}

namespace {

// The preview models, the local player and the current class; false when any is missing.
bool PreviewParts(const CMenuDriver& kDriver, CMenuKartModels*& rpkModels, CPilotProfile*& rpkPlayer,
                  int& riClass)
{
    IKartPreview* pkPreview = kDriver.GetKartPreview();
    CGame* pkGame = GetCurrentGame();
    CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr;
    rpkModels = pkPreview ? pkPreview->GetModels() : nullptr;
    rpkPlayer = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    riClass = pkCircuit ? pkCircuit->KartCategory : 0;
    return rpkModels && rpkPlayer;
}

}  // namespace

void CMenuDriver::RefreshPreviewKartSkin()
{
    CMenuKartModels* pkModels = nullptr;
    CPilotProfile* pkPlayer = nullptr;
    int iClass = 0;
    if (PreviewParts(*this, pkModels, pkPlayer, iClass)) {
        CRendererLock kLock;
        pkModels->ApplySkin(*pkPlayer, iClass);
    }
}

void CMenuDriver::RefreshPreviewKartNumber()
{
    CMenuKartModels* pkModels = nullptr;
    CPilotProfile* pkPlayer = nullptr;
    int iClass = 0;
    if (PreviewParts(*this, pkModels, pkPlayer, iClass)) {
        CRendererLock kLock;
        pkModels->ApplyKartNumber(*pkPlayer, iClass);
    }
}
