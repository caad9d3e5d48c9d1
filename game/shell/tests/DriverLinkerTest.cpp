// The driver set's orders and every route of the race event router, recorded as call
// sequences across doubles of the drivers and of the race's services. Slots are
// converted to kart numbers only where the lap table and the flow's race ends take them.
#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/tests/ReplayDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

void Log(const std::string& s) { g_log.push_back(s); }
std::string S(int a) { return std::to_string(a); }

// A driver that records everything the linker hands its listener parts.
class RecordingDriver : public CDriver {
public:
    explicit RecordingDriver(const char* name) : CDriver(name) { Log(std::string("new ") + name); }
    ~RecordingDriver() override { Log(std::string("delete ") + m_pcName); }
    bool Init() override { Log(std::string(m_pcName) + ".Init"); return true; }
    void SetLinker(CDriverLinker* l) override { linker = l; Log(std::string(m_pcName) + ".SetLinker"); }
    void OnKartCollision(int k, const KartCollisionRecord&) override { Log(std::string(m_pcName) + ".Collision " + S(k)); }
    void OnKartSkid(int k, const KartWheelContactRecord&) override { Log(std::string(m_pcName) + ".Skid " + S(k)); }
    void OnKartBumper(int k, const KartWheelContactRecord&) override { Log(std::string(m_pcName) + ".Bumper " + S(k)); }
    void OnRaceResults(const CNetRaceResults*) override { Log(std::string(m_pcName) + ".Results"); }
    void OnKartStatus(int k, int c) override { Log(std::string(m_pcName) + ".Status " + S(k) + " " + S(c)); }
    void OnKartLap(int k, int lap, float, bool) override { Log(std::string(m_pcName) + ".Lap " + S(k) + " " + S(lap)); }
    void OnNotice(bool on) override { Log(std::string(m_pcName) + ".Notice " + S(on)); }
    CDriverLinker* linker = nullptr;
};

class RecordingRender : public CRenderDriver {
public:
    RecordingRender() : CRenderDriver(nullptr, nullptr) { Log("new render"); }
    ~RecordingRender() override { Log("delete render"); }
    bool Init() override { Log("render.Init"); return true; }
    void SetLinker(CDriverLinker*) override { Log("render.SetLinker"); }
    void OnKartCollision(int k, const KartCollisionRecord&) override { Log("render.Collision " + S(k)); }
    void OnKartSkid(int k, const KartWheelContactRecord&) override { Log("render.Skid " + S(k)); }
    void OnKartBumper(int k, const KartWheelContactRecord&) override { Log("render.Bumper " + S(k)); }
    void OnRaceResults(const CNetRaceResults*) override { Log("render.Results"); }
    void OnKartStatus(int k, int c) override { Log("render.Status " + S(k) + " " + S(c)); }
    void OnKartLap(int k, int lap, float, bool) override { Log("render.Lap " + S(k) + " " + S(lap)); }
    void OnNotice(bool on) override { Log("render.Notice " + S(on)); }
    void SetKartWheelEffect(int k, float v) override { Log("render.WheelEffect " + S(k) + " " + S(int(v))); }
};

class RecordingControl : public IKartControl {
public:
    explicit RecordingControl(int slot) : slot(slot) {}
    void SetControls(const CReplayFrame&) override { Log("control" + S(slot) + ".SetControls"); }
    void Notify(const CReplayFrame&, bool hold) override { Log("control" + S(slot) + ".Notify " + S(hold)); }
    void SetState(int s) override { Log("control" + S(slot) + ".SetState " + S(s)); }
    void OnInputEvent(const InputEvent* e) override { Log("control" + S(slot) + ".Input " + S(e->action)); }
    int slot;
};

class RecordingPhysics : public RecordingDriver, public IPhysicsLink {
public:
    RecordingPhysics() : RecordingDriver("physics") {
        for (int i = 0; i < 8; ++i) controls.emplace_back(i);
    }
    IKartControl* GetKartControl(int slot) override { return slot < 8 ? &controls[size_t(slot)] : nullptr; }
    void ApplyAspiration(int k, float d, bool a) override { Log("physics.Aspiration " + S(k) + " " + S(int(d)) + " " + S(a)); }
    void EnableKarts(bool) override {}
    void SetPaused(bool) override {}
    std::vector<RecordingControl> controls;
};

