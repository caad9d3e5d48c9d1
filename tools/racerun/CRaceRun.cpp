// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/program/CRaceSceneLink.h"

#include "tools/racerun/CRaceRun.h"
#include "tools/racerun/CRaceRunProgram.h"
#include "tools/racerun/RaceRunGames.h"
#include "tools/racerun/RaceRunMenus.h"
#include "platform/win32/Crt.h"
#include "tools/racerun/RaceRunReport.h"

#include <sys/resource.h>

#include "engine/render/d3d/NiD3DRender.h"
#include "game/program/CGamePhysicsDriver.h"
#include "game/program/KartProgram.h"
#include "game/career/CGame.h"
#include "game/career/CArcadeGameType.h"
#include "game/career/CGameType.h"
#include "game/career/CurrentGame.h"
#include "game/race/ReplayRecorder.h"
#include "game/career/CNetRaceResults.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/io/CKartInputDriver.h"
#include "game/net/CMultiSession.h"
#include "game/net/CNetworkDriver.h"
#include "game/race/CAIDriver.h"
#include "game/race/CRacingLine.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Window.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <random>
#include <thread>

namespace {

constexpr const char* WINDOW_CLASS = "racerun";

// The pilots' view of the track's sectors for a measuring run: the sectors are found as the
// scene finds them, and every one counts as seen.
class SeeAllSectors : public ITrackSectorLink {
public:
    explicit SeeAllSectors(ITrackSectorLink* pkScene) : m_pkScene(pkScene) {}
    int FindSector(const NiVec3& kPoint) override { return m_pkScene ? m_pkScene->FindSector(kPoint) : -1; }
    bool IsSectorVisible(int /*iSector*/) override { return true; }

private:
    ITrackSectorLink* m_pkScene;
};

}  // namespace

CRaceRun::CRaceRun(const RaceRunOptions& kOptions) : m_kOptions(kOptions), m_kKeys(kOptions.m_kKeys) {}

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
    // After the drivers: the menu driver installs the program's own menu services, which a
    // run behind the menus keeps.
    if (!IsMenuRun())
        SetMenuServices(&m_kMenus);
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
    // The shown window is the active one: the game flow reads its input devices, as the
    // application's window does once activated.
    if (IsMenuRun() || m_kOptions.m_bKeys)
        SetApplicationActive(true);
    if (!GetCurrentMenuGame()) {
        kError = "the game did not reach its menus";
        return false;
    }
    // The seed is applied once the menus are up: the menu driver's screen manager seeds the
    // shared generator from the clock when it is made, and the menus draw from it while they
    // start. From here on every draw (the computer pilots, the race) follows the seed alone.
    CrtSrand(m_kOptions.m_uSeed);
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
    if (!m_kWindow.Create(WINDOW_CLASS, "racerun - " + m_kOptions.m_kTrack, WIDTH, HEIGHT)) {
        kError = "the window cannot be created";
        return false;
    }
    HWND hWnd = m_kWindow.GetHandle();
    // A run behind the menus or at the keyboard shows it too (on the headless display): the
    // shown window is the active one, whose input devices take the keys pressed.
    if (m_kOptions.m_bDraw || IsMenuRun() || m_kOptions.m_bKeys)
        m_kWindow.Show();
    if (IsMenuRun() || m_kOptions.m_bKeys)
        if (auto* pkInput = dynamic_cast<CKartInputDriver*>(m_pkApplication->GetDriverSet()->Get(CDriverSet::INPUT)))
            pkInput->SetGameWindow(nullptr, hWnd);
    // Nothing is drawn: the renderer records its calls instead of drawing them.
    if (!m_kOptions.m_bDraw)
        d3d7::SetBackend(d3d7::Backend::Recording);
    NiD3DRender::ResetDeviceList();
    if (!pkRender->CreateRenderDevice(hWnd)) {
        kError = "the renderer cannot be created";
        return false;
    }
    // The menus and the HUD draw with the render driver's camera, as in the program (a run
    // that draws nothing leaves them without one).
    // A run behind the menus gives them the camera too: its clicks land where the screen
    // shows its controls.
    IMenuDriverLink* pkMenu =
        m_kOptions.m_bDraw || IsMenuRun() ? m_pkApplication->GetDriverSet()->GetMenu() : nullptr;
    if (pkMenu)
        pkMenu->SetRenderTargets(pkRender->GetCamera(), pkRender->GetRenderer(), pkRender->GetSceneRoot());
    if (CRaceSceneLink* pkScene = m_pkProgram->GetRaceScene()) pkScene->GetScene().SetDrawing(m_kOptions.m_bDraw);
    return true;
}

