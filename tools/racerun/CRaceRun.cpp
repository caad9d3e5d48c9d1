// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/CRaceSceneLink.h"

#include "tools/racerun/CRaceRun.h"
#include "tools/racerun/RaceRunReport.h"

#include "engine/render/d3d/NiD3DRender.h"
#include "game/CGamePhysicsDriver.h"
#include "game/KartProgram.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CNetRaceResults.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/race/CAIDriver.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Window.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <random>
#include <thread>

namespace {

constexpr const char* WINDOW_CLASS = "racerun";
constexpr int SERIES_RACE = 2;

bool g_bWindowClosed = false;

LRESULT RunWindowProc(HWND hWnd, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_CLOSE) {
        DestroyWindow(hWnd);
        return 0;
    }
    if (uiMessage == WM_DESTROY) {
        g_bWindowClosed = true;
        return 0;
    }
    return DefWindowProcA(hWnd, uiMessage, wParam, lParam);
}

}  // namespace

// The game program as the race runner uses it: no intro, no profile written, the tables
// of the championship read, and the series of a race (stage 1's) while no game type runs.
// It keeps the race's results as they are stored, with each kart's pilot, end status and
// the laps it drove.
class CRaceRunProgram : public KartProgram {
public:
    void PlayIntro() override {}
    void SaveProfile(const std::string&) override {}
    void LoadChampionshipData() override {
        KartProgram::LoadChampionshipData();
        if (GetPilotCount() == 0) ReadPilotTable();
        if (PrebuiltKartCount() == 0) ReadPrebuiltKarts();
    }
    int GetSeriesKind() override { return GetCurrentGameType() ? KartProgram::GetSeriesKind() : SERIES_RACE; }
    void StoreRaceResults(const CNetRaceResults* pkResults) override {
        KartProgram::StoreRaceResults(pkResults);
        const CRaceGame* pkGame = GetRaceGame();
        if (!pkResults || !pkGame) return;
        m_kResults = *pkResults;
        m_bHasResults = true;
        m_iKarts = std::min(pkGame->GetContestantCount(), MAX_KARTS);
        const CircuitInstance* pkCircuit = pkGame->GetCurrentCircuit();
        m_iLaps = pkCircuit ? pkCircuit->Laps : 0;
        for (int i = 0; i < m_iKarts; ++i) {
            const CRaceContestant* pkContestant = pkGame->GetContestant(i);
            const int k = pkContestant->m_kPilot.PlayerId;
            if (k >= MAX_KARTS) continue;
            m_akPilots[k] = pkContestant->m_kPilot.Name;
            m_aiLapCount[k] = pkContestant->m_iLapCount;
            m_aiStatus[k] = pkContestant->GetKartRecord() ? pkContestant->GetKartRecord()->Activity : 0;
        }
    }

    CNetRaceResults m_kResults;
    bool m_bHasResults = false;
    int m_iKarts = 0;
    int m_iLaps = 0;
    std::string m_akPilots[MAX_KARTS];
    int m_aiLapCount[MAX_KARTS] = {};
    int m_aiStatus[MAX_KARTS] = {};
};

CRaceRun::CRaceRun(const RaceRunOptions& kOptions) : m_kOptions(kOptions) {}

CRaceRun::~CRaceRun()
{
    Close();
}

bool CRaceRun::Open(std::string& kError)
{
    // The site and layout of the stem; its class unless one is asked for.
    bool bFound = false;
    for (int i = 0; i < TRACK_COUNT && !bFound; ++i) {
        const CTrackInfo* pkInfo = GetTrackInfo(i);
        if (m_kOptions.m_kTrack == pkInfo->ShortStem || m_kOptions.m_kTrack == pkInfo->LongStem) {
            m_iSite = i;
            m_bLong = m_kOptions.m_kTrack == pkInfo->LongStem;
            bFound = true;
        }
    }
    if (!bFound) {
        kError = "\"" + m_kOptions.m_kTrack + "\" is not a layout of the game's sites";
        return false;
    }
    m_iClass = m_kOptions.m_iClass;
    for (int c = 0; c < KART_CATEGORY_COUNT && m_iClass < 0; ++c)
        if (GetTrackInfo(m_iSite)->InCategory[c])
            m_iClass = c;
    if (m_iClass < 0)
        m_iClass = 0;
    const std::string kModel = "data/circuits/" + m_kOptions.m_kTrack + ".SECTO";
    if (!std::filesystem::exists(kModel)) {
        kError = "no track \"" + m_kOptions.m_kTrack + "\": " + kModel +
                 " is missing (run from the build folder that holds data/)";
        return false;
    }

    m_pkProgram = std::make_unique<CRaceRunProgram>();
    m_pkApplication = std::make_unique<CKartApplication>("racerun", m_pkProgram.get());
    if (m_pkApplication->HasFailed()) {
        kError = "the game could not start (its save folder cannot be written here?)";
        return false;
    }
    if (!CreateWindowAndRenderer(kError))
        return false;
    // Up to the menus.
    if (!m_pkApplication->Start()) {
        kError = "the game stopped while it started (no input devices?)";
        return false;
    }
    m_bStarted = true;
    if (!m_pkProgram->GetMenuGame()) {
        kError = "the game did not reach its menus";
        return false;
    }
    return SetUpGame(kError);
}