class RecordingPilot : public RecordingDriver, public IPilotLink, public IPilotActionListener {
public:
    RecordingPilot() : RecordingDriver("pilot") {}
    IPilotActionListener* GetPilotActionListener() override { return this; }
    void SetAspiration(int k, bool a) override { Log("pilot.SetAspiration " + S(k) + " " + S(a)); }
    void OnCarburettorBlock(int k, bool p) override { Log("pilot.Carburettor " + S(k) + " " + S(p)); }
    void OnPilotAction(int k) override { Log("pilot.Action " + S(k)); }
    void SetPaused(bool) override {}
    void SetGhostKart(CKartVisual*) override {}
    int GetCurrentAnimation(int) const override { return -1; }
    float GetAnimationTime(int) const override { return 0.0f; }
    void PlayAnimation(int, int) override {}
    void SetAnimationTime(int, float) override {}
    void SetPedalAnimation(int, float) override {}
    void LiftTimeLimit(int) override {}
};

class RecordingNetwork : public RecordingDriver, public INetworkLink {
public:
    RecordingNetwork() : RecordingDriver("network") {}
    int GetRole() const override { return role; }
    void OnRaceResults(const CNetRaceResults*) override { Log("network.Results"); }
    void EnterRaceOver(const CNetRaceResults*) override { Log("network.EnterRaceOver"); }
    void OnKartStatus(int k, int c) override { Log("network.Status " + S(k) + " " + S(c)); }
    void SendLocalRaceEnd() override { Log("network.SendLocalRaceEnd"); }
    void OnPilotEvent(int k, bool p) override { Log("network.PilotEvent " + S(k) + " " + S(p)); }
    void OnPilotSignal(int k) override { Log("network.PilotSignal " + S(k)); }
    void OnKartAspiration(int k, bool a) override { Log("network.Aspiration " + S(k) + " " + S(a)); }
    void Receive(float) override {}
    void Send(float) override {}
    int role = 0;
};

class FakeLapTable : public ILapTable {
public:
    int GetRaceState() const override { return state; }
    void SetRaceState(int s) override { state = s; Log("laps.State " + S(s)); }
    void RecordLapTime(int kart, float t, int lap) override { Log("laps.Record " + S(kart) + " " + S(int(t)) + " " + S(lap)); }
    bool GetSlipstream(int slot) const override { return slip[size_t(slot)]; }
    void SetSlipstream(int slot, bool a) override { slip[size_t(slot)] = a; }
    int state = RACE_RUNNING;
    std::array<bool, 8> slip{};
};

// Six contestants; slot i drives kart number 7 - i.
class FakeRoster : public IRaceRoster {
public:
    int GetContestantCount() const override { return 6; }
    int KartOfSlot(int slot) const override { return 7 - slot; }
    int SlotOfKart(int kart) const override { return kart >= 2 ? 7 - kart : -1; }
    void SetContestantLapCount(int slot, int lap) override { Log("roster.Lap " + S(slot) + " " + S(lap)); }
    int GetCircuitKartCategory() const override { return category; }
    int GetEndStatus(int) const override { return 0; }
    void SetEndStatus(int, int) override {}
    std::string GetContestantName(int) const override { return "pilot"; }
    int GetContestantRole(int) const override { return 0; }
    int category = 0;
};

class FakeReplay : public RecordingReplay {
public:
    FakeReplay() : RecordingReplay(&g_log) {}
    void OnKartCollision(int k, const KartCollisionRecord&) override { Log("replay.Collision " + S(k)); }
    void OnKartSkid(int k, const KartWheelContactRecord&) override { Log("replay.Skid " + S(k)); }
    void OnKartBumper(int k, const KartWheelContactRecord&) override { Log("replay.Bumper " + S(k)); }
    void SetKartValue(int k, float v) override { Log("replay.Value " + S(k) + " " + S(int(v))); }
    void MarkLapStart(int) override {}
};

class FakeFlow : public IRaceEvents {
public:
    void OnKartLeft(int) override {}
    void OnRaceResults(const CNetRaceResults*) override { Log("flow.Results"); }
    void OnRaceLoaded() override {}
    void OnLocalReady() override {}
    void OnStartSignal() override {}
    void OnDialogAnswer(int) override {}
    void RequestRace() override {}
    void OnCountdown(float) override {}
    void OnKartRaceEnd(int kart, int status) override { Log("flow.RaceEnd " + S(kart) + " " + S(status)); }
    bool IsDialogOpen() override { return false; }
    void OnKartLap(int k, int lap, float) override { Log("flow.Lap " + S(k) + " " + S(lap)); }
    void ClearFlags() override { Log("flow.ClearFlags"); }
    float GetFlowClock() override { return 0; }
    bool IsReplayAllowed() override { return false; }
    IKartPreview* GetKartPreview() override { return nullptr; }
};

