// The game flow and its modes over recording drivers: the order of the flow's and the
// menu mode's steps, the fixed first frame, the mode switch on each request, the input
// failure, and the race ends (kart numbers converted to slots, anything outside the race
// dropped). Also the render driver's timed kart messages, notice and intro flight.
#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CTaskList.h"
#include "game/shell/CTaskRunner.h"
#include "game/shell/SessionLink.h"

#include "game/shell/StringTable.h"
#include "game/shell/tests/RenderDoubles.h"
#include "game/shell/tests/ReplayDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
void Log(const std::string& s) { g_log.push_back(s); }

// The HUD strings the render driver uses.
void LoadHudStrings() {
    const std::string path = "flow-strings-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "80,The pilot\n81,is disqualified.\n82,The pilot\n83,is out.\n84,Wrong way!\n";
    StringTable::GetInstance().Load(path.c_str());
    std::remove(path.c_str());
}

class FlowDriver : public CDriver {
public:
    explicit FlowDriver(const char* name) : CDriver(name) {}
    bool Start() override { Log(std::string(m_pcName) + ".Start"); return true; }
    bool Load() override { Log(std::string(m_pcName) + ".Load"); return true; }
    void Stop() override { Log(std::string(m_pcName) + ".Stop"); }
    void Update(float dt) override { Log(std::string(m_pcName) + ".Update " + std::to_string(int(dt * 1000 + 0.5f))); }
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
};

class FlowInput : public FlowDriver, public IInputControl {
public:
    FlowInput() : FlowDriver("input") {}
    bool Start() override { Log("input.Start"); return started; }
    void AddListener(InputListener* l, std::int32_t f) override {
        Log(std::string("input.AddListener ") + static_cast<CNamedObject*>(l)->GetName() + " " + std::to_string(f));
    }
    void RemoveListener(InputListener*) override { Log("input.RemoveListener"); }
    void SetKeyMap(const InputKeyMap& m, int kind) override {
        std::string s = "input.KeyMap " + std::to_string(kind);
        for (auto [code, action] : m) s += " " + std::to_string(code) + ">" + std::to_string(action);
        Log(s);
    }
    void Flush() override { Log("input.Flush"); }
    void Suspend() override { Log("input.Suspend"); }
    void Resume() override { Log("input.Resume"); }
    void SetMouseLimits(std::int32_t, std::int32_t) override {}
    bool HasStarted() const override { return started; }
    void SetMousePosition(std::int32_t, std::int32_t) override {}
    void OnCharacter(std::uint8_t) override {}
    bool OnWindowMessage(unsigned int, std::uintptr_t, std::intptr_t) override { return false; }
    void SetTextSink(InputTextSink*) override {}
    void ClearTextSink() override {}
    bool started = true;
};

class FlowSound : public FlowDriver, public IGameSound {
public:
    FlowSound() : FlowDriver("sound") {}
    void StopRaceSounds() override { Log("sound.StopRaceSounds"); }
    void PlayMenuMusic() override { Log("sound.PlayMenuMusic"); }
    void StopMusic() override {}
    void LoadRaceSounds() override {}
    void PlayRaceMusic() override {}
    void StartAmbientSounds() override {}
    void PauseAll() override {}
    void ResumeAll() override {}
    void StopKartSounds() override {}
    void AttachKartSounds(int, NiNode*) override {}
};

class FlowHud : public RecordingHud {
public:
    void ShowFlag(int c) override { ::Log("hud.Flag " + std::to_string(c)); }
    void AddMessage(const std::string& t, int, int timed) override { ::Log("hud.Add " + t + (timed ? " (timed)" : "")); }
    void RemoveMessage(const std::string& t) override { ::Log("hud.Remove " + t); }
    void ClearMessages() override { ::Log("hud.Clear"); }
    void StartCountDown(bool v) override { ::Log("hud.CountDown " + std::to_string(v ? 1 : 0)); }
    void OnWatchedKartChanged(int k) override { ::Log("hud.Watched " + std::to_string(k)); }
};

class FlowRender : public CRenderDriver {
public:
    FlowRender() : CRenderDriver(nullptr, std::make_unique<FlowHud>()) {}
    void Prepare() override { Log("render.Prepare"); }
};

