// The race mode over recording drivers, a recording race game and the real game flow: the
// order of the entry with its loading progress, of a frame running, paused and in the
// replay view, the dialogs of each race state with their hot keys and answers, the idle
// pause, the attract race's return, quitting with results, and the order of the leave.
#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/KeyNames.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"
#include "game/shell/tests/RenderDoubles.h"
#include "game/shell/tests/ReplayDoubles.h"

#include "game/career/CReplayFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

CallLog g_log;
void Log(const std::string& s) { g_log.push_back(s); }
std::string S(int i) { return std::to_string(i); }
std::string Ms(float f) { return std::to_string(static_cast<int>(f * 1000.0f + 0.5f)); }

// Scan codes of the hot keys of the texts below ("&Wait", "&Quit", "&Continue", "&Leave").
constexpr int KEY_W = 17, KEY_Q = 16, KEY_C = 46, KEY_L = 38;

void LoadRaceStrings() {
    const std::string path = "race-strings-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "30,&Wait\n32,&Quit\n34,&Continue\n36,&Leave\n39,Back to the menus?\n40,Race over\n"
                           "41,Practice paused\n42,Qualifying paused\n44,Qualifying paused, lap done\n"
                           "45,Race paused\n46,Client paused\n47,Host paused\n49,Waiting\n";
    StringTable::GetInstance().Load(path.c_str());
    std::remove(path.c_str());
}

class Driver : public CDriver {
public:
    explicit Driver(const char* name) : CDriver(name) {}
    bool Start() override { Log(std::string(m_pcName) + ".Start"); return true; }
    bool Load() override { Log(std::string(m_pcName) + ".Load"); return true; }
    void Stop() override { Log(std::string(m_pcName) + ".Stop"); }
    void Update(float dt) override { Log(std::string(m_pcName) + ".Update " + Ms(dt)); }
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    void OnKartCollision(int k, const KartCollisionRecord&) override { Log(std::string(m_pcName) + ".Collision " + S(k)); }
    void OnKartSkid(int k, const KartWheelContactRecord&) override { Log(std::string(m_pcName) + ".Skid " + S(k)); }
    void OnKartBumper(int k, const KartWheelContactRecord&) override { Log(std::string(m_pcName) + ".Bumper " + S(k)); }
};

class Input : public Driver, public IInputControl {
public:
    Input() : Driver("input") {}
    static std::string Name(InputListener* l) {
        auto* named = dynamic_cast<CNamedObject*>(l);
        return named ? named->GetName() : "?";
    }
    void AddListener(InputListener* l, std::int32_t f) override { Log("input.AddListener " + Name(l) + " " + S(f)); }
    void RemoveListener(InputListener* l) override { Log("input.RemoveListener " + Name(l)); }
    void SetKeyMap(const InputKeyMap&, int) override {}
    void Flush() override { Log("input.Flush"); }
    void Suspend() override { Log("input.Suspend"); }
    void Resume() override { Log("input.Resume"); }
    void SetMouseLimits(std::int32_t, std::int32_t) override {}
    bool HasStarted() const override { return true; }
    void SetMousePosition(std::int32_t, std::int32_t) override {}
    void OnCharacter(std::uint8_t) override {}
    bool OnWindowMessage(unsigned int, std::uintptr_t, std::intptr_t) override { return false; }
    void SetTextSink(InputTextSink*) override { Log("input.SetTextSink"); }
    void ClearTextSink() override { Log("input.ClearTextSink"); }
};

class Sound : public Driver, public IGameSound {
public:
    Sound() : Driver("sound") {}
    void StopRaceSounds() override { Log("sound.StopRaceSounds"); }
    void PlayMenuMusic() override { Log("sound.PlayMenuMusic"); }
    void StopMusic() override { Log("sound.StopMusic"); }
    void LoadRaceSounds() override { Log("sound.LoadRaceSounds"); }
    void PlayRaceMusic() override { Log("sound.PlayRaceMusic"); }
    void StartAmbientSounds() override { Log("sound.StartAmbientSounds"); }
    void PauseAll() override { Log("sound.PauseAll"); }
    void ResumeAll() override { Log("sound.ResumeAll"); }
    void StopKartSounds() override { Log("sound.StopKartSounds"); }
    void AttachKartSounds(int k, NiNode*) override { Log("sound.AttachKartSounds " + S(k)); }
};

// Named like the real AI driver so that its listener shows in the input's log. Its results
// come back through the race's linker as the real driver's do.
class AIListener : public CNamedObject {
public:
    AIListener() : CNamedObject("CAIDriver") {}
};

class AI : public Driver, public IAIDriverLink, public InputTextSink {
public:
    AI() : Driver("ai") {}
    void StartRace() override { Log("ai.StartRace"); }
    void CompleteRaceResults() override {
        Log("ai.CompleteRaceResults");
        if (table) table->SetRaceState(ILapTable::RACE_OVER);
        if (CDriverLinker* linker = CDriverLinker::GetCurrent()) linker->OnRaceResultsEvent(nullptr);
    }
    void RandomizeGridOrder() override {}
    void UpdateRace(float dt) override { Log("ai.UpdateRace " + Ms(dt)); }
    InputListener* GetInputListener() override { return &listener; }
    InputTextSink* GetTextSink() override { return this; }
    ILapTable* GetLapTable() override { return table; }
    void OnCharacter(std::uint8_t) override {}
    AIListener listener;
    ILapTable* table = nullptr;
};