bool CRaceRun::SetUpGame(std::string& kError)
{
    // The player's kart is driven by its computer pilot from the start, or by its keys.
    if (IAIDriverLink* pkAI = m_pkApplication->GetDriverSet()->GetAI()) pkAI->SetPlayerAutopilot(!m_kOptions.m_bKeys);
    if (CAIDriver* pkAI = m_pkProgram->GetAIDriver()) {
        pkAI->SetUseTables(m_kOptions.m_bAITables);
        if (m_kOptions.m_bSeeAll) {
            m_pkSeeAll = std::make_unique<SeeAllSectors>(pkAI->GetTrackSectors());
            pkAI->SetTrackSectors(m_pkSeeAll.get());
        }
    }
    if (m_kOptions.IsNetworked())
        return SetUpNetworkGame(kError);
    if (IsGameRun() || IsMenuRun())
        return true;
    if (IsTimeTrial()) {
        m_pkTrial = std::make_unique<CRaceRunTimeTrial>(m_kOptions.m_iLaps);
        if (!m_pkTrial->SetUp(m_iSite, m_bLong, m_iClass, kError))
            return false;
        StartSingleRace();
        return true;
    }
    // Computer pilots are drawn from the pilot table with the seed.
    if (GetPilotCount() < m_kOptions.m_iKarts - 1) {
        kError = "the pilot table \"data/championnat/pilots.txt\" holds too few pilots";
        return false;
    }
    // The single race as the menus set it up: a new arcade single race (request 2008), its
    // set-up screen, the class, the circuit's row, laps, karts and weather.
    m_pkProgram->GetMenuGame()->NewGame(GAME_ARCADE_SINGLE);
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    if (!pkArcade) {
        kError = "the game made no single race";
        return false;
    }
    pkArcade->InitScreen();
    pkArcade->SetClass(m_iClass);
    pkArcade->SetWeather(WEATHER_SUNNY);
    // The row of the layout in the class's list; a site not raced in the class keeps its own.
    pkArcade->SelRace = -1;
    for (int iRow = 0; iRow < pkArcade->GetListRowCount(m_iClass); ++iRow)
        if (pkArcade->GetListSite(m_iClass, iRow) == m_iSite && iRow % 2 == (m_bLong ? 1 : 0))
            pkArcade->SelRace = iRow;
    pkArcade->GetSettings().TrackIndex = m_iSite;
    pkArcade->GetSettings().LongTrack = m_bLong ? 1 : 0;
    // Up to 16 laps by the set-up buttons; racerun allows more.
    pkArcade->AdjustLaps(m_kOptions.m_iLaps - pkArcade->GetSettings().Laps);
    pkArcade->GetSettings().Laps = m_kOptions.m_iLaps;
    pkArcade->AdjustKartCount(m_kOptions.m_iKarts - pkArcade->NbPlayer);
    // Request 2018 (the settings confirmed), then 2012 (stage 1, a race).
    pkArcade->ConfirmSettings();
    m_kMenus.ClearCalls();
    pkArcade->SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    pkArcade->StartRun(RUN_RACE, false);
    if (m_kMenus.GetRequestedScript() != LOADING_SCRIPT) {
        kError = "the single race did not start (the game type asked for no loading screen)";
        return false;
    }
    StartSingleRace();
    return true;
}