class FlowServices : public IGameFlowServices {
public:
    void PlayIntro() override { Log("intro"); }
    bool IsQuitting() override { return quitting; }
    std::unique_ptr<ILoadingScreen> CreateLoadingScreen() override {
        struct Loading : ILoadingScreen {
            void SetProgressStep(float) override { Log("loading.Step"); }
            void SetProgressTarget(float t) override { Log("loading.Target " + std::to_string(int(t * 10))); }
            void Stop() override { Log("loading.Stop"); }
        };
        return std::make_unique<Loading>();
    }
    void SwitchToMenuGame() override { Log("menu game"); }
    void SwitchToRaceGame() override {}
    bool GetGhostOption() override { return false; }
    void ProcessRaceResults() override { Log("results"); }
    void StoreRaceResults(const CNetRaceResults*) override {}
    int GetGameType() override { return gameType; }
    int GetSeriesKind() override { return seriesKind; }
    void FailInput() override { Log("input failed"); }
    void RaiseCircuitFactor() override { Log("circuit factor"); }
    std::unique_ptr<IKartPreview> CreateKartPreview() override {
        struct Preview : IKartPreview {
            Preview() { Log("preview.New"); }
            ~Preview() override { Log("preview.Delete"); }
            void AttachReflections() override { Log("preview.AttachReflections"); }
            void DetachLights() override {}
        };
        return makePreview ? std::make_unique<Preview>() : nullptr;
    }
    bool quitting = false;
    bool makePreview = false;
    int gameType = 0;
    int seriesKind = 0;
};

class RaceModeStandIn : public CGameMode {
public:
    explicit RaceModeStandIn(CGameFlow* f) : CGameMode(f, "CRaceMode") {}
    void Enter(CTaskRunner* r) override { CGameMode::Enter(r); Log("race.Enter"); }
    void Leave() override { Log("race.Leave"); CGameMode::Leave(); }
    CTaskState* Update() override { ConsumeBudget(); return NextMode(); }
};

class FlowAI : public FlowDriver, public IAIDriverLink {
public:
    FlowAI() : FlowDriver("ai") {}
    void StartRace() override {}
    void CompleteRaceResults() override { Log("ai.CompleteRaceResults"); }
    void RandomizeGridOrder() override {}
    void UpdateRace(float) override {}
    InputListener* GetInputListener() override { return nullptr; }
    InputTextSink* GetTextSink() override { return nullptr; }
    ILapTable* GetLapTable() override { return nullptr; }
};

CDriver* Make(int i) {
    switch (i) {
    case CDriverSet::AI: return new FlowAI;
    case CDriverSet::RENDER: return new FlowRender;
    case CDriverSet::MENU: return new FlowDriver("menu");
    case CDriverSet::INPUT: return new FlowInput;
    case CDriverSet::SOUND: return new FlowSound;
    case CDriverSet::NETWORK: return new FlowDriver("network");
    default: return nullptr;
    }
}

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadHudStrings();
        g_log.clear();
        drivers = std::make_unique<CDriverSet>(Make);
        auto pkFlow = std::make_unique<CGameFlow>(&services, nullptr);
        flow = pkFlow.get();
        flow->SetRaceMode(std::make_unique<RaceModeStandIn>(flow));
        root = std::make_unique<CGameRoot>(drivers.get(), CGameRoot::REQUEST_MENU, std::move(pkFlow));
    }
    void TearDown() override {
        root.reset();
        drivers.reset();
    }
    std::vector<std::string> Take() { auto v = g_log; g_log.clear(); return v; }

    FlowServices services;
    std::unique_ptr<CDriverSet> drivers;
    CGameFlow* flow = nullptr;
    std::unique_ptr<CGameRoot> root;
};

using L = std::vector<std::string>;