class Pilots : public Driver, public IPilotLink {
public:
    Pilots() : Driver("pilot") {}
    IPilotActionListener* GetPilotActionListener() override { return nullptr; }
    void SetAspiration(int, bool) override {}
    int GetCurrentAnimation(int) const override { return -1; }
    float GetAnimationTime(int) const override { return 0.0f; }
    void PlayAnimation(int, int) override {}
    void SetAnimationTime(int, float) override {}
    void SetPedalAnimation(int, float) override {}
    void LiftTimeLimit(int) override {}
    void SetPaused(bool b) override { Log("pilot.Paused " + S(b)); }
    void SetGhostKart(CKartVisual*) override { Log("pilot.GhostKart"); }
};

class Control : public IKartControl {
public:
    explicit Control(int slot) : slot(slot) {}
    void SetControls(const CReplayFrame&) override { Log("control" + S(slot) + ".SetControls"); }
    void Notify(const CReplayFrame& f, bool hold) override {
        Log("control" + S(slot) + ".Notify " + S(int(f.m_kPosition.x)) + " " + S(hold));
    }
    void SetState(int s) override { Log("control" + S(slot) + ".SetState " + S(s)); }
    void OnInputEvent(const InputEvent*) override {}
    int slot;
};

class Physics : public Driver, public IPhysicsLink {
public:
    Physics() : Driver("physics") {
        for (int i = 0; i < 8; ++i) controls.emplace_back(i);
    }
    IKartControl* GetKartControl(int slot) override { return slot < 8 ? &controls[size_t(slot)] : nullptr; }
    void ApplyAspiration(int, float, bool) override {}
    void EnableKarts(bool b) override { Log("physics.EnableKarts " + S(b)); }
    void SetPaused(bool b) override { Log("physics.Paused " + S(b)); }
    std::vector<Control> controls;
};

class Network : public Driver, public INetworkLink {
public:
    Network() : Driver("network") {}
    int GetRole() const override { return role; }
    void OnRaceResults(const CNetRaceResults*) override {}
    void EnterRaceOver(const CNetRaceResults*) override {}
    void OnKartStatus(int, int) override {}
    void SendLocalRaceEnd() override {}
    void OnPilotEvent(int, bool) override {}
    void OnPilotSignal(int) override {}
    void OnKartAspiration(int, bool) override {}
    void Receive(float dt) override { Log("network.Receive " + Ms(dt)); }
    void Send(float dt) override { Log("network.Send " + Ms(dt)); }
    int role = 0;
};

RecordingScene* g_pkScene = nullptr;

class Render : public CRenderDriver {
public:
    Render() : CRenderDriver(MakeScene(), std::make_unique<RecordingHud>(&g_log)) {}
    static std::unique_ptr<IRaceSceneLink> MakeScene() {
        auto scene = std::make_unique<RecordingScene>(&g_log);
        g_pkScene = scene.get();
        return scene;
    }
};

class Laps : public ILapTable {
public:
    int GetRaceState() const override { return state; }
    void SetRaceState(int s) override { state = s; }
    void RecordLapTime(int, float, int) override {}
    bool GetSlipstream(int) const override { return false; }
    void SetSlipstream(int, bool) override {}
    int state = RACE_WAITING;
};

// Slot i races kart number 7 - i; the start order puts kart 5 first, then 7, then 6.
class RaceGame : public IRaceGameLink {
public:
    int GetContestantCount() const override { return count; }
    int KartOfSlot(int slot) const override { return slot >= 0 && slot < count ? 7 - slot : -1; }
    int SlotOfKart(int kart) const override { return kart >= 0 && kart < 8 && 7 - kart < count ? 7 - kart : -1; }
    void SetContestantLapCount(int slot, int lap) override { laps[size_t(slot)] = lap; }
    int GetCircuitKartCategory() const override { return 0; }
    int GetEndStatus(int kart) const override { return status[size_t(kart)]; }
    void SetEndStatus(int kart, int s) override {
        status[size_t(kart)] = s;
        Log("game.EndStatus " + S(kart) + " " + S(s));
    }
    std::string GetContestantName(int) const override { return "pilot"; }
    int GetContestantRole(int slot) const override { return slot == 0 ? 0 : 1; }
    float GetRaceClock() const override { return clock; }
    void SetRaceClock(float c) override { clock = c; }
    bool IsClockRunning() const override { return running; }
    void SetClockRunning(bool r) override { running = r; }
    void AdvanceClock(float dt) override {
        Log("game.AdvanceClock " + Ms(dt));
        if (running) clock += dt;
    }
    int GetEndState() const override { return endState; }
    void SetEndState(int s) override { endState = s; }
    int GetContestantLapCount(int slot) const override { return laps[size_t(slot)]; }
    int GetStartOrderEntry(int place) const override { return order[size_t(place)]; }
    const CReplayFrame* PlaceOnGrid(int slot, int place) override {
        Log("game.Grid " + S(slot) + " " + S(place));
        frames[size_t(slot)].m_kPosition.x = static_cast<float>(10 * place);
        return &frames[size_t(slot)];
    }
    void SetKartFrame(int slot, const CReplayFrame& f) override { frames[size_t(slot)] = f; }
    int count = 3;
    std::array<int, 8> order = {5, 7, 6, -1, -1, -1, -1, -1};
    std::array<int, 8> laps{};
    std::array<int, 8> status{};
    std::array<CReplayFrame, 8> frames;
    float clock = -100.0f;
    bool running = false;
    int endState = END_RUNNING;
};

