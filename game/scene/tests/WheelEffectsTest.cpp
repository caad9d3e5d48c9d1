// The karts' wheel effects on the sample particle files: which systems each kart and
// wheel gets and where, what emits as a kart skids over two surfaces, rain, the smoke
// rate, stopping and resetting, and files or values from outside that are out of range.
#include "game/scene/tests/ParticleTestSupport.h"

#include <array>

#include "game/scene/CWheelEffects.h"
#include "game/shell/GlobalScriptManager.h"

#ifdef KART_PARTICLE_DATA_DIR

namespace {

std::string DataFile(const char* pcName)
{
    return std::string(KART_PARTICLE_DATA_DIR) + "/" + pcName;
}

constexpr float WHEEL_RADIUS = 0.2f;

// Karts standing in a row on ground at height -0.5, each with its node "Kart #k" under
// the root, four wheel nodes and its shadow's ground points.
struct KartRow : IKartSet {
    NiNode* m_pkRoot = nullptr;
    int m_iCount = 2;
    int m_iClass = 0;
    int m_iMissingWheel = -1;  // wheel node (0-3) that kart 0 lacks
    std::array<NiRef<NiNode>, 10> m_aspKarts;
    std::array<std::array<NiRef<NiNode>, 4>, 10> m_aaspWheels;
    std::array<std::array<NiVec3, 4>, 10> m_aakGround;
    static NiVec3 Offset(int p)
    {
        // Wheels 1 and 4 on the left (+x), 1 and 2 at the front (+z).
        const float x = (p == 0 || p == 3) ? 0.5f : -0.5f;
        const float z = p < 2 ? 0.6f : -0.6f;
        return NiVec3(x, 0.1f, z);
    }
    void Build(NiNode* pkRoot)
    {
        m_pkRoot = pkRoot;
        for (int k = 0; k < 10; ++k) {
            m_aspKarts[k] = new NiNode;
            m_aspKarts[k]->AssignName(("Kart #" + std::to_string(k)).c_str());
            m_aspKarts[k]->m_localTranslate = NiVec3(3.0f * k, 0.0f, 0.0f);
            pkRoot->InsertChild(m_aspKarts[k]);
            for (int p = 0; p < 4; ++p) {
                m_aaspWheels[k][p] = new NiNode;
                m_aaspWheels[k][p]->m_localTranslate = m_aspKarts[k]->m_localTranslate + Offset(p);
                pkRoot->InsertChild(m_aaspWheels[k][p]);
                m_aakGround[k][p] = m_aspKarts[k]->m_localTranslate + Offset(p) + NiVec3(0.0f, -0.6f, 0.0f);
            }
        }
        pkRoot->UpdateSubtree(0.0f);
        for (auto& akWheels : m_aaspWheels)
            for (auto& spWheel : akWheels)
                spWheel->m_worldBound = NiBoundSphere(spWheel->m_worldTranslate, WHEEL_RADIUS);
    }
    int GetKartCount() const override { return m_iCount; }
    void SetKartCount(int iCount) override { m_iCount = iCount; }
    NiNode* GetKartNode(int i) const override { return i >= 0 && i < 10 ? m_aspKarts[i].Get() : nullptr; }
    int GetKartClass(int) const override { return m_iClass; }
    NiNode* GetWheelNode(int i, int p) const override
    {
        if (i < 0 || i >= 10 || p < 0 || p >= 4 || (i == 0 && p == m_iMissingWheel))
            return nullptr;
        return m_aaspWheels[i][p];
    }
    void GetWheelOffsets(int, NiVec3* pkFour) const override
    {
        for (int p = 0; p < 4; ++p)
            pkFour[p] = Offset(p);
    }
    const NiVec3* GetShadowPoints(int i) const override { return m_aakGround[i].data(); }
    void Update(float) override {}
};

struct Host : IWheelEffectsHost {
    NiNode* m_pkRoot = nullptr;
    IKartSet* m_pkKarts = nullptr;
    std::string m_kTrace = DataFile("tiretracks.psys");
    std::string m_kSmoke = DataFile("smoke.psys");
    std::string m_kSurface = DataFile("dirt.psys");
    int m_iWeather = 0;
    int m_iResolution = 0;
    NiNode* GetSceneRoot() const override { return m_pkRoot; }
    IKartSet* GetKartSet() const override { return m_pkKarts; }
    std::string GetTireTrackFile() const override { return m_kTrace; }
    std::string GetSmokeFile() const override { return m_kSmoke; }
    std::string GetEnvironmentFile() const override { return m_kSurface; }
    int GetWeather() const override { return m_iWeather; }
    int GetKartResolution() const override { return m_iResolution; }
};

}  // namespace

class WheelEffectsTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_kKarts.Build(m_spRoot);
        m_kHost.m_pkRoot = m_spRoot;
        m_kHost.m_pkKarts = &m_kKarts;
    }
    void TearDown() override
    {
        m_pkEffects.reset();
        ParticleTest::TearDown();
    }
    CWheelEffects& Make()
    {
        m_pkEffects = std::make_unique<CWheelEffects>(m_kHost, m_kManager);
        m_pkEffects->Load();
        m_pkEffects->Start();
        return *m_pkEffects;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_fClock += 0.05f;
            m_pkEffects->Update(m_fClock);
        }
    }
    // "TTTT SSSS X": which of kart k's traces, surface systems and smoke emit.
    std::string Emitting(int k) const
    {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += m_pkEffects->GetTireTrack(k, i)->IsEmitting() ? '1' : '0';
        s += ' ';
        for (int i = 0; i < 4; ++i)
            s += m_pkEffects->GetWheelSystem(k, i)->IsEmitting() ? '1' : '0';
        s += ' ';
        s += m_pkEffects->GetSmoke(k)->IsEmitting() ? '1' : '0';
        return s;
    }
    int LiveOfKart(int k) const
    {
        int n = m_pkEffects->GetSmoke(k) ? m_pkEffects->GetSmoke(k)->GetLiveCount() : 0;
        for (int i = 0; i < 4; ++i) {
            n += m_pkEffects->GetTireTrack(k, i) ? m_pkEffects->GetTireTrack(k, i)->GetLiveCount() : 0;
            n += m_pkEffects->GetWheelSystem(k, i) ? m_pkEffects->GetWheelSystem(k, i)->GetLiveCount() : 0;
        }
        return n;
    }

    KartRow m_kKarts;
    Host m_kHost;
    std::unique_ptr<CWheelEffects> m_pkEffects;
    float m_fClock = 0.0f;
};

TEST_F(WheelEffectsTest, EachWheelGetsItsOwnSystemsPlacedOnItsKart)
{
    m_kKarts.m_iClass = 2;
    m_kHost.m_iResolution = 1;
    CWheelEffects& e = Make();
    EXPECT_TRUE(m_kBoxes.empty());
    for (int k = 0; k < 2; ++k) {
        for (int p = 0; p < 4; ++p) {
            TraceParticleSystem* t = e.GetTireTrack(k, p);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetNode()->GetParent(), m_kKarts.GetKartNode(k));
            const NiVec3 o = KartRow::Offset(p);
            EXPECT_EQ(t->GetNode()->m_localTranslate, NiVec3(o.x, o.y, o.z - 1.1f * WHEEL_RADIUS));
            EXPECT_FLOAT_EQ(t->m_fStartSize, 1.5f * WHEEL_RADIUS);
            EXPECT_EQ(t->m_pkGroundPoint, &m_kKarts.m_aakGround[k][p]);
            EXPECT_FALSE(t->IsEmitting());
            auto* s = dynamic_cast<ParticleSystem*>(e.GetWheelSystem(k, p));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->m_kName, "WheelDirt");
            EXPECT_EQ(s->GetNode()->m_localTranslate, NiVec3(o.x, o.y - 0.75f * WHEEL_RADIUS, o.z));
        }
        auto* pkSmoke = dynamic_cast<ParticleSystem*>(e.GetSmoke(k));
        ASSERT_NE(pkSmoke, nullptr);
        // Class 2, resolution 1: the eighth offset of the table.
        EXPECT_EQ(pkSmoke->GetNode()->m_localTranslate, NiVec3(0.1528f, -0.08f, -0.4f));
        EXPECT_EQ(pkSmoke->m_iUpdateParentNode, 0);
    }
    // Every file was read once per kart and wheel: 2 x (4 + 4 + 1) systems.
    EXPECT_EQ(m_kManager.GetSystemCount(), 18u);
    EXPECT_NE(e.GetTireTrack(0, 0), e.GetTireTrack(1, 0));
    EXPECT_EQ(e.GetEnvironmentBaseRate(), 35);
    EXPECT_EQ(e.GetSmokeBaseRate(), 40);
    // The placement variables exist only while the files are read.
    EXPECT_EQ(GetGlobalScriptManager()->FindProperty("current_whell"), nullptr);
    EXPECT_EQ(GetGlobalScriptManager()->FindProperty("current_wheel_width"), nullptr);

    e.Unload();
    EXPECT_EQ(m_kManager.GetSystemCount(), 0u);
    EXPECT_EQ(e.GetSmoke(0), nullptr);
    EXPECT_EQ(GetGlobalScriptManager()->FindProperty("ALPHA_ONE"), nullptr);
}