CDriver* MakeDriver(int i) {
    switch (i) {
    case CDriverSet::RENDER: return new RecordingRender;
    case CDriverSet::MENU: return new RecordingDriver("menu");
    case CDriverSet::INPUT: return new RecordingDriver("input");
    case CDriverSet::AI: return new RecordingDriver("ai");
    case CDriverSet::SOUND: return new RecordingDriver("sound");
    case CDriverSet::PILOT: return new RecordingPilot;
    case CDriverSet::PHYSICS: return new RecordingPhysics;
    default: return new RecordingNetwork;
    }
}

class LinkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        set = std::make_unique<CDriverSet>([](int i) -> CDriver* {
            if (i == CDriverSet::NETWORK) return new RecordingNetwork;
            return MakeDriver(i);
        });
        network = static_cast<RecordingNetwork*>(set->Get(CDriverSet::NETWORK));
        SetLapTable(&laps);
        SetRaceRoster(&roster);
        SetReplayLink(&replay);
        SetRaceEvents(&flow);
        g_log.clear();
    }
    void TearDown() override {
        linker.reset();
        SetLapTable(nullptr);
        SetRaceRoster(nullptr);
        SetReplayLink(nullptr);
        SetRaceEvents(nullptr);
        set.reset();
    }
    // A linker for the role, with the log cleared after its construction.
    CDriverLinker& Link(int role) {
        network->role = role;
        linker = std::make_unique<CDriverLinker>(*set);
        g_log.clear();
        return *linker;
    }
    std::vector<std::string> Take() { auto v = g_log; g_log.clear(); return v; }

    std::unique_ptr<CDriverSet> set;
    RecordingNetwork* network = nullptr;
    std::unique_ptr<CDriverLinker> linker;
    FakeLapTable laps;
    FakeRoster roster;
    FakeReplay replay;
    FakeFlow flow;
};

using Log_ = std::vector<std::string>;

TEST(DriverSetTest, CreatesInitsAndDestroysInOrder) {
    g_log.clear();
    {
        CDriverSet set([](int i) -> CDriver* {
            if (i == CDriverSet::NETWORK) return new RecordingNetwork;
            return MakeDriver(i);
        });
        EXPECT_EQ(set.Get(CDriverSet::MENU), CDriverSet::GetMenuDriver());
        EXPECT_TRUE(set.InitAll());
        EXPECT_EQ(std::string("CRenderDriver"), set.GetRenderDriver()->GetName());
        EXPECT_EQ(6, set.GetRenderDriver()->m_iFilter);
        // The linker's copy does not own the drivers.
        CDriverSet copy = CDriverSet::Borrow(set);
        EXPECT_FALSE(copy.IsOwning());
    }
    EXPECT_EQ((Log_{"new render", "new menu", "new input", "new ai", "new sound", "new pilot", "new physics",
                    "new network", "render.Init", "menu.Init", "input.Init", "ai.Init", "sound.Init", "pilot.Init",
                    "physics.Init", "network.Init", "delete network", "delete physics", "delete pilot",
                    "delete sound", "delete ai", "delete input", "delete menu", "delete render"}),
              g_log);
    EXPECT_EQ(nullptr, CDriverSet::GetMenuDriver());
}

TEST_F(LinkerTest, ConstructionSetsEveryDriversLinkerInOrder) {
    network->role = 0;
    CDriverLinker kLinker(*set);
    EXPECT_EQ((Log_{"render.SetLinker", "menu.SetLinker", "input.SetLinker", "ai.SetLinker", "sound.SetLinker",
                    "pilot.SetLinker", "physics.SetLinker", "network.SetLinker"}),
              Take());
}