TEST_F(GameFlowTest, EnterBringsUpTheDriversAndTheMenus) {
    root->Start();
    EXPECT_EQ((L{"intro", "loading.Step", "sound.Start", "loading.Target 3", "input.Start", "loading.Target 8",
                 "input.KeyMap 2 1>10 28>11 57>8 156>11", "input.KeyMap 0 0>11", "sound.Load", "input.Load",
                 "loading.Target 10",
                 // The menu mode enters as it is pushed.
                 "menu game", "results", "render.Prepare", "menu.Start", "menu.Load", "input.AddListener menu 4",
                 "input.AddListener CMenuMode 2", "input.Flush", "input.Resume", "sound.StopRaceSounds",
                 "sound.PlayMenuMusic", "network.Start", "network.Load", "loading.Stop"}),
              Take());
    EXPECT_EQ(CGameRoot::REQUEST_NONE, root->GetModeRequest());

    // The first menu frame advances by exactly 0.05 s; later ones by what was measured.
    SetApplicationActive(false);
    root->Tick(0.3f);
    EXPECT_EQ((L{"menu.Update 50", "sound.Update 50"}), Take());
    root->Tick(0.02f);
    EXPECT_EQ((L{"menu.Update 20", "sound.Update 20"}), Take());
    EXPECT_NEAR(0.32f, flow->GetFlowClock(), 1e-5f);

    // A pending request keeps the menus from updating in that frame, then switches.
    root->RequestRace();
    root->Tick(0.02f);
    EXPECT_EQ((L{"sound.Update 20", "input.Suspend", "input.RemoveListener", "input.RemoveListener", "menu.Stop",
                 "race.Enter"}),
              Take());
    root->RequestMenu();
    root->Tick(0.02f);
    EXPECT_EQ("race.Leave", Take().front());

    // Quit empties the flow's list; leaving the flow stops input, sound and network.
    root->RequestQuit();
    root->Tick(0.02f);
    EXPECT_EQ(0, flow->GetModes().GetCount());
    Take();
    root->Shutdown();
    EXPECT_EQ((L{"input.Stop", "sound.Stop", "network.Stop"}), Take());
}

TEST_F(GameFlowTest, MenuKartModelsLiveAsLongAsTheFlowWithReflectionsInTheMenus) {
    services.makePreview = true;
    root->Start();
    ASSERT_NE(nullptr, flow->GetKartPreview());
    L log = Take();
    auto At = [&log](const char* line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    ASSERT_LT(At("preview.New"), static_cast<long>(log.size()));
    EXPECT_LT(At("input.KeyMap 0 0>11"), At("preview.New"));
    EXPECT_LT(At("preview.New"), At("sound.Load"));
    EXPECT_EQ(At("render.Prepare") + 1, At("preview.AttachReflections"));
    root->RequestQuit();
    root->Tick(0.02f);
    Take();
    root->Shutdown();
    EXPECT_EQ((L{"preview.Delete", "input.Stop", "sound.Stop", "network.Stop"}), Take());
    EXPECT_EQ(nullptr, flow->GetKartPreview());
}

TEST_F(GameFlowTest, QuittingDuringTheIntroSkipsTheRest) {
    services.quitting = true;
    root->Start();
    EXPECT_EQ((L{"intro"}), Take());
}

TEST_F(GameFlowTest, InputThatDidNotStartEndsTheProgram) {
    static_cast<FlowInput*>(drivers->Get(CDriverSet::INPUT))->started = false;
    root->Start();
    L log = Take();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ((L{"input.Stop", "sound.Stop", "network.Stop", "input failed"}), L(log.end() - 4, log.end()));
}

// Slots 0-3; slot i drives kart number 4 + i.
class FlowRoster : public IRaceRoster {
public:
    int GetContestantCount() const override { return 4; }
    int KartOfSlot(int s) const override { return 4 + s; }
    int SlotOfKart(int k) const override { return k >= 4 ? k - 4 : -1; }
    void SetContestantLapCount(int, int) override {}
    int GetCircuitKartCategory() const override { return 0; }
    int GetEndStatus(int k) const override { return status[size_t(k)]; }
    void SetEndStatus(int k, int s) override { status[size_t(k)] = s; }
    std::string GetContestantName(int s) const override { return "P" + std::to_string(s); }
    int GetContestantRole(int) const override { return 0; }
    std::array<int, 8> status{};
};

class FlowLaps : public ILapTable {
public:
    int GetRaceState() const override { return RACE_RUNNING; }
    void SetRaceState(int) override {}
    void RecordLapTime(int, float, int) override {}
    bool GetSlipstream(int) const override { return false; }
    void SetSlipstream(int, bool) override {}
};

// A race of four karts: a roster and a lap table installed for the test, the karts'
// handles made on a linker of the drivers, the render driver at hand.
class GameFlowRaceTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        SetRaceRoster(&roster);
        SetLapTable(&laps);
        linker = std::make_unique<CDriverLinker>(*drivers);
        linker->CreateKartHandles(4);
        render = drivers->GetRenderDriver();
    }
    void TearDown() override {
        SetRaceRoster(nullptr);
        SetLapTable(nullptr);
        linker.reset();
        GameFlowTest::TearDown();
    }

    FlowRoster roster;
    FlowLaps laps;
    std::unique_ptr<CDriverLinker> linker;
    CRenderDriver* render = nullptr;
};