bool CRaceRun::CreateWindowAndRenderer(std::string& kError)
{
    CRenderDriver* pkRender = m_pkApplication->GetDriverSet()->GetRenderDriver();
    CRenderSettings& kSettings = pkRender->GetSettings();
    kSettings.m_bFullScreen = false;
    kSettings.m_b32Bits = true;
    kSettings.m_iWidth = WIDTH;
    kSettings.m_iHeight = HEIGHT;
    kSettings.m_iDevice = -1;
    // The renderer needs a window: it is shown only when the race is drawn.
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        WNDCLASSA kClass{};
        kClass.lpfnWndProc = RunWindowProc;
        kClass.lpszClassName = WINDOW_CLASS;
        RegisterClassA(&kClass);
        s_bRegistered = true;
    }
    g_bWindowClosed = false;
    RECT kRect{0, 0, WIDTH, HEIGHT};
    const DWORD dwStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&kRect, dwStyle, FALSE);
    const std::string kCaption = "racerun - " + m_kOptions.m_kTrack;
    HWND hWnd = CreateWindowExA(0, WINDOW_CLASS, kCaption.c_str(), dwStyle, 0, 0, kRect.right - kRect.left,
                                kRect.bottom - kRect.top, nullptr, nullptr, nullptr, nullptr);
    if (!hWnd) {
        kError = "the window cannot be created";
        return false;
    }
    m_hWnd = hWnd;
    if (m_kOptions.m_bDraw) {
        ShowWindow(hWnd, SW_SHOW);
        UpdateWindow(hWnd);
    } else {
        // Nothing is drawn: the renderer records its calls instead of drawing them.
        d3d7::SetBackend(d3d7::Backend::Recording);
    }
    NiD3DRender::ResetDeviceList();
    if (!pkRender->CreateRenderDevice(hWnd)) {
        kError = "the renderer cannot be created";
        return false;
    }
    if (CRaceSceneLink* pkScene = m_pkProgram->GetRaceScene()) pkScene->GetScene().SetDrawing(m_kOptions.m_bDraw);
    return true;
}

bool CRaceRun::SetUpGame(std::string& kError)
{
    CMenuGame* pkGame = m_pkProgram->GetMenuGame();
    pkGame->NewGame(GAME_ARCADE_SINGLE);
    CircuitInstance kCircuit;
    kCircuit.TrackIndex = m_iSite;
    kCircuit.LongTrack = m_bLong ? 1 : 0;
    kCircuit.Laps = m_kOptions.m_iLaps;
    kCircuit.Weather = WEATHER_SUNNY;
    kCircuit.KartCategory = m_iClass;
    kCircuit.Qualified = true;
    pkGame->GetDescription()->AddCircuit(kCircuit);
    if (pkGame->GetRosterSize() < 1) {
        kError = "the game has no local player";
        return false;
    }
    if (KartRecord* pkRecord = pkGame->GetEntry(0).m_pkKartRecord) {
        pkRecord->FitParts(m_iClass, true);
        pkRecord->IsPlayer = true;
    }
    // Computer pilots drawn from the pilot table by the seed.
    const int iPilots = GetPilotCount();
    if (iPilots < m_kOptions.m_iKarts - 1) {
        kError = "the pilot table \"data/championnat/pilots.txt\" holds too few pilots";
        return false;
    }
    std::vector<int> kIndices(static_cast<size_t>(iPilots));
    std::iota(kIndices.begin(), kIndices.end(), 0);
    std::mt19937 kDraw(m_kOptions.m_uSeed);
    std::shuffle(kIndices.begin(), kIndices.end(), kDraw);
    for (int i = 0; i + 1 < m_kOptions.m_iKarts; ++i) {
        if (!pkGame->AddAIPilot(kIndices[static_cast<size_t>(i)])) {
            kError = "a computer pilot could not join the race";
            return false;
        }
    }
    pkGame->MakeColoursUnique();
    pkGame->MakeNumbersUnique();
    // The player's kart is driven by its computer pilot from the start.
    if (IAIDriverLink* pkAI = m_pkApplication->GetDriverSet()->GetAI()) pkAI->SetPlayerAutopilot(true);
    if (CAIDriver* pkAI = m_pkProgram->GetAIDriver()) pkAI->SetUseTables(m_kOptions.m_bAITables);
    StartSingleRace();
    return true;
}