TEST_F(LinkerTest, ContactRoutes) {
    CDriverLinker& l = Link(0);
    l.OnKartCollision(2, KartCollisionRecord{});
    EXPECT_EQ((Log_{"render.Collision 2", "sound.Collision 2", "pilot.Collision 2", "ai.Collision 2",
                    "input.Collision 2", "replay.Collision 2"}),
              Take());
    l.OnKartSkid(1, KartWheelContactRecord{});
    EXPECT_EQ((Log_{"render.Skid 1", "ai.Skid 1", "sound.Skid 1", "input.Skid 1", "replay.Skid 1"}), Take());
    l.OnKartBumper(0, KartWheelContactRecord{});
    EXPECT_EQ((Log_{"render.Bumper 0", "sound.Bumper 0", "pilot.Bumper 0", "input.Bumper 0", "replay.Bumper 0"}),
              Take());
    // Slots outside 0-7 (from a bad network message, say) reach nobody.
    l.OnKartCollision(8, KartCollisionRecord{});
    l.OnKartSkid(-1, KartWheelContactRecord{});
    EXPECT_TRUE(Take().empty());
}

TEST_F(LinkerTest, ResultRoutesByRole) {
    struct Case { int role; bool fromNetwork; Log_ expected; };
    const Case cases[] = {
        {0, false, {"laps.State 2", "render.Results", "sound.Results", "pilot.Results", "flow.Results"}},
        // A host's own results go only to the network, which brings them back to everybody.
        {1, false, {"network.Results"}},
        {2, false, {"laps.State 2", "render.Results", "sound.Results", "pilot.Results", "network.Results", "flow.Results"}},
        {0, true, {"laps.State 2", "render.Results", "sound.Results", "pilot.Results", "flow.Results"}},
        {1, true, {"laps.State 2", "render.Results", "sound.Results", "pilot.Results", "network.EnterRaceOver", "flow.Results"}},
    };
    for (const Case& c : cases) {
        CDriverLinker& l = Link(c.role);
        if (c.fromNetwork) l.OnNetRaceResults(nullptr); else l.OnRaceResultsEvent(nullptr);
        EXPECT_EQ(c.expected, Take()) << "role " << c.role << " network " << c.fromNetwork;
    }
}