TEST_F(GameFlowRaceTest, KartRaceEndsConvertKartNumbersAndDropOthers) {
    SetRacingKartCount(4);
    Take();

    flow->OnKartRaceEnd(6, 2);  // kart number 6 is slot 2: disqualified
    EXPECT_EQ(2, roster.status[6]);
    EXPECT_EQ(7, linker->GetKartHandle(2)->GetState());
    EXPECT_TRUE(render->IsKartFinished(2));
    EXPECT_EQ(3, GetRacingKartCount());
    // Timed: the render driver's message timer takes it off the screen again.
    EXPECT_EQ((L{"hud.Add The pilot P2 is|disqualified. (timed)"}), Take());
    // A contestant that already ended, and kart numbers outside the race, change nothing.
    for (int kart : {6, 2, 8, -1, 100}) flow->OnKartRaceEnd(kart, 1);
    EXPECT_EQ(3, GetRacingKartCount());
    EXPECT_TRUE(Take().empty());
    // The local kart stops listening to input.
    flow->OnKartRaceEnd(4, 3);
    EXPECT_EQ((L{"input.RemoveListener"}), Take());
}

TEST_F(GameFlowTest, LapsOfACareerRaceRaiseTheCircuitFactor) {
    for (int type : {1, 2, 3}) {
        services.gameType = type;
        Take();
        flow->OnKartLap(1, 2, 30.0f);
        flow->OnKartLap(9, 2, 30.0f);
        EXPECT_EQ(type == 2 ? L{"circuit factor"} : L{}, Take()) << type;
    }
}

TEST_F(GameFlowRaceTest, KartLeavingMovesTheCameraOnAndHandsTheKartBack) {
    render->Start();
    CallLog replayLog;
    RecordingReplay replay(&replayLog);
    SetReplayLink(&replay);
    // The followed kart leaves: the camera moves on to the next kart, the replay stops
    // recording it, the kart's handle lets go of its controls.
    render->CycleCameraTarget(true);
    ASSERT_EQ(1, render->GetFollowedKart());
    flow->OnKartLeft(1);
    EXPECT_EQ(2, render->GetFollowedKart());
    EXPECT_EQ(CallLog{"replay.KartActive 1 0"}, replayLog);
    SetReplayLink(nullptr);
    EXPECT_EQ(CDriverLinker::STATE_LEFT, linker->GetKartHandle(1)->GetState());
    EXPECT_FALSE(render->IsKartFollowed());
    // In a multiplayer race without the end camera, the camera turns to the kart that left.
    services.gameType = 3;
    flow->OnKartLeft(3);
    EXPECT_EQ(3, render->GetFollowedKart());
    EXPECT_TRUE(render->IsKartFollowed());
    for (int slot : {-1, 8}) flow->OnKartLeft(slot);
    EXPECT_EQ(3, render->GetFollowedKart());

    // The camera moves on once, also when no other kart can be followed and it comes
    // back to the kart that leaves.
    services.gameType = 0;
    render->SetCameraTarget(2);
    for (int kart : {4, 5, 7}) roster.status[size_t(kart)] = 1;
    g_log.clear();
    flow->OnKartLeft(2);
    int watched = 0;
    for (const std::string& line : g_log) watched += line.rfind("hud.Watched", 0) == 0;
    EXPECT_EQ(1, watched);
    render->Stop();
}