TEST_F(WheelEffectsTest, WhichSystemsEmitAsAKartSkidsOverAsphaltAndGrass)
{
    CWheelEffects& e = Make();
    // The race scene's wheel-effect kinds: 0 smoke, 1 tire track, 2 surface spray.
    struct Call {
        int m_iKind;
        bool m_bOn;
        int m_iWheel;
        float m_fIntensity;
    };
    struct Row {
        const char* m_pcSituation;
        std::vector<Call> m_kCalls;
        const char* m_pcKart0;  // traces 1-4, surface systems 1-4, smoke
    } kRows[] = {
        {"standing", {}, "0000 0000 0"},
        {"left wheels skid on asphalt", {{1, true, 0, 1.0f}, {1, true, 3, 1.0f}}, "1001 0000 0"},
        {"right wheels run onto the grass", {{2, true, 1, 0.8f}, {2, true, 2, 0.8f}}, "1001 0110 0"},
        {"the engine smokes under the strain", {{0, true, 0, 0.5f}}, "1001 0110 1"},
        {"the right wheels bite on the grass too", {{1, true, 1, 0.6f}, {1, true, 2, 0.6f}}, "1111 0110 1"},
        {"back on asphalt", {{2, false, 1, 0.0f}, {2, false, 2, 0.0f}}, "1111 0000 1"},
        {"grip again", {{1, false, 0, 0}, {1, false, 1, 0}, {1, false, 2, 0}, {1, false, 3, 0}, {0, false, 0, 0}},
         "0000 0000 0"},
    };
    for (const Row& r : kRows) {
        for (const Call& c : r.m_kCalls) {
            switch (c.m_iKind) {
            case 0: c.m_bOn ? e.StartKartSmoke(0, c.m_fIntensity) : e.StopKartSmoke(0); break;
            case 1: c.m_bOn ? e.StartTireTrack(0, c.m_iWheel, c.m_fIntensity) : e.StopTireTrack(0, c.m_iWheel); break;
            default: c.m_bOn ? e.StartWheelSpray(0, c.m_iWheel, c.m_fIntensity) : e.StopWheelSpray(0, c.m_iWheel); break;
            }
        }
        Frames(4);
        EXPECT_EQ(Emitting(0), r.m_pcKart0) << r.m_pcSituation;
        EXPECT_EQ(Emitting(1), "0000 0000 0") << r.m_pcSituation;
        // What emits has particles out; the other kart has none.
        for (int i = 0; i < 4; ++i) {
            if (e.GetTireTrack(0, i)->IsEmitting()) {
                EXPECT_GT(e.GetTireTrack(0, i)->GetLiveCount(), 0) << r.m_pcSituation << " trace " << i;
            }
            if (e.GetWheelSystem(0, i)->IsEmitting()) {
                EXPECT_GT(e.GetWheelSystem(0, i)->GetLiveCount(), 0) << r.m_pcSituation << " surface " << i;
            }
        }
        EXPECT_EQ(LiveOfKart(1), 0) << r.m_pcSituation;
    }
    // Rates and intensities as asked: the spray at 0.8 of 35, the smoke at half of 40,
    // the right traces' new points at 0.6 of their alpha; the traces lie on the ground.
    EXPECT_EQ(e.GetWheelSystem(0, 1)->m_iCreationRate, 28);
    EXPECT_EQ(e.GetSmoke(0)->m_iCreationRate, 20);
    EXPECT_FLOAT_EQ(e.GetTireTrack(0, 1)->m_fIntensity, 0.6f);
    EXPECT_FLOAT_EQ(e.GetTireTrack(0, 0)->m_fIntensity, 1.0f);
    const Particle* pkPoint = e.GetTireTrack(0, 0)->GetLiveHead();
    ASSERT_NE(pkPoint, nullptr);
    EXPECT_NEAR(pkPoint->m_kPosition.y, m_kKarts.m_aakGround[0][0].y + 0.02f, 1e-5f);
}