class Dialogs : public IInGameDialogs {
public:
    bool Tick(float dt) override {
        Log("dialogs.Tick " + Ms(dt));
        return endsRace;
    }
    void DeleteCurrent() override { Log("dialogs.Delete"); }
    void OpenReplayBar(IReplayCommands* c) override {
        commands = c;
        Log("dialogs.ReplayBar");
    }
    void SetReplayBarEnabled(bool b) override { Log("dialogs.ReplayBarEnabled " + S(b)); }
    void OpenCredits() override { Log("dialogs.Credits"); }
    bool endsRace = false;
    IReplayCommands* commands = nullptr;
};

class Services : public IRaceModeServices {
public:
    IRaceGameLink* GetRaceGame() override { return &game; }
    void PrepareRace() override { Log("race.PrepareRace"); }
    void InstallRaceKeyMaps() override { Log("race.InstallRaceKeyMaps"); }
    void SetupForceFeedback() override { Log("race.SetupForceFeedback"); }
    void StopForceFeedback() override { Log("race.StopForceFeedback"); }
    void ReleaseForceFeedback() override { Log("race.ReleaseForceFeedback"); }
    void ConnectKartStates() override { Log("race.ConnectKartStates"); }
    std::unique_ptr<IReplayLink> CreateReplayRecorder() override {
        auto replay = std::make_unique<RecordingReplay>(&g_log);
        recorder = replay.get();
        return replay;
    }
    IInGameDialogs* GetInGameDialogs() override { return &dialogs; }
    RaceGame game;
    Dialogs dialogs;
    RecordingReplay* recorder = nullptr;
};

class FlowServices : public IGameFlowServices {
public:
    void PlayIntro() override {}
    bool IsQuitting() override { return false; }
    std::unique_ptr<ILoadingScreen> CreateLoadingScreen() override { return nullptr; }
    void SwitchToMenuGame() override { Log("flow.MenuGame"); }
    void SwitchToRaceGame() override { Log("flow.RaceGame"); }
    void ProcessRaceResults() override {}
    void StoreRaceResults(const CNetRaceResults*) override { Log("flow.StoreResults"); }
    int GetGameType() override { return gameType; }
    int GetSeriesKind() override { return seriesKind; }
    bool GetGhostOption() override { return ghost; }
    void FailInput() override {}
    std::unique_ptr<IKartPreview> CreateKartPreview() override {
        struct Preview : IKartPreview {
            void AttachReflections() override {}
            void DetachLights() override { Log("preview.DetachLights"); }
        };
        return std::make_unique<Preview>();
    }
    int gameType = 1;
    int seriesKind = 2;
    bool ghost = false;
};

class Loading : public ILoadingScreen {
public:
    void SetProgressStep(float) override {}
    void SetProgressTarget(float t) override { Log("loading.Target " + S(int(t * 10 + 0.5f))); }
    void Stop() override { Log("loading.Stop"); }
};

CDriver* Make(int i) {
    switch (i) {
    case CDriverSet::RENDER: return new Render;
    case CDriverSet::MENU: return new Driver("menu");
    case CDriverSet::INPUT: return new Input;
    case CDriverSet::AI: return new AI;
    case CDriverSet::SOUND: return new Sound;
    case CDriverSet::PILOT: return new Pilots;
    case CDriverSet::PHYSICS: return new Physics;
    default: return new Network;
    }
}

using L = std::vector<std::string>;

class RaceModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadRaceStrings();
        g_log.clear();
        // Every case of a table starts from fresh doubles.
        services.game = RaceGame();
        services.dialogs = Dialogs();
        flowServices = FlowServices();
        laps = Laps();
        session.ClearCalls();
        SetSessionLink(&session);
        drivers = std::make_unique<CDriverSet>(Make);
        ai()->table = &laps;
    }
    void TearDown() override {
        root.reset();
        drivers.reset();
        SetSessionLink(nullptr);
        TakeCurrentLoadingScreen();
    }

    // The game flow enters straight into the race mode, under a published loading screen.
    void EnterRace() {
        auto pkFlow = std::make_unique<CGameFlow>(&flowServices, nullptr);
        flow = pkFlow.get();
        auto pkRace = std::make_unique<CRaceMode>(flow, &services);
        race = pkRace.get();
        race->SetSleep([](int ms) { Log("sleep " + S(ms)); });
        flow->SetRaceMode(std::move(pkRace));
        SetCurrentLoadingScreen(std::make_unique<Loading>());
        root = std::make_unique<CGameRoot>(drivers.get(), CGameRoot::REQUEST_RACE, std::move(pkFlow));
        root->Start();
    }
    L Take() {
        L v = g_log;
        g_log.clear();
        return v;
    }
    // The lines from the first one equal to `from` up to and including `to`.
    static L Slice(const L& log, const std::string& from, const std::string& to) {
        auto a = std::find(log.begin(), log.end(), from);
        auto b = std::find(a, log.end(), to);
        return b == log.end() ? L{} : L(a, b + 1);
    }
    // The menu mode entered (it makes the menu game first).
    static bool WentToMenus(const L& log) { return Has(log, "flow.MenuGame"); }
    // The frames after the entry: the camera's intro flight ends in the second one.
    void RunIn() {
        root->Tick(0.05f);
        root->Tick(0.05f);
    }
    static bool Has(const L& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    static int Count(const L& log, const std::string& prefix) {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    void Key(int code, int action = 0, int kind = InputEvent::KIND_KEYBOARD_2, int state = InputEvent::PRESSED) {
        InputEvent e;
        e.code = static_cast<std::uint8_t>(code);
        e.action = static_cast<std::uint8_t>(action);
        e.deviceKind = kind;
        e.state = state;
        race->OnInputEvent(&e);
    }
    AI* ai() { return static_cast<AI*>(drivers->Get(CDriverSet::AI)); }
    Network* network() { return static_cast<Network*>(drivers->Get(CDriverSet::NETWORK)); }
    CRenderDriver* render() { return drivers->GetRenderDriver(); }

    Services services;
    FlowServices flowServices;
    Laps laps;
    CRecordingSessionLink session;
    std::unique_ptr<CDriverSet> drivers;
    CGameFlow* flow = nullptr;
    CRaceMode* race = nullptr;
    std::unique_ptr<CGameRoot> root;
};

TEST_F(RaceModeTest, EntryLoadsTheRaceInItsOrderUnderTheLoadingScreen) {
    EnterRace();
    EXPECT_EQ((L{"sound.StopMusic", "flow.RaceGame", "race.PrepareRace", "preview.DetachLights", "scene.Prepare",
                 "sound.LoadRaceSounds", "loading.Target 6",
                 // Render, physics, pilots.
                 "scene.LoadRace 0", "hud.Load", "loading.Target 8", "physics.Start", "pilot.Start",
                 "scene.LoadStep", "loading.Target 9", "scene.Group 1", "physics.Load", "pilot.Load",
                 "replay.Start", "race.InstallRaceKeyMaps", "loading.Target 10",
                 // The player's input, the karts' states, the grid by the start order.
                 "input.Flush", "input.AddListener CDriverLinker::CKartHandle #0 4", "race.SetupForceFeedback",
                 "race.ConnectKartStates", "game.Grid 0 1", "control0.Notify 10 0", "control0.SetState 0",
                 "game.Grid 1 2", "control1.Notify 20 0", "control1.SetState 0", "game.Grid 2 0",
                 "control2.Notify 0 0", "control2.SetState 0",
                 // The AI and the listeners in their order.
                 "ai.Start", "ai.Load", "input.AddListener CAIDriver 4", "input.SetTextSink",
                 "input.AddListener CRaceMode 4", "loading.Target 10",
                 // The flow takes the loaded race: the loading screen goes, the camera flies in.
                 "loading.Stop", "input.AddListener CamIntroFlightTask 4", "scene.Group 3", "physics.EnableKarts 0",
                 "input.Flush", "input.Resume", "sound.PlayRaceMusic"}),
              Slice(Take(), "sound.StopMusic", "sound.PlayRaceMusic"));
    EXPECT_EQ(nullptr, GetCurrentLoadingScreen());
    ASSERT_NE(nullptr, race->GetLinker());
    EXPECT_EQ(&services.game, static_cast<IRaceGameLink*>(GetRaceRoster()));
    EXPECT_EQ(&laps, GetLapTable());
    EXPECT_EQ(3, GetRacingKartCount());
    EXPECT_TRUE(race->IsLoaded());
    EXPECT_TRUE(race->IsIdleCheckOn());
    EXPECT_EQ(KEY_Q, GetHotKeyScanCode("&Quit"));
}

TEST_F(RaceModeTest, ARaceThatCannotLoadGoesBackToTheMenus) {
    g_pkScene->loads = false;
    EnterRace();
    EXPECT_FALSE(race->IsLoaded());
    EXPECT_EQ(CGameRoot::REQUEST_MENU, root->GetModeRequest());
    root->Tick(0.05f);
    L log = Take();
    EXPECT_TRUE(WentToMenus(log));
    // Nothing of the race ran: its drivers were stopped again.
    EXPECT_FALSE(Has(log, "physics.Update 50"));
    EXPECT_TRUE(Has(log, "physics.Stop"));
}

TEST_F(RaceModeTest, KartsTheStartOrderMissesTakeTheFreePlaces) {
    services.game.count = 4;
    services.game.order = {6, 6, 255, 4, 0, 0, 0, 0};
    EnterRace();
    // Kart 7 (slot 0) and kart 5 (slot 2) are not named, and kart 6 is named twice: it
    // takes its first place, the other two the free places in slot order.
    EXPECT_EQ(1, race->GetGridPosition(0));
    EXPECT_EQ(0, race->GetGridPosition(1));
    EXPECT_EQ(2, race->GetGridPosition(2));
    EXPECT_EQ(3, race->GetGridPosition(3));
}

TEST_F(RaceModeTest, RemoteKartsOfANetworkedRaceGetTheirGridPoseAsFirstControls) {
    network()->role = INetworkLink::ROLE_HOST;
    EnterRace();
    L log = Take();
    EXPECT_EQ((L{"game.Grid 0 1", "control0.Notify 10 0", "control0.SetState 0", "game.Grid 1 2", "control1.Notify 20 0",
                 "control1.SetState 1", "control1.SetControls"}),
              Slice(log, "game.Grid 0 1", "control1.SetControls"));
    EXPECT_FALSE(race->IsIdleCheckOn());
}

TEST_F(RaceModeTest, FramesRunTheDriversInOrderRunningPausedAndInTheReplayView) {
    EnterRace();
    Take();
    // The first frame advances by 0.05 s whatever was measured, and draws nothing yet.
    root->Tick(0.3f);
    EXPECT_EQ((L{"ai.UpdateRace 50", "game.AdvanceClock 50", "network.Receive 50", "physics.Update 50",
                 "ai.Update 50", "network.Send 50", "pilot.Update 50", "dialogs.Tick 50",
                 "replay.Tick -100 0.050000", "sound.Update 50", "sound.StartAmbientSounds"}),
              Take());
    root->Tick(0.02f);
    EXPECT_EQ((L{"ai.UpdateRace 20", "game.AdvanceClock 20", "network.Receive 20", "physics.Update 20",
                 "ai.Update 20", "network.Send 20", "pilot.Update 20", "dialogs.Tick 20",
                 "replay.Tick -100 0.020000", "scene.ApplyKartFrames",
                 // The camera's intro flight is over: the countdown starts at -5 s.
                 "input.RemoveListener CamIntroFlightTask", "scene.Group 1", "scene.Group 1", "hud.CountDown 1",
                 "hud.ClosePopup", "hud.Update 0.020000", "scene.Frame 0.020000", "sound.Update 20"}),
              Take());

    // Paused: the clock, AI, pilots and sound stand still; the scene still renders.
    race->OpenPauseDialog();
    EXPECT_EQ((L{"physics.Paused 1", "sound.PauseAll", "scene.Paused 1", "pilot.Paused 1", "race.StopForceFeedback",
                 "replay.Paused 1", "hud.StopFlash", "hud.Dialog Race paused 2"}),
              Take());
    root->Tick(0.02f);
    EXPECT_EQ((L{"network.Receive 20", "physics.Update 20", "network.Send 20", "dialogs.Tick 20",
                 "replay.Tick -5 0.020000", "scene.ApplyKartFrames", "hud.Update 0", "scene.Frame 0.020000"}),
              Take());
    Key(KEY_C);
    EXPECT_EQ((L{"physics.Paused 0", "sound.ResumeAll", "scene.Paused 0", "pilot.Paused 0", "replay.Paused 0",
                 "hud.ClosePopup"}),
              Take());

    // After the race the screen fades out for a second into the replay view.
    laps.state = ILapTable::RACE_OVER;
    services.recorder->recorded = true;
    race->BeginEndFade();
    EXPECT_EQ((L{"dialogs.ReplayBarEnabled 0"}), Take());
    root->Tick(0.5f);
    EXPECT_TRUE(Has(Take(), "scene.Gamma -32768"));
    root->Tick(0.5f);
    L view = Take();
    EXPECT_TRUE(race->IsReplayView());
    EXPECT_EQ((L{"scene.Gamma -65536", "dialogs.Delete",
                 // The render driver's replay view, following slot 0.
                 "hud.ReplayView", "scene.AutomaticCameras 1", "scene.ResetKarts", "scene.Group 2",
                 "scene.Viewed 0", "hud.Watched 0", "scene.Target 0", "hud.RefreshLapTime",
                 // Engine sounds rebuilt; every kart left its physics, is shown with its shadow.
                 "sound.StopKartSounds", "sound.AttachKartSounds 0", "sound.AttachKartSounds 1",
                 "sound.AttachKartSounds 2", "control0.SetState 6", "scene.Shadow 0 1", "hud.Marker 0 1",
                 "scene.Flag 0 0", "control1.SetState 6", "scene.Shadow 1 1", "hud.Marker 1 1", "scene.Flag 1 0",
                 "control2.SetState 6", "scene.Shadow 2 1", "hud.Marker 2 1", "scene.Flag 2 0",
                 // The replay plays from the start on replayed karts under trackside cameras.
                 "replay.GhostMode 0", "replay.GoToStart", "replay.Play", "scene.Wheel 0 3 0 0 0",
                 "scene.Wheel 1 3 0 0 0", "scene.Wheel 2 3 0 0 0", "scene.AllFlags 1", "hud.RemoveFirst",
                 "hud.RemoveFirst", "scene.Group 2", "input.RemoveListener CDriverLinker::CKartHandle #0",
                 "dialogs.ReplayBar"}),
              Slice(view, "scene.Gamma -65536", "dialogs.ReplayBar"));
    // In the replay view physics, AI and pilots stop; the fade-in ends with the bar enabled.
    root->Tick(1.0f);
    L replay = Take();
    EXPECT_EQ((L{"game.AdvanceClock 1000", "network.Receive 1000", "network.Send 1000", "dialogs.Tick 1000"}),
              L(replay.begin(), replay.begin() + 4));
    EXPECT_FALSE(Has(replay, "physics.Update 1000"));
    EXPECT_FALSE(Has(replay, "pilot.Update 1000"));
    EXPECT_TRUE(Has(replay, "dialogs.ReplayBarEnabled 1"));
    EXPECT_EQ("scene.Gamma 0", replay.back());

    // The replay bar's commands; Escape goes back to the menus.
    services.dialogs.commands->OnReplayCommand(IReplayCommands::PAUSE);
    services.dialogs.commands->OnReplayCommand(IReplayCommands::FAST_FORWARD);
    EXPECT_EQ((L{"replay.Paused 1", "pilot.Paused 1", "replay.FastForward"}), Take());
    Key(1, CRaceMode::ACTION_ESCAPE);
    EXPECT_EQ(CGameRoot::REQUEST_MENU, root->GetModeRequest());
}

TEST_F(RaceModeTest, OnlyARaceSeriesIsRecordedFromItsStart) {
    const struct {
        int series;
        bool records;
    } cases[] = {{CRaceMode::SERIES_PRACTICE, false}, {CRaceMode::SERIES_QUALIFYING, false}, {CRaceMode::SERIES_RACE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.series);
        TearDown();
        SetUp();
        flowServices.seriesKind = c.series;
        EnterRace();
        RunIn();
        Take();
        race->OnRaceStarted();
        const L started = Take();
        EXPECT_EQ(Has(started, "replay.StartRecording"), c.records);
        EXPECT_EQ(Has(started, "replay.AllKartsActive"), c.records);
        // Without a recording the ended race has no replay view.
        EXPECT_EQ(services.recorder->IsRecorded(), c.records);
    }
}

TEST_F(RaceModeTest, AnEndedRaceWithoutARecordingGoesBackToTheMenus) {
    EnterRace();
    RunIn();
    laps.state = ILapTable::RACE_OVER;
    race->BeginEndFade();
    root->Tick(1.1f);
    EXPECT_FALSE(race->IsReplayView());
    EXPECT_TRUE(WentToMenus(Take()));
    // Nothing fades before the race is over.
    laps.state = ILapTable::RACE_RUNNING;
    race->BeginEndFade();
    EXPECT_FALSE(race->IsFadingOut());
}

TEST_F(RaceModeTest, ADialogOpenedDuringTheEndFadeClosesAndResumesInTheReplayView) {
    EnterRace();
    RunIn();
    laps.state = ILapTable::RACE_OVER;
    services.recorder->recorded = true;
    race->BeginEndFade();
    root->Tick(0.5f);
    Key(1, CRaceMode::ACTION_ESCAPE);
    ASSERT_EQ(CRaceMode::DIALOG_RACE_OVER, race->GetDialogKind());
    ASSERT_FALSE(race->IsRaceActive());
    Take();
    root->Tick(0.6f);
    const L log = Take();
    ASSERT_TRUE(race->IsReplayView());
    // The dialog is gone and the race resumed before the replay view was set up.
    EXPECT_EQ(CRaceMode::DIALOG_NONE, race->GetDialogKind());
    EXPECT_TRUE(race->IsRaceActive());
    EXPECT_EQ((L{"physics.Paused 0", "sound.ResumeAll", "scene.Paused 0", "pilot.Paused 0", "replay.Paused 0",
                 "hud.ClosePopup", "dialogs.Delete"}),
              Slice(log, "physics.Paused 0", "dialogs.Delete"));
    // Escape now leaves the replay view for the menus instead of opening a dialog.
    Key(1, CRaceMode::ACTION_ESCAPE);
    EXPECT_EQ(CGameRoot::REQUEST_MENU, root->GetModeRequest());
}

struct DialogCase {
    int role;
    int series;
    bool over;
    int laps;
    const char* title;
    int kind;
};

TEST_F(RaceModeTest, ThePauseDialogFollowsTheRaceState) {
    const DialogCase cases[] = {
        {0, 0, false, 0, "Practice paused", 2},     {0, 1, false, 0, "Qualifying paused", 3},
        {0, 1, false, 1, "Qualifying paused, lap done", 4}, {0, 2, false, 0, "Race paused", 5},
        {2, 2, false, 0, "Client paused", 6},       {1, 2, false, 0, "Host paused", 7},
        {0, 2, true, 0, "Race over", 1},            {2, 2, true, 0, "Race over", 8},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        network()->role = c.role;
        flowServices.seriesKind = c.series;
        services.game.laps[0] = c.laps;
        EnterRace();
        laps.state = c.over ? ILapTable::RACE_OVER : ILapTable::RACE_RUNNING;
        Take();
        race->OpenPauseDialog();
        L log = Take();
        EXPECT_EQ(c.kind, race->GetDialogKind());
        EXPECT_TRUE(Has(log, std::string("hud.Dialog ") + c.title + " 2"));
        // A networked race goes on while its dialog is open.
        EXPECT_EQ(c.role == 0, Has(log, "physics.Paused 1"));
        EXPECT_EQ(KEY_Q, race->GetHotKey(0));
        EXPECT_EQ(KEY_C, race->GetHotKey(1));
    }
}

struct AnswerCase {
    int kind;
    int role;
    int key;
    const char* effect;  // "menus", "close", "quit", "leave"
};

TEST_F(RaceModeTest, EachDialogAnswersItsButtonsAndHotKeys) {
    const AnswerCase cases[] = {
        {1, 0, KEY_Q, "menus"}, {1, 0, KEY_C, "close"}, {8, 2, KEY_Q, "menus"}, {8, 2, KEY_C, "close"},
        {2, 0, KEY_Q, "quit"},  {3, 0, KEY_C, "close"}, {4, 0, KEY_Q, "quit"},  {5, 0, KEY_Q, "quit"},
        {5, 0, KEY_C, "close"}, {7, 1, KEY_Q, "quit"},  {6, 2, KEY_Q, "leave"}, {6, 2, KEY_C, "close"},
        {9, 1, KEY_W, "close"}, {9, 1, KEY_L, "quit"},  {10, 2, KEY_W, "close"}, {10, 2, KEY_L, "leave"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE("dialog " + S(c.kind) + " key " + S(c.key));
        TearDown();
        SetUp();
        network()->role = c.role;
        EnterRace();
        // A networked race tells the session it loaded; what counts here is what the answer does.
        session.ClearCalls();
        laps.state = ILapTable::RACE_RUNNING;
        race->ShowDialog(c.kind);
        Take();
        // Another key, or the right key of the other keyboard map, answers nothing.
        Key(c.key == KEY_Q ? KEY_W : KEY_Q, 0, InputEvent::KIND_KEYBOARD_2, InputEvent::RELEASED);
        Key(c.key, 0, InputEvent::KIND_KEYBOARD_1);
        EXPECT_EQ(c.kind, race->GetDialogKind());
        Key(c.key);
        L log = Take();
        const std::string effect = c.effect;
        EXPECT_EQ(effect == "close", race->GetDialogKind() == 0);
        EXPECT_EQ(effect == "quit", Has(log, "ai.CompleteRaceResults"));
        EXPECT_EQ(effect == "quit", Has(log, "game.EndStatus 7 1"));
        EXPECT_EQ(effect == "leave", session.GetCalls() == L{"Leave"});
        // Quitting ends the race with results; leaving a network game abandons it.
        EXPECT_EQ(effect == "leave", services.game.endState == IRaceGameLink::END_ABANDONED);
        EXPECT_EQ(effect == "menus" || effect == "leave" || (effect == "quit" && c.role != 1),
                  root->GetModeRequest() == CGameRoot::REQUEST_MENU);
    }
}

TEST_F(RaceModeTest, TheBackAnswerClosesTheDialogAndResumes) {
    EnterRace();
    race->OpenPauseDialog();
    Take();
    race->OnDialogAnswer(-1);
    EXPECT_EQ(0, race->GetDialogKind());
    EXPECT_TRUE(race->IsRaceActive());
    EXPECT_TRUE(Has(Take(), "physics.Paused 0"));
}

TEST_F(RaceModeTest, QuittingFromThePauseGivesResultsAndGoesToTheMenus) {
    EnterRace();
    root->Tick(0.05f);
    race->OpenPauseDialog();
    Take();
    race->OnDialogAnswer(0);
    L log = Take();
    // The player is out; the AI completes the results, which the flow stores before the menus.
    EXPECT_LT(std::find(log.begin(), log.end(), "game.EndStatus 7 1"),
              std::find(log.begin(), log.end(), "ai.CompleteRaceResults"));
    EXPECT_TRUE(Has(log, "flow.StoreResults"));
    EXPECT_EQ(IRaceGameLink::END_RESULTS, services.game.endState);
    EXPECT_EQ(CGameRoot::REQUEST_MENU, root->GetModeRequest());
    EXPECT_FALSE(race->IsFadingOut());
}

TEST_F(RaceModeTest, SixtyIdleSecondsPauseOnlyASingleRace) {
    struct Case {
        int role;
        int gameType;
        bool pauses;
    } cases[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {0, 6, false}, {0, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("role " + S(c.role) + " type " + S(c.gameType));
        TearDown();
        SetUp();
        network()->role = c.role;
        flowServices.gameType = c.gameType;
        EnterRace();
        RunIn();
        root->Tick(59.0f);
        const int waiting = race->GetDialogKind();
        root->Tick(2.0f);
        // A networked race keeps only its waiting dialog (9 or 10) and runs on.
        EXPECT_EQ(c.pauses ? CRaceMode::DIALOG_PAUSE_RACE : waiting, race->GetDialogKind());
        EXPECT_EQ(!c.pauses, race->IsRaceActive());
        EXPECT_FALSE(WentToMenus(Take()));
    }
}

TEST_F(RaceModeTest, ThePlayersEndedRaceIsNoReasonToPause) {
    EnterRace();
    RunIn();
    services.game.status[7] = 3;
    root->Tick(61.0f);
    EXPECT_EQ(0, race->GetDialogKind());
    EXPECT_TRUE(race->IsRaceActive());
}

TEST_F(RaceModeTest, KartZerosInputIsThePlayersActivityExceptWherePilotsDriveIt) {
    for (int type : {1, 6, 7}) {
        SCOPED_TRACE("type " + S(type));
        TearDown();
        SetUp();
        flowServices.gameType = type;
        EnterRace();
        root->Tick(50.0f);
        InputEvent e;
        e.state = InputEvent::MOVED;
        race->GetLinker()->GetKartHandle(0)->OnInputEvent(&e);
        EXPECT_EQ(type == 1 ? 0.0f : 50.0f, flow->GetFlowClock());
    }
}

TEST_F(RaceModeTest, TheAttractRaceReturnsAfterTwoMinutesOrAtAKey) {
    flowServices.gameType = CRaceMode::GAME_MAIN_MENU;
    EnterRace();
    L log = Take();
    // No driving input for kart 0 and no HUD.
    EXPECT_FALSE(Has(log, "input.AddListener CDriverLinker::CKartHandle #0 4"));
    EXPECT_TRUE(Has(log, "hud.Visible 0"));
    root->Tick(119.0f);
    EXPECT_FALSE(WentToMenus(Take()));
    root->Tick(2.0f);
    EXPECT_EQ(IRaceGameLink::END_ABANDONED, services.game.endState);
    EXPECT_TRUE(WentToMenus(Take()));

    TearDown();
    SetUp();
    flowServices.gameType = CRaceMode::GAME_MAIN_MENU;
    EnterRace();
    root->Tick(0.05f);
    Key(KEY_C, 0, InputEvent::KIND_KEYBOARD_1, InputEvent::RELEASED);
    EXPECT_EQ(CGameRoot::REQUEST_NONE, root->GetModeRequest());
    Key(KEY_C, 0, InputEvent::KIND_KEYBOARD_1);
    EXPECT_EQ(CGameRoot::REQUEST_MENU, root->GetModeRequest());
    EXPECT_EQ(IRaceGameLink::END_ABANDONED, services.game.endState);
}

TEST_F(RaceModeTest, ANetworkedRaceWaitsWithItsDialogUntilTheStart) {
    network()->role = INetworkLink::ROLE_CLIENT;
    EnterRace();
    flow->OnLocalReady();
    EXPECT_EQ(CRaceMode::DIALOG_WAIT_HOST, race->GetDialogKind());
    EXPECT_EQ(KEY_W, race->GetHotKey(0));
    EXPECT_EQ(KEY_L, race->GetHotKey(1));
    // The start closes it.
    flow->OnStartSignal();
    EXPECT_EQ(0, race->GetDialogKind());
}

TEST_F(RaceModeTest, LeaveFadesOutAndStopsTheRaceInOrder) {
    EnterRace();
    RunIn();
    Take();
    root->RequestMenu();
    root->Tick(0.02f);
    L log = Take();
    EXPECT_EQ(66, Count(log, "scene.Gamma -") + 1);
    EXPECT_EQ(66, Count(log, "sleep 5"));
    EXPECT_EQ("scene.Gamma 0", log[0]);
    EXPECT_EQ("scene.Gamma -65000", log[130]);
    EXPECT_EQ((L{"scene.Blank", "scene.Gamma 0", "replay.Reset", "input.Suspend", "input.RemoveListener CRaceMode",
                 "sound.StopRaceSounds", "pilot.Stop", "hud.ClosePopup", "hud.Hide", "scene.Unload",
                 "input.RemoveListener CDriverLinker::CKartHandle #0", "physics.Stop", "input.RemoveListener CAIDriver",
                 "input.ClearTextSink", "ai.Stop", "race.ReleaseForceFeedback"}),
              Slice(log, "scene.Blank", "race.ReleaseForceFeedback"));
    EXPECT_EQ(nullptr, race->GetLinker());
    EXPECT_EQ(nullptr, GetRaceRoster());
    EXPECT_EQ(nullptr, GetLapTable());
}

}  // namespace

// The replay link: what the recorder calls back reaches the race game, the render driver,
// the drivers' contact listeners and the race mode.
TEST_F(RaceModeTest, TheReplayLinkTakesTheRecordersCallsIntoTheRace) {
    EnterRace();
    RunIn();
    ReplayTarget* link = services.recorder->target;
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link, race->GetRaceReplayLink().GetTarget());
    Take();
    // Poses go into the kart state record of the kart number's slot.
    CReplayFrame frame;
    frame.m_kPosition.x = 42.0f;
    link->ApplyKartFrame(6, frame);
    link->ApplyKartFrame(2, frame);  // not in the race
    EXPECT_EQ(services.game.frames[1].m_kPosition.x, 42.0f);
    EXPECT_EQ(services.game.frames[0].m_kPosition.x, 10.0f);
    link->SetRaceClock(12.5f);
    EXPECT_EQ(services.game.clock, 12.5f);
    // Shown karts are the racing ones with their map markers; shadows and wheel effects.
    link->SetKartShown(2, false);
    EXPECT_FALSE(link->IsKartShown(2));
    EXPECT_TRUE(link->IsKartShown(1));
    link->SetKartShadow(2, false);
    link->SetKartWheelEffect(1, 0.5f);
    EXPECT_EQ((L{"hud.Marker 2 0", "scene.Wheel 2 3 0 0 0", "scene.Flag 2 1", "scene.Shadow 2 0",
                 "scene.Wheel 1 0 1 0 0.500000"}),
              Take());
    // Playing shows replayed karts, recording live ones; a paused replay holds the race.
    link->OnReplayState(IReplayLink::STATE_RECORDING);  // the race's own flags stay
    EXPECT_TRUE(Take().empty());
    link->OnReplayState(IReplayLink::STATE_PLAYING);
    EXPECT_TRUE(Has(Take(), "scene.AllFlags 1"));
    link->OnReplayState(IReplayLink::STATE_PAUSED);
    EXPECT_FALSE(race->IsRaceActive());
    EXPECT_TRUE(Take().empty());
    link->OnReplayState(IReplayLink::STATE_RECORDING);
    EXPECT_TRUE(race->IsRaceActive());
    EXPECT_EQ((L{"scene.AllFlags 0"}), Take());
    // Replayed contacts reach the pilots, the render driver and the sounds.
    link->ReplayCollision(1, KartCollisionRecord());
    link->ReplayBumperContact(2, KartWheelContactRecord());
    KartWheelContactRecord skid;
    skid.iSlipping = 1;
    link->ReplayWheelContact(0, skid);
    EXPECT_EQ((L{"pilot.Collision 1", "sound.Collision 1", "pilot.Bumper 2", "sound.Bumper 2", "pilot.Skid 0",
                 "scene.Wheel 0 1 1 0 0", "scene.Wheel 0 2 0 0 0", "sound.Skid 0"}),
              Take());
}

TEST_F(RaceModeTest, ATimeTrialsGhostRecordingMakesNoContactSounds) {
    flowServices.gameType = 0;
    flowServices.ghost = true;
    EnterRace();
    RunIn();
    ASSERT_TRUE(race->IsGhostAllowed());
    EXPECT_TRUE(Has(Take(), "replay.GhostMode 1"));
    ReplayTarget* link = race->GetRaceReplayLink().GetTarget();
    link->ReplayCollision(0, KartCollisionRecord());
    link->ReplayWheelContact(0, KartWheelContactRecord());
    link->ReplayBumperContact(0, KartWheelContactRecord());
    EXPECT_TRUE(Take().empty());
}