TEST_F(LinkerTest, KartStatusRoutes) {
    struct Case { int role; int slot; int code; Log_ expected; };
    const Case cases[] = {
        // Finished: the flow ends the race of the slot's kart number (slot 1 drives kart 6).
        {0, 1, 2, {"render.Status 1 2", "sound.Status 1 2", "pilot.Status 1 2", "flow.RaceEnd 6 3"}},
        {1, 1, 2, {"render.Status 1 2", "sound.Status 1 2", "pilot.Status 1 2", "flow.RaceEnd 6 3", "network.Status 1 2"}},
        // Disqualified offline ends the race with status 2; online it is only shown.
        {0, 3, 4, {"render.Status 3 4", "sound.Status 3 4", "pilot.Status 3 4", "flow.RaceEnd 4 2"}},
        {2, 3, 4, {"render.Status 3 4", "sound.Status 3 4", "pilot.Status 3 4"}},
        {2, 0, 4, {"render.Status 0 4", "sound.Status 0 4", "pilot.Status 0 4", "network.SendLocalRaceEnd"}},
        {1, 0, 3, {"render.Status 0 3", "sound.Status 0 3", "pilot.Status 0 3", "network.Status 0 3"}},
        {0, 0, 3, {"render.Status 0 3", "sound.Status 0 3", "pilot.Status 0 3"}},
        {0, 2, 5, {"render.Status 2 5", "sound.Status 2 5", "pilot.Status 2 5"}},
        // A slot beyond the race's contestants is shown but ends no race.
        {0, 7, 2, {"render.Status 7 2", "sound.Status 7 2", "pilot.Status 7 2"}},
        {0, 9, 2, {}},
    };
    for (const Case& c : cases) {
        Link(c.role).OnKartStatus(c.slot, c.code);
        EXPECT_EQ(c.expected, Take()) << "role " << c.role << " slot " << c.slot << " code " << c.code;
    }
    // Once the race is over, status events are ignored entirely.
    laps.state = ILapTable::RACE_OVER;
    Link(0).OnKartStatus(1, 2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LinkerTest, LapRoute) {
    CDriverLinker& l = Link(0);
    l.OnKartLap(2, 3, 41.0f, true);
    EXPECT_EQ((Log_{"roster.Lap 2 3", "laps.Record 5 41 2", "flow.Lap 2 3", "render.Lap 2 3", "sound.Lap 2 3"}), Take());
    l.OnKartLap(2, 4, 40.0f, false);
    EXPECT_EQ((Log_{"roster.Lap 2 4"}), Take());
    // Slots beyond the six contestants are dropped.
    l.OnKartLap(6, 1, 40.0f, true);
    l.OnKartLap(-1, 1, 40.0f, true);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LinkerTest, PilotNoticeWheelAndNetworkEndRoutes) {
    CDriverLinker& l = Link(2);
    l.OnCarburettorBlock(1, true);
    EXPECT_EQ((Log_{"network.PilotEvent 1 1", "pilot.Carburettor 1 1"}), Take());
    roster.category = 1;  // bigger karts have no carburettor to hold
    l.OnCarburettorBlock(1, true);
    EXPECT_TRUE(Take().empty());
    l.OnPilotAction(4);
    EXPECT_EQ((Log_{"network.PilotSignal 4", "pilot.Action 4"}), Take());
    l.OnNotice(true);
    EXPECT_EQ((Log_{"render.Notice 1"}), Take());
    l.OnKartWheelEffect(3, 2.0f);
    EXPECT_EQ((Log_{"render.WheelEffect 3 2", "replay.Value 3 2"}), Take());
    l.OnNetKartEnd(5);  // a kart number, passed on unchanged
    EXPECT_EQ((Log_{"flow.RaceEnd 5 2"}), Take());
    l.OnNetKartEnd(8);
    l.OnNetKartEnd(-3);
    EXPECT_TRUE(Take().empty());

    Link(0).OnPilotAction(4);
    EXPECT_EQ((Log_{"pilot.Action 4"}), Take());
}

TEST_F(LinkerTest, AspirationToldOnlyOnChange) {
    CDriverLinker& l = Link(1);
    l.SetKartAspiration(2, 5.0f, true);
    EXPECT_EQ((Log_{"network.Aspiration 2 1", "pilot.SetAspiration 2 1", "physics.Aspiration 2 5 1"}), Take());
    l.SetKartAspiration(2, 4.0f, true);
    EXPECT_EQ((Log_{"physics.Aspiration 2 4 1"}), Take());
    Link(0).SetKartAspiration(2, 9.0f, false);
    EXPECT_EQ((Log_{"pilot.SetAspiration 2 0", "physics.Aspiration 2 9 0"}), Take());
}

TEST_F(LinkerTest, KartHandles) {
    CDriverLinker& l = Link(0);
    l.CreateKartHandles(6);
    EXPECT_NE(nullptr, l.GetKartHandle(5));
    EXPECT_EQ(nullptr, l.GetKartHandle(6));
    EXPECT_EQ(nullptr, l.GetKartHandle(8));
    EXPECT_STREQ("CDriverLinker::CKartHandle #5", l.GetKartHandle(5)->GetName());
    // A count beyond the eight slots is clamped.
    l.CreateKartHandles(12);
    EXPECT_NE(nullptr, l.GetKartHandle(7));
    l.CreateKartHandles(2);
    EXPECT_EQ(nullptr, l.GetKartHandle(2));

    CDriverLinker::CKartHandle* h = l.GetKartHandle(1);
    alignas(8) char frame[256] = {};
    const CReplayFrame& f = *reinterpret_cast<const CReplayFrame*>(frame);
    Take();
    h->SetControls(f);
    h->Notify(f, true);
    h->SetState(3);
    h->SetControls(f);  // withdrawn: ignored
    h->SetState(6);     // left: the controller is forgotten
    h->Notify(f, false);
    h->SetState(0);
    EXPECT_EQ((Log_{"control1.SetControls", "control1.Notify 1", "control1.SetState 3", "control1.SetState 6"}), Take());
    EXPECT_EQ(nullptr, h->GetController());
}

TEST_F(LinkerTest, KartHandleInput) {
    CDriverLinker& l = Link(0);
    l.CreateKartHandles(2);
    InputEvent e;
    e.action = 185;
    e.state = InputEvent::PRESSED;
    l.GetKartHandle(0)->OnInputEvent(&e);
    EXPECT_EQ((Log_{"control0.Input 185", "flow.ClearFlags", "pilot.Action 0"}), Take());
    e.action = 187;
    e.state = InputEvent::RELEASED;
    l.GetKartHandle(1)->OnInputEvent(&e);
    // The carburettor goes to kart 0 whatever the handle.
    EXPECT_EQ((Log_{"control1.Input 187", "pilot.Carburettor 0 0"}), Take());
    l.GetKartHandle(1)->SetState(6);
    Take();
    l.GetKartHandle(1)->OnInputEvent(&e);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