const CAIDriver* CRaceRun::GetAIDriver() const
{
    return m_pkProgram ? m_pkProgram->GetAIDriver() : nullptr;
}

void CRaceRun::StartSingleRace()
{
    // A random start order, as a race's run sets it.
    if (IAIDriverLink* pkAI = m_pkApplication->GetDriverSet()->GetAI()) pkAI->RandomizeGridOrder();
    // The menus' loading screen asks for the race mode.
    SetCurrentLoadingScreen(m_pkProgram->CreateLoadingScreen());
    if (CGameRoot* pkRoot = m_pkApplication->GetGameRoot()) pkRoot->RequestRace();
}

bool CRaceRun::Frame(float fElapsed)
{
    if (m_hWnd) {
        MSG kMessage;
        while (PeekMessageA(&kMessage, nullptr, 0, 0, PM_REMOVE)) {
            if (kMessage.message == WM_QUIT)
                g_bWindowClosed = true;
            TranslateMessage(&kMessage);
            DispatchMessageA(&kMessage);
        }
        if (g_bWindowClosed)
            return false;
    }
    m_pkApplication->GetGameRoot()->Tick(fElapsed);
    ++m_iFrames;
    if (!m_kOptions.m_bDraw)
        d3d7::ClearRecordedCalls();
    return true;
}

bool CRaceRun::Run(std::string& kError)
{
    using Clock = std::chrono::steady_clock;
    const int iLimit = static_cast<int>((START_SECONDS + LAP_SECONDS * static_cast<float>(m_kOptions.m_iLaps)) / FRAME_TIME);
    const auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FRAME_TIME));
    Clock::time_point kLast = Clock::now();
    Clock::time_point kNext = kLast;
    for (int i = 0; i < iLimit; ++i) {
        // A drawn race is shown in real time; its frames stay the same fixed steps.
        if (m_kOptions.m_bDraw) {
            kNext += kFrame;
            std::this_thread::sleep_until(kNext);
        }
        // A networked race keeps the wall clock with its peers; a race alone runs fixed frames.
        float fElapsed = FRAME_TIME;
        const Clock::time_point kNow = Clock::now();
        if (m_pkApplication->GetDriverSet()->GetNetworkRole() != 0)
            fElapsed = std::chrono::duration<float>(kNow - kLast).count();
        kLast = kNow;
        if (!Frame(fElapsed)) {
            kError = "the window was closed";
            return false;
        }
        if (m_pkProgram->GetRaceGame()) {
            m_bRaceSeen = true;
        } else if (m_bRaceSeen && m_pkProgram->GetMenuGame()) {
            TakeClassification();
            if (m_kClassification.empty()) {
                kError = "the race ended without results (it could not load?)";
                return false;
            }
            return true;
        }
    }
    kError = "the race did not end within " + std::to_string(static_cast<int>(iLimit * FRAME_TIME)) + " s";
    return false;
}

void CRaceRun::TakeClassification()
{
    m_kClassification.clear();
    const CRaceRunProgram& p = *m_pkProgram;
    if (!p.m_bHasResults)
        return;
    for (int iPlace = 0; iPlace < p.m_iKarts; ++iPlace) {
        RaceRunEntry e;
        e.iPlace = iPlace + 1;
        e.iKartNumber = p.m_kResults.m_aucOrder[iPlace];
        if (e.iKartNumber < MAX_KARTS) {
            const int k = e.iKartNumber;
            e.kPilot = p.m_akPilots[k];
            e.iStatus = p.m_aiStatus[k];
            e.fTime = p.m_kResults.m_afRaceTime[k];
            e.fBestLap = p.m_kResults.m_afBestLap[k];
            e.fTopSpeed = p.m_kResults.m_afSpeed[k];
            // A kart that did not drive every lap itself had the rest of its race estimated.
            e.bEstimated = p.m_aiLapCount[k] < p.m_iLaps;
        }
        m_kClassification.push_back(e);
    }
}

bool CRaceRun::CheckClassification(std::string& kWhy) const
{
    return CheckRaceClassification(m_kClassification, m_kOptions.m_iKarts, kWhy);
}

void CRaceRun::Close()
{
    if (m_pkApplication) {
        // The game flow leaves; the settings file of the data folder is left as it is.
        if (m_bStarted && m_pkApplication->GetGameRoot()) m_pkApplication->GetGameRoot()->Shutdown();
        m_pkApplication.reset();
    }
    m_bStarted = false;
    m_pkProgram.reset();
    if (m_hWnd && !g_bWindowClosed)
        DestroyWindow(static_cast<HWND>(m_hWnd));
    m_hWnd = nullptr;
}