const CAIDriver* CRaceRun::GetAIDriver() const
{
    return m_pkProgram ? m_pkProgram->GetAIDriver() : nullptr;
}

void CRaceRun::StartSingleRace()
{
    // Kart 0's pilot drives at the level asked for (the game types leave the player's at 0);
    // the computer pilots all at one level when asked, to measure their driving without the
    // gap between their own levels. Below 0: the level the game gave.
    if (CGame* pkGame = GetCurrentGame()) {
        const std::vector<KartRecord*>& kRecords = pkGame->KartRecordList();
        for (std::size_t i = 0; i < kRecords.size(); ++i) {
            const float fLevel = i == 0 ? m_kOptions.m_fPlayerLevel : m_kOptions.m_fPilotLevel;
            if (kRecords[i] && fLevel >= 0.0f)
                kRecords[i]->RaceLevel = fLevel;
        }
    }
    RequestRace();
}

void CRaceRun::RequestRace()
{
    // The menus' loading screen asks for the race mode.
    SetCurrentLoadingScreen(m_pkProgram->CreateLoadingScreen());
    if (CGameRoot* pkRoot = m_pkApplication->GetGameRoot()) pkRoot->RequestRace();
}

namespace {

double ProcessCpuSeconds()
{
    rusage kUsage{};
    getrusage(RUSAGE_SELF, &kUsage);
    return static_cast<double>(kUsage.ru_utime.tv_sec + kUsage.ru_stime.tv_sec) +
           static_cast<double>(kUsage.ru_utime.tv_usec + kUsage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

bool CRaceRun::Frame(float fElapsed)
{
    if (m_kWindow.IsOpen() && !m_kWindow.PumpMessages())
        return false;
    // A frame of the race itself runs with the race game there before and after it.
    const bool bInRace = m_kOptions.m_bDraw && m_pkProgram->GetRaceGame();
    const auto kStart = std::chrono::steady_clock::now();
    const double dCpuStart = bInRace ? ProcessCpuSeconds() : 0.0;
    m_pkApplication->GetGameRoot()->Tick(fElapsed);
    if (bInRace && m_pkProgram->GetRaceGame()) {
        ++m_kDrawn.iFrames;
        m_kDrawn.dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
        m_kDrawn.dCpuSeconds += ProcessCpuSeconds() - dCpuStart;
    }
    ++m_iFrames;
    if (!m_kOptions.m_bDraw)
        d3d7::ClearRecordedCalls();
    return true;
}

bool CRaceRun::Run(std::string& kError)
{
    if (m_pkNetwork)
        return RunNetwork(kError);
    if (!PlayUntilMenus(kError))
        return false;
    // A run ended at --seconds has no results.
    if (m_bEndedAtSeconds)
        return true;
    TakeClassification();
    // A time trial is quit: what racerun checks of it is its own.
    if (m_pkTrial) {
        if (m_pkTrial->HasQuit()) return true;
        kError = "the time trial ended before its laps were done (it could not load?)";
        return false;
    }
    if (m_kClassification.empty()) {
        kError = "the race ended without results (it could not load?)";
        return false;
    }
    return true;
}

bool CRaceRun::PlayUntilMenus(std::string& kError)
{
    using Clock = std::chrono::steady_clock;
    const CGame* pkGame = GetCurrentGame();
    const CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr;
    const int iLaps = pkCircuit ? std::clamp(pkCircuit->Laps, 1, 99) : m_kOptions.m_iLaps;
    const int iLimit =
        static_cast<int>((START_SECONDS + REPLAY_SECONDS + LAP_SECONDS * static_cast<float>(iLaps)) / FrameTime());
    const auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FrameTime()));
    Clock::time_point kLast = Clock::now();
    Clock::time_point kNext = kLast;
    m_bRaceSeen = false;
    for (int i = 0; i < iLimit; ++i) {
        // A drawn race is shown in real time (unless unpaced); its frames stay the same
        // fixed steps.
        if (m_kOptions.m_bDraw && !m_kOptions.m_bUnpaced) {
            kNext += kFrame;
            std::this_thread::sleep_until(kNext);
        }
        // A networked race keeps the wall clock with its peers; a race alone runs fixed frames.
        float fElapsed = FrameTime();
        const Clock::time_point kNow = Clock::now();
        if (m_pkApplication->GetDriverSet()->GetNetworkRole() != 0)
            fElapsed = std::chrono::duration<float>(kNow - kLast).count();
        kLast = kNow;
        if (!Frame(fElapsed)) {
            kError = "the window was closed";
            return false;
        }
        WatchReplay();
        if (m_pkProgram->GetRaceGame()) {
            // The race has loaded: a game-type run's numbers start again from its seed.
            unsigned uSeed = 0;
            if (!m_bRaceSeen && CRaceRunGames::TakeRaceSeed(uSeed))
                CrtSrand(uSeed);
            m_bRaceSeen = true;
            WatchHidden(fElapsed);
            if (IsKartRun()) {
                WatchKart();
                if (!m_kKeyError.empty()) {
                    kError = m_kKeyError;
                    ReleaseKeys();
                    return false;
                }
                if (m_kOptions.m_fSeconds >= 0.0f && m_pkProgram->GetRaceGame()->m_fRaceClock >= m_kOptions.m_fSeconds) {
                    m_bEndedAtSeconds = true;
                    ReleaseKeys();
                    return true;
                }
            }
        }
        else if (m_bRaceSeen && m_pkProgram->GetMenuGame()) {
            ReleaseKeys();
            return true;
        }
    }
    ReleaseKeys();
    kError = "the race did not end within " + std::to_string(static_cast<int>(iLimit * FrameTime())) + " s";
    // The game types' runs go on: the player quits as from the pause dialog (out, the other
    // karts' results estimated) and the race ends with the results it has.
    if ((!IsGameRun() && !IsMenuRun()) || !m_pkProgram->GetRaceGame())
        return false;
    CGameFlow* pkFlow = dynamic_cast<CGameFlow*>(m_pkApplication->GetGameRoot()->GetGameFlow());
    IAIDriverLink* pkAI = m_pkApplication->GetDriverSet()->GetAI();
    if (!pkFlow || !pkAI)
        return false;
    pkFlow->OnKartRaceEnd(m_pkProgram->GetRaceGame()->KartOfSlot(0), 1);
    pkAI->CompleteRaceResults();
    ++m_iGivenUp;
    for (int i = 0; i < static_cast<int>(START_SECONDS / FrameTime()); ++i) {
        if (!Frame(FrameTime()))
            return false;
        if (!m_pkProgram->GetRaceGame() && m_pkProgram->GetMenuGame())
            return true;
    }
    return false;
}

bool CRaceRun::RunGame(std::FILE* pkOut, std::string& kError)
{
    GameRunOptions kGame;
    kGame.kGame = m_kOptions.m_kGame;
    kGame.iCircuits = m_kOptions.m_iCircuits;
    kGame.iLaps = m_kOptions.m_bLapsGiven ? m_kOptions.m_iLaps : 0;
    kGame.kGeneralSettings = m_kOptions.m_kGeneralSettings;
    kGame.kReferenceTimes = m_kOptions.m_kReferenceTimes;
    kGame.kCareerTables = m_kOptions.m_kCareerTables;
    kGame.bAutoWin = m_kOptions.m_bAutoWin;
    kGame.uSeed = m_kOptions.m_uSeed;
    kGame.iSaveAfter = m_kOptions.m_iSaveAfter;
    kGame.iLoadSlot = m_kOptions.m_iLoadSlot;
    kGame.iRacesPlayed = m_kOptions.m_iRacesPlayed;
    // A run the game type asked for is started as its loading screen starts it.
    CRaceRunGames kRuns(kGame, m_kMenus, pkOut, [this](std::string& kRunError, bool& bQuit) {
        StartSingleRace();
        const int iGivenUp = m_iGivenUp;
        const bool bPlayed = PlayUntilMenus(kRunError);
        bQuit = m_iGivenUp != iGivenUp;
        return bPlayed;
    });
    return kRuns.Run(kError);
}

bool CRaceRun::RunMenus(std::FILE* pkOut, std::string& kError)
{
    MenuRunOptions kMenus;
    kMenus.kPath = m_kOptions.m_kMenuPath;
    kMenus.iCircuits = m_kOptions.m_iCircuits;
    kMenus.iLaps = m_kOptions.m_iLaps;
    kMenus.kTrack = m_kOptions.m_kTrack;
    kMenus.kGeneralSettings = m_kOptions.m_kGeneralSettings;
    kMenus.kCareerTables = m_kOptions.m_kCareerTables;
    CRaceRunMenus kRun(
        kMenus, pkOut,
        [this] {
            if (!Frame(FrameTime()))
                return false;
            WatchReplay();
            return true;
        },
        [this, pkOut](std::string& kRaceError) {
            if (!PlayUntilMenus(kRaceError))
                return false;
            // The classification as the program stored it, every kart on its own.
            TakeClassification();
            PrintClassification(pkOut, m_kClassification);
            std::string kWhy;
            if (m_kClassification.empty() ||
                !CheckRaceClassification(m_kClassification, static_cast<int>(m_kClassification.size()), kWhy)) {
                kRaceError = m_kClassification.empty() ? "the race ended without results" : kWhy;
                return false;
            }
            return true;
        });
    return kRun.Run(kError);
}

void CRaceRun::WatchReplay()
{
    RaceRunWatch kWatch;
    kWatch.pkRoot = m_pkApplication->GetGameRoot();
    kWatch.pkRace = m_pkProgram->m_pkRaceMode;
    kWatch.pkRecorder = kWatch.pkRace ? dynamic_cast<ReplayRecorder*>(kWatch.pkRace->GetReplay()) : nullptr;
    kWatch.pkRender = m_pkApplication->GetDriverSet()->GetRenderDriver();
    if (m_pkTrial) {
        m_pkTrial->Observe(kWatch, m_pkProgram->GetPhysics());
    } else if (IsGameRun() || IsMenuRun()) {
        // The game types' runs go on to their menus: each race's replay view is left at once.
        if (kWatch.pkRace && kWatch.pkRace->IsReplayView() && m_pkProgram->GetRaceGame())
            kWatch.pkRace->OnReplayCommand(IReplayCommands::MENUS);
    } else {
        m_kReplay.Observe(kWatch);
    }
}

void CRaceRun::Finish()
{
    if (m_pkTrial)
        m_pkTrial->Finish(m_iSite, m_bLong, m_iClass,
                          m_kClassification.empty() ? 0.0f : m_kClassification.front().fBestLap);
}

void CRaceRun::PrintReplay(std::FILE* pkOut) const
{
    if (m_pkTrial)
        m_pkTrial->Print(pkOut);
    else
        m_kReplay.Print(pkOut);
}

bool CRaceRun::CheckReplay(std::string& kWhy) const
{
    return m_pkTrial ? m_pkTrial->Check(kWhy) : m_kReplay.Check(kWhy);
}

void CRaceRun::LeaveReplayView()
{
    // After the results the replay view comes up: its menus command leaves the race, as a
    // player's click would.
    CGameRoot* pkRoot = m_pkApplication->GetGameRoot();
    CRaceMode* pkRaceMode = m_pkProgram->m_pkRaceMode;
    if (pkRaceMode && pkRaceMode->IsReplayView() && pkRoot && pkRoot->GetModeRequest() != CGameRoot::REQUEST_MENU)
        pkRaceMode->OnReplayCommand(IReplayCommands::MENUS);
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

void CRaceRun::WatchHidden(float fElapsed)
{
    // Only while the race runs, and for each kart until it finishes.
    const CRacingLine& kLine = CRacingLine::GetInstance();
    if (kLine.m_iRaceState != CRacingLine::STATE_RUNNING)
        return;
    for (size_t k = 0; k < m_afHiddenSeconds.size(); ++k)
        if (kLine.m_abHidden[k] && kLine.GetFinishTime(static_cast<int>(k)) <= 0.0f)
            m_afHiddenSeconds[k] += fElapsed;
}

float CRaceRun::GetHiddenSeconds(int iKartNumber) const
{
    return iKartNumber >= 0 && iKartNumber < static_cast<int>(m_afHiddenSeconds.size())
               ? m_afHiddenSeconds[static_cast<size_t>(iKartNumber)]
               : 0.0f;
}

bool CRaceRun::CheckClassification(std::string& kWhy) const
{
    // A measuring run in which a kart was hidden measured something else.
    if (m_kOptions.m_bSeeAll)
        for (const RaceRunEntry& e : m_kClassification)
            if (GetHiddenSeconds(e.iKartNumber) > 0.0f) {
                kWhy = "kart " + std::to_string(e.iKartNumber) + " was hidden with --see-all";
                return false;
            }
    // At the keyboard the race ends when kart 0 finishes, and the game estimates the rest of
    // the others' races: only kart 0 must have finished on its own.
    if (m_kOptions.m_bKeys) {
        for (const RaceRunEntry& e : m_kClassification)
            if (e.iKartNumber == m_iPlayerKart) {
                kWhy = "kart 0 (" + std::to_string(e.iKartNumber) + ") did not finish on its own";
                return e.iStatus == 3 && !e.bEstimated;
            }
        kWhy = "kart 0 is not in the classification";
        return false;
    }
    return CheckRaceClassification(m_kClassification, m_kOptions.m_iKarts, kWhy);
}

void CRaceRun::Close()
{
    if (m_pkNetwork)
        m_pkNetwork->Stop();
    if (m_pkApplication) {
        // The game flow leaves; the settings file of the data folder is left as it is.
        if (m_bStarted && m_pkApplication->GetGameRoot()) m_pkApplication->GetGameRoot()->Shutdown();
        m_pkApplication.reset();
    }
    m_bStarted = false;
    m_pkProgram.reset();
    if (GetMenuServices() == &m_kMenus)
        SetMenuServices(nullptr);
    m_kWindow.Destroy();
}

bool CRaceRun::SetUpNetworkGame(std::string& kError)
{
    CMenuGame* pkGame = GetCurrentMenuGame();
    pkGame->NewGame(GAME_MULTIPLAYER);
    // The host's series; a joiner takes the host's circuits when it is accepted.
    if (m_kOptions.m_iHostPort != 0)
        for (int i = 0; i < m_kOptions.m_iCircuits; ++i) {
            CircuitInstance kCircuit;
            kCircuit.TrackIndex = m_iSite;
            kCircuit.LongTrack = m_bLong ? 1 : 0;
            kCircuit.Laps = m_kOptions.m_iLaps;
            kCircuit.Weather = WEATHER_SUNNY;
            kCircuit.KartCategory = m_iClass;
            kCircuit.Qualified = true;
            pkGame->GetDescription()->Circuits.push_back(kCircuit);
        }
    // Each machine's kart 0 is driven by its computer pilot, as in a single race.
    if (IAIDriverLink* pkAI = m_pkApplication->GetDriverSet()->GetAI()) pkAI->SetPlayerAutopilot(true);
    if (CAIDriver* pkAI = m_pkProgram->GetAIDriver()) pkAI->SetUseTables(m_kOptions.m_bAITables);
    auto* pkDriver = dynamic_cast<CNetworkDriver*>(m_pkApplication->GetDriverSet()->Get(CDriverSet::NETWORK));
    if (!pkDriver) {
        kError = "the game has no network driver";
        return false;
    }
    RaceRunNetworkOptions kNet;
    kNet.m_iHostPort = m_kOptions.m_iHostPort;
    kNet.m_kJoinAddress = m_kOptions.m_kJoinAddress;
    kNet.m_iSearchPort = m_kOptions.m_iSearchPort;
    kNet.m_iPlayers = m_kOptions.m_iPlayers;
    kNet.m_iCircuits = m_kOptions.m_iCircuits;
    kNet.m_iSilenceLimit = m_kOptions.m_iSilenceLimit;
    kNet.m_iGoSilent = m_kOptions.m_iGoSilent;
    m_pkNetwork = std::make_unique<CRaceRunNetwork>(kNet, stdout);
    return m_pkNetwork->Start(pkDriver, kError);
}

bool CRaceRun::RunNetwork(std::string& kError)
{
    using Clock = std::chrono::steady_clock;
    // Joining and the lobby take seconds; each circuit at most a race's time.
    const double dLimit = 60.0 + (START_SECONDS + REPLAY_SECONDS + LAP_SECONDS * m_kOptions.m_iLaps) * m_kOptions.m_iCircuits;
    const auto kFrame = std::chrono::duration<double>(FrameTime());
    const Clock::time_point kBegin = Clock::now();
    Clock::time_point kLast = kBegin;
    double dFrameSum = 0.0;
    double dFrameWorst = 0.0;
    int iTimed = 0;
    bool bLeft = false;
    double dLeftAt = 0.0;
    while (std::chrono::duration<double>(Clock::now() - kBegin).count() < dLimit) {
        // Frames keep the wall clock with the peers: the frame time is what passed.
        std::this_thread::sleep_until(kLast + std::chrono::duration_cast<Clock::duration>(kFrame));
        const Clock::time_point kNow = Clock::now();
        const float fElapsed = std::chrono::duration<float>(kNow - kLast).count();
        kLast = kNow;
        if (!Frame(fElapsed)) {
            kError = "the window was closed";
            return false;
        }
        const double dWork = std::chrono::duration<double>(Clock::now() - kNow).count();
        dFrameSum += dWork;
        dFrameWorst = std::max(dFrameWorst, dWork);
        ++iTimed;
        // The network game's menus then take everybody back to the lobby.
        LeaveReplayView();
        if (m_pkNetwork->Frame(fElapsed))
            RequestRace();
        if (m_pkNetwork->HasFailed()) {
            kError = "the network game ended before its circuits were raced";
            return false;
        }
        if (m_pkNetwork->IsSilent()) {
            // No frame runs: nothing is received or sent, and the connection stays open.
            std::this_thread::sleep_for(std::chrono::seconds(m_kOptions.m_iGoSilent));
            std::printf("net: was silent for %d s; ends\n", m_kOptions.m_iGoSilent);
            return true;
        }
        if (!m_pkNetwork->IsDone())
            continue;
        // Done: a joiner leaves; the host waits until its players have left (at most 30 s),
        // so that nobody loses the host before the last results are in.
        CNetworkDriver* pkDriver = dynamic_cast<CNetworkDriver*>(m_pkApplication->GetDriverSet()->Get(CDriverSet::NETWORK));
        CMultiSession* pkSession = pkDriver ? pkDriver->GetSessionController() : nullptr;
        const double dNow = std::chrono::duration<double>(Clock::now() - kBegin).count();
        if (!bLeft) {
            bLeft = true;
            dLeftAt = dNow;
            if (pkSession && pkSession->GetRole() == CMultiSession::ROLE_CLIENT)
                pkSession->Leave();
        }
        const CMenuGame* pkMenu = GetCurrentMenuGame();
        const bool bAlone = !pkSession || pkSession->GetRole() != CMultiSession::ROLE_HOST ||
                            (pkMenu && pkMenu->GetRosterSize() <= 1);
        if (bAlone || dNow - dLeftAt > 30.0) {
            if (pkSession && pkSession->GetRole() != 0)
                pkSession->Leave();
            std::printf("net: frame time: mean %.2f ms, worst %.2f ms over %d frames\n",
                        iTimed ? 1000.0 * dFrameSum / iTimed : 0.0, 1000.0 * dFrameWorst, iTimed);
            return true;
        }
    }
    kError = "the series was not raced within " + std::to_string(static_cast<int>(dLimit)) + " s";
    return false;
}