TEST_F(WheelEffectsTest, InTheRainOtherKartsSplashFromTheirRearWheelsOnly)
{
    m_kHost.m_iWeather = 2;
    m_kHost.m_kTrace = DataFile("tiretracks_raining.psys");
    m_kHost.m_kSurface = DataFile("rain.psys");
    m_kKarts.m_iCount = 3;
    CWheelEffects& e = Make();
    EXPECT_EQ(e.GetTireTrack(1, 0)->m_kName, "WetTireTrack");
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 4; ++i) {
            const bool bExpected = k == 0 || i >= 2;
            EXPECT_EQ(e.GetWheelSystem(k, i) != nullptr, bExpected) << "kart " << k << " wheel " << i;
        }
    }
    EXPECT_EQ(e.GetWheelSystem(0, 0)->m_kName, "RainSpray");
    // A wheel without a surface system is skipped.
    e.StartWheelSpray(1, 0, 1.0f);
    e.StartWheelSpray(1, 3, 1.0f);
    Frames(10);
    EXPECT_GT(e.GetWheelSystem(1, 3)->GetLiveCount(), 0);
}

TEST_F(WheelEffectsTest, SmokeRateFollowsTheFactorForThatKartOnlyAndTheVelocityIsInherited)
{
    CWheelEffects& e = Make();
    e.StartKartSmoke(1, 0.5f);
    EXPECT_EQ(e.GetSmoke(1)->m_iCreationRate, 20);
    EXPECT_EQ(e.GetSmoke(0)->m_iCreationRate, 40);
    e.StartKartSmoke(1, -3.0f);
    EXPECT_EQ(e.GetSmoke(1)->m_iCreationRate, 0);

    e.SetKartVelocity(0, NiVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(static_cast<ParticleSystem*>(e.GetSmoke(0))->m_kExtraVelocity, NiVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(static_cast<ParticleSystem*>(e.GetWheelSystem(0, 2))->m_kExtraVelocity, NiVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(static_cast<ParticleSystem*>(e.GetSmoke(1))->m_kExtraVelocity, NiVec3());
    e.StartKartSmoke(0, 1.0f);
    Frames(4);
    ASSERT_GT(e.GetSmoke(0)->GetLiveCount(), 0);
    EXPECT_GT(e.GetSmoke(0)->GetLiveHead()->m_kVelocity.x, 8.0f);
}

TEST_F(WheelEffectsTest, StopLetsTheParticlesFadeResetRemovesThemAtOnce)
{
    CWheelEffects& e = Make();
    auto StartAll = [&] {
        e.StartKartSmoke(0, 1.0f);
        for (int i = 0; i < 4; ++i) {
            e.StartTireTrack(0, i, 1.0f);
            e.StartWheelSpray(0, i, 1.0f);
        }
    };
    StartAll();
    Frames(20);
    const int iLive = LiveOfKart(0);
    EXPECT_GT(iLive, 0);
    e.StopKart(0);
    EXPECT_EQ(Emitting(0), "0000 0000 0");
    Frames(1);
    EXPECT_GT(LiveOfKart(0), 0);
    Frames(140);  // longer than the longest life (tire tracks: 6.5 s)
    EXPECT_EQ(LiveOfKart(0), 0);

    StartAll();
    Frames(20);
    EXPECT_GT(LiveOfKart(0), 0);
    e.ResetKart(0);
    EXPECT_EQ(LiveOfKart(0), 0);
    EXPECT_EQ(Emitting(0), "0000 0000 0");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.GetTireTrack(0, i)->GetFreeCount(), e.GetTireTrack(0, i)->GetPoolSize());
    // A reset kart emits again when asked.
    StartAll();
    Frames(4);
    EXPECT_GT(LiveOfKart(0), 0);
}

TEST_F(WheelEffectsTest, ARunningTraceOnlyTakesTheNewIntensityARestartBeginsANewRibbon)
{
    CWheelEffects& e = Make();
    TraceParticleSystem* t = e.GetTireTrack(0, 0);
    auto Ribbons = [t] {
        int n = 0;
        for (const Particle* p = t->GetLiveHead(); p; p = p->m_pNext)
            n += p->m_iTraceStart;
        return n;
    };
    e.StartTireTrack(0, 0, 1.0f);
    Frames(4);
    EXPECT_EQ(Ribbons(), 1);
    e.StartTireTrack(0, 0, 0.3f);
    EXPECT_FALSE(t->m_bStartPending);
    EXPECT_FLOAT_EQ(t->m_fIntensity, 0.3f);
    Frames(4);
    EXPECT_EQ(Ribbons(), 1);
    e.StopTireTrack(0, 0);
    Frames(1);
    e.StartTireTrack(0, 0, 1.0f);
    EXPECT_TRUE(t->m_bStartPending);
    Frames(4);
    EXPECT_EQ(Ribbons(), 2);
}

TEST_F(WheelEffectsTest, ValuesFromOutsideStayInRange)
{
    // A kart resolution of 5 from a hand-edited settings file and a class outside 0-2
    // keep to the last offset of the table; negative ones to the first.
    EXPECT_EQ(CWheelEffects::GetSmokeOffset(7, 5), NiVec3(0.142f, -0.0625f, -0.35f));
    EXPECT_EQ(CWheelEffects::GetSmokeOffset(-1, -4), NiVec3(0.157f, -0.02f, -0.434f));
    EXPECT_EQ(CWheelEffects::GetSmokeOffset(1, 2), NiVec3(0.149f, -0.055f, -0.35f));
    m_kHost.m_iResolution = 5;
    m_kKarts.m_iClass = 9;
    // Ten karts: the table holds eight; kart 0 lacks its third wheel node.
    m_kKarts.m_iCount = 10;
    m_kKarts.m_iMissingWheel = 2;
    std::vector<std::string> kDebug;
    KartSetDebugOutputSink([&](const char* pcText) { kDebug.emplace_back(pcText); });
    CWheelEffects& e = Make();
    KartSetDebugOutputSink(nullptr);
    EXPECT_EQ(static_cast<ParticleSystem*>(e.GetSmoke(0))->GetNode()->m_localTranslate,
              NiVec3(0.142f, -0.0625f, -0.35f));
    EXPECT_NE(e.GetSmoke(7), nullptr);
    EXPECT_EQ(e.GetSmoke(8), nullptr);
    EXPECT_EQ(m_kManager.GetSystemCount(), 8u * 9u - 2u);
    EXPECT_EQ(e.GetTireTrack(0, 2), nullptr);
    EXPECT_EQ(e.GetWheelSystem(0, 2), nullptr);
    ASSERT_EQ(kDebug.size(), 1u);
    EXPECT_NE(kDebug[0].find("Kart 0 has no wheel 3"), std::string::npos);

    // Kart and wheel numbers outside the table, and the missing wheel, are ignored.
    for (int k : {-1, 8, 1000}) {
        e.StartKartSmoke(k, 1.0f);
        e.StartTireTrack(k, 0, 1.0f);
        e.StartWheelSpray(k, 0, 1.0f);
        e.SetKartVelocity(k, NiVec3(1, 1, 1));
        e.StopKart(k);
        e.ResetKart(k);
    }
    for (int i : {-1, 4, 2}) {
        e.StartTireTrack(0, i, 1.0f);
        e.StartWheelSpray(0, i, 1.0f);
        e.StopTireTrack(0, i);
        e.StopWheelSpray(0, i);
    }
    e.ResetKart(0);
    e.StopKart(0);
    Frames(2);
    EXPECT_EQ(LiveOfKart(0), 0);
}

TEST_F(WheelEffectsTest, FilesThatYieldNoUsableSystemAreReportedAndSkipped)
{
    // A tire-track file whose first system is not a trace, a missing smoke file and a
    // missing surface file (silent).
    m_kHost.m_kTrace = Write("notrace.psys", "NEW ParticleSystem\n{\nSYSTEM_NAME \"Flat\"\n"
                                             "SYSTEM_NB_OF_PARTICLES 4\nSYSTEM_SHAPE_TYPE QUAD\n}\n");
    m_kHost.m_kSmoke = (m_kFolder / "nosmoke.psys").string();
    m_kHost.m_kSurface = (m_kFolder / "nosurface.psys").string();
    m_kKarts.m_iCount = 1;
    CWheelEffects& e = Make();
    // One box a file, although each of the four wheels reads the tire-track file.
    ASSERT_EQ(m_kBoxes.size(), 2u);
    EXPECT_EQ(m_kBoxes[0], "ERROR|Error occured while loading config file '" + m_kHost.m_kTrace +
                               "' \nVerify content of this file.");
    EXPECT_EQ(m_kBoxes[1], "ERROR|Error occured while loading config file '" + m_kHost.m_kSmoke +
                               "' \nVerify content of this file.");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.GetTireTrack(0, i), nullptr);
        EXPECT_EQ(e.GetWheelSystem(0, i), nullptr);
    }
    EXPECT_EQ(e.GetSmoke(0), nullptr);
    EXPECT_EQ(e.GetEnvironmentBaseRate(), 0);
    EXPECT_EQ(e.GetSmokeBaseRate(), 0);
    // The refused systems stay in the list, stopped; the controls skip the empty entries.
    EXPECT_EQ(m_kManager.GetSystemCount(), 4u);
    e.StartTireTrack(0, 0, 1.0f);
    e.StartKartSmoke(0, 1.0f);
    e.StartWheelSpray(0, 0, 1.0f);
    e.ResetKart(0);
    Frames(4);
    for (BaseParticleSystem* p = m_kManager.GetHead(); p; p = p->m_pNextSystem)
        EXPECT_EQ(p->GetLiveCount(), 0);
}

TEST_F(WheelEffectsTest, ATraceAsSurfaceEffectWithoutGroundPointLiesAtTheWheelHeight)
{
    // A surface file may hold a trace: it never gets a ground point and lays its points
    // at its own node's height.
    m_kHost.m_kSurface = DataFile("tiretracks.psys");
    m_kKarts.m_iCount = 1;
    CWheelEffects& e = Make();
    auto* t = AsTraceSystem(e.GetWheelSystem(0, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_pkGroundPoint, nullptr);
    e.StartWheelSpray(0, 1, 1.0f);
    m_spRoot->UpdateSubtree(0.0f);
    Frames(4);
    ASSERT_GT(t->GetLiveCount(), 0);
    EXPECT_NEAR(t->GetLiveHead()->m_kPosition.y, t->GetNode()->m_worldTranslate.y + 0.02f, 1e-5f);
}

#endif