TEST_F(GameFlowRaceTest, InAMultiplayerRaceOnlyAKartWhosePlayerLeftTheRunningRaceEndsIt) {
    render->Start();
    CRecordingSessionLink session;
    SetSessionLink(&session);
    services.gameType = 3;
    // A kart fades out of the race when its player left (end status 1 once the others hear
    // of it) and also a few seconds after it finished (3) or was disqualified (2). Only the
    // first, while the race runs, ends the network race and turns the camera to the kart.
    struct Case {
        const char* what;
        int slot;
        int endStatus;
        bool leftWhileLoading;
        bool ends;
    };
    const Case cases[] = {
        {"left while loading", 1, 1, true, false},
        {"finished", 2, 3, false, false},
        {"disqualified", 3, 2, false, false},
        {"left the running race", 2, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int kart = roster.KartOfSlot(c.slot);
        roster.status.fill(0);
        roster.status[size_t(kart)] = c.endStatus;
        std::fill(std::begin(session.m_abLeftWhileLoading), std::end(session.m_abLeftWhileLoading), false);
        session.m_abLeftWhileLoading[size_t(kart)] = c.leftWhileLoading;
        Take();
        flow->OnKartLeft(c.slot);
        const L log = Take();
        EXPECT_EQ(c.ends, std::find(log.begin(), log.end(), "ai.CompleteRaceResults") != log.end());
        EXPECT_EQ(CDriverLinker::STATE_LEFT, linker->GetKartHandle(c.slot)->GetState());
        EXPECT_EQ(c.ends, render->IsKartFollowed());
        if (c.ends) EXPECT_EQ(c.slot, render->GetFollowedKart());
    }
    render->Stop();
    SetSessionLink(nullptr);
}

TEST_F(GameFlowTest, CountdownDisplayOnlyForCountdownRacesOutsideTheMainMenu) {
    struct Case {
        int gameType;
        int seriesKind;
        L expect;
    };
    const Case cases[] = {
        {0, 2, {"hud.CountDown 1", "hud.CountDown 1"}},
        {0, 1, {}},
        {7, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameType * 10 + c.seriesKind);
        services.gameType = c.gameType;
        services.seriesKind = c.seriesKind;
        g_log.clear();
        flow->StartCountdown();
        flow->OnCountdown(-3.0f);
        flow->OnCountdown(-2.0f);
        L shown;
        for (const std::string& line : Take())
            if (line.rfind("hud.CountDown", 0) == 0) shown.push_back(line);
        EXPECT_EQ(c.expect, shown);
        // A fresh race begins its countdown again.
        flow->OnRaceLoaded();
        g_log.clear();
    }
}

class GhostRaceLink : public IRaceModeLink {
public:
    void BeginEndFade() override {}
    int GetDialogKind() const override { return 0; }
    void OnDialogAnswer(int) override {}
    void ShowDialog(int) override {}
    void CloseDialog() override {}
    bool IsGhostAllowed() const override { return ghost; }
    void SetCountdownRunning(bool) override {}
    void OnRaceStarted() override {}
    void SetRaceClock(float) override {}
    void SetClockRunning(bool) override {}
    void SetRaceEndState(int) override {}
    bool ghost = true;
};

TEST_F(GameFlowTest, LapsOfAGhostRunGiveTheGhostTheBestLapSoFar) {
    CallLog log;
    RecordingReplay replay(&log);
    GhostRaceLink race;
    SetReplayLink(&replay);
    flow->SetRaceModeLink(&race);
    flow->OnRaceLoaded();
    CRenderDriver* render = drivers->GetRenderDriver();
    log.clear();
    flow->OnKartLap(0, 1, 70.0f);
    EXPECT_EQ((L{"replay.MarkLapStart 0", "replay.SelectLapRange 0 0", "replay.EnableLapReplay"}), log);
    EXPECT_EQ(render->GetGhostKartState(), CGameFlow::GHOST_ENABLED);
    const struct {
        int slot, lap;
        float time;
        L expect;
    } laps[] = {
        {0, 2, 65.0f, {"replay.MarkLapStart 0", "replay.SelectLapRange 0 1", "replay.EnableLapReplay"}},
        {0, 3, 68.0f, {"replay.MarkLapStart 0", "replay.SelectLapRange 0 1", "replay.EnableLapReplay"}},
        {0, 4, 65.0f, {"replay.MarkLapStart 0", "replay.SelectLapRange 0 1", "replay.EnableLapReplay"}},  // equal: kept
        {0, 5, 64.5f, {"replay.MarkLapStart 0", "replay.SelectLapRange 0 4", "replay.EnableLapReplay"}},
        {1, 6, 10.0f, {"replay.MarkLapStart 1"}},  // other karts have no ghost
        {8, 1, 10.0f, {}},
    };
    for (const auto& lap : laps) {
        log.clear();
        flow->OnKartLap(lap.slot, lap.lap, lap.time);
        EXPECT_EQ(lap.expect, log) << lap.lap;
    }
    // Without the ghost, or in the replay view, the laps are only marked.
    race.ghost = false;
    log.clear();
    flow->OnKartLap(0, 6, 50.0f);
    render->EnterReplayView();
    race.ghost = true;
    flow->OnKartLap(0, 7, 50.0f);
    EXPECT_EQ((L{"replay.MarkLapStart 0", "replay.MarkLapStart 0"}), log);
    // A new race starts from its own first lap.
    render->Stop();
    flow->OnRaceLoaded();
    log.clear();
    flow->OnKartLap(0, 1, 80.0f);
    EXPECT_EQ((L{"replay.MarkLapStart 0", "replay.SelectLapRange 0 0", "replay.EnableLapReplay"}), log);
    flow->SetRaceModeLink(nullptr);
    SetReplayLink(nullptr);
}

TEST(RenderDriverMessageTest, KartMessagesNoticeAndIntroFlight) {
    LoadHudStrings();
    g_log.clear();
    FlowRender render;
    render.ShowKartMessage(1, "A", false);
    render.ShowKartMessage(2, "B", true);
    g_log.clear();
    // The list stays 2 s, then 1 s more for the second message before it clears.
    render.Update(1.5f);
    EXPECT_TRUE(g_log.empty());
    render.Update(0.6f);
    EXPECT_EQ((L{"hud.Clear"}), g_log);
    render.Update(0.9f);
    EXPECT_EQ((L{"hud.Clear"}), g_log);
    render.Update(0.2f);
    EXPECT_EQ((L{"hud.Clear", "hud.Clear"}), g_log);
    render.Update(5.0f);
    EXPECT_EQ(2u, g_log.size());
    // A message that comes while one shows gives the list its 2 s again.
    g_log.clear();
    render.ShowKartMessage(1, "A", false);
    render.Update(1.5f);
    render.ShowKartMessage(2, "B", true);
    g_log.clear();
    render.Update(1.5f);
    EXPECT_TRUE(g_log.empty());
    render.Update(0.6f);
    EXPECT_EQ((L{"hud.Clear"}), g_log);
    render.Update(1.1f);
    EXPECT_EQ((L{"hud.Clear", "hud.Clear"}), g_log);

    g_log.clear();
    render.OnNotice(true);
    render.OnNotice(false);
    render.OnKartStatus(3, 3);  // a finish is flagged whoever finished
    render.OnKartStatus(3, 4);  // other codes only for the followed kart
    render.OnKartStatus(0, 4);
    EXPECT_EQ((L{"hud.Add Wrong way!", "hud.Remove Wrong way!", "hud.Flag 3", "hud.Flag 4"}), g_log);
    // A dialog keeps the wrong-way notice out of the message list (whose rows would cover
    // its title) until it closes; a notice that ended meanwhile does not come back.
    g_log.clear();
    render.OnNotice(true);
    render.ShowDialog("Pause", "", "Quit", "Go on", 2, 0);
    render.OnNotice(false);
    render.OnNotice(true);
    render.CloseDialog();
    render.ShowDialog("Pause", "", "Quit", "Go on", 2, 0);
    render.OnNotice(false);
    render.CloseDialog();
    EXPECT_EQ((L{"hud.Add Wrong way!", "hud.Remove Wrong way!", "hud.Add Wrong way!", "hud.Remove Wrong way!"}),
              g_log);

    RecordingRaceEvents events;
    SetRaceEvents(&events);
    // A key skips the flight and makes the local side ready; stopping the race does not.
    render.StartIntroFlight();
    InputEvent key;
    key.state = InputEvent::PRESSED;
    render.GetIntroFlight()->OnInputEvent(&key);
    render.Update(0.0f);
    EXPECT_EQ(nullptr, render.GetIntroFlight());
    EXPECT_EQ(1, events.ready);
    render.StartIntroFlight();
    render.Stop();
    EXPECT_EQ(1, events.ready);
    SetRaceEvents(nullptr);
}

}  // namespace
