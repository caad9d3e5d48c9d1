// Emitter systems whose particles carry clone sub-systems, and traces that lay ribbons of
// still points on the ground.
#include "game/scene/tests/ParticleTestSupport.h"

#include <cmath>

namespace {

const char* const SUB_AND_EMITTER = R"(NEW ParticleSystem
{
SYSTEM_NAME "Sub"
SYSTEM_NB_OF_PARTICLES 5
SYSTEM_SHAPE_TYPE BILLBOARD
PARENT_NODE_NAME "Kart"
UPDATE_PARENT_NODE 1
CREATION_RATE 20
LIFE_TIME 0.3
SPEED 1
}
NEW ParticleSystem
{
SYSTEM_NAME "Emit"
SYSTEM_NB_OF_PARTICLES 4
SYSTEM_SHAPE_TYPE EMITTER
SUB_PARTICLE_SYSTEM "Sub"
CREATION_RATE 10
LIFE_TIME 0.15
SPEED 3
}
)";

class ParticleEmitterTraceTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_spWheel = new NiNode;
        m_spWheel->AssignName("Wheel");
        m_spWheel->m_localTranslate = NiVec3(3, 5, 0);
        m_spRoot->InsertChild(m_spWheel);
        NiRef<NiNode> spKart = new NiNode;
        spKart->AssignName("Kart");
        m_spRoot->InsertChild(spKart);
    }
    void Frame(float fStep)
    {
        m_fTime += fStep;
        m_spRoot->UpdateSubtree(m_fTime);
        m_kManager.UpdateAll(m_fTime);
    }
    bool InList(const BaseParticleSystem* pkSystem) const
    {
        for (BaseParticleSystem* p = m_kManager.GetHead(); p; p = p->m_pNextSystem)
            if (p == pkSystem)
                return true;
        return false;
    }
    TraceParticleSystem* LoadTrace(const std::string& kExtra)
    {
        return dynamic_cast<TraceParticleSystem*>(
            Load("NEW TraceParticleSystem\n{\nSYSTEM_NAME \"Track\"\nSYSTEM_NB_OF_PARTICLES 30\n"
                 "PARENT_NODE_NAME \"Wheel\"\nLIFE_TIME 10\nCREATION_RATE 30\n"
                 "START_COLOR <10,10,10,200>\nEND_COLOR <10,10,10,200>\nSTART_SIZE 0.4\n"
                 "END_SIZE 0.4\n" + kExtra + "}\n"));
    }

    NiRef<NiNode> m_spWheel;
    float m_fTime = 0.0f;
};

} // namespace

TEST_F(ParticleEmitterTraceTest, EmitterParticlesCarryClonesThatOutliveThem)
{
    int iCount = 0;
    auto* pkEmitter = dynamic_cast<ParticleSystem*>(Load(SUB_AND_EMITTER, &iCount));
    ASSERT_NE(pkEmitter, nullptr);
    EXPECT_EQ(pkEmitter->m_kName, "Emit");  // the template is gone: the emitter comes first
    EXPECT_EQ(iCount, 2);
    EXPECT_EQ(m_kManager.FindByName("Sub"), nullptr);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Emit"});
    auto* pkGeometry = dynamic_cast<ParticleEmitterGeometry*>(pkEmitter->GetGeometry());
    ASSERT_NE(pkGeometry, nullptr);
    ASSERT_EQ(pkGeometry->GetCloneCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* pkClone = dynamic_cast<ParticleSystem*>(pkGeometry->GetClone(i));
        ASSERT_NE(pkClone, nullptr);
        EXPECT_EQ(pkClone->m_kName, "Sub:" + std::to_string(i));
        EXPECT_EQ(pkClone->m_iClone, 1);
        EXPECT_EQ(pkClone->m_iAutoDestroy, 0);
        EXPECT_EQ(pkClone->m_iPoolSize, 5);
        EXPECT_FALSE(InList(pkClone));
        // The template's parent was cleared: copies hang under the particle root.
        EXPECT_EQ(pkClone->GetNode()->GetParent(), m_spRoot.Get());
        EXPECT_EQ(pkClone->m_iUpdateParentNode, 0);
    }

    pkEmitter->StartEmitting();
    Frame(0.1f);
    Frame(0.1f);  // one emitter particle is born, with index 3 (last record first)
    ASSERT_EQ(pkEmitter->GetLiveCount(), 1);
    pkEmitter->StopEmitting();
    const Particle* p = pkEmitter->GetLiveHead();
    auto* pkClone = static_cast<ParticleSystem*>(pkGeometry->GetClone(p->m_iIndex));
    EXPECT_EQ(p->m_iIndex, 3);
    EXPECT_TRUE(InList(pkClone));
    EXPECT_TRUE(pkClone->IsEmitting());
    Frame(0.1f);
    Frame(0.1f);  // the clone has particles; its node follows the emitter particle
    EXPECT_GT(pkClone->GetLiveCount(), 0);
    EXPECT_EQ(pkClone->GetNode()->m_localTranslate, p->m_kPosition);

    // The emitter particle's life is over, but it waits for its clone's particles.
    int iFrames = 0;
    while (pkEmitter->GetLiveCount() == 1 && iFrames < 50) {
        Frame(0.1f);
        ++iFrames;
        if (pkEmitter->GetLiveCount() == 1 && p->m_fLife <= 0.0f) {
            EXPECT_FALSE(pkClone->IsEmitting());
            EXPECT_TRUE(InList(pkClone));
        }
    }
    EXPECT_GT(iFrames, 2);
    EXPECT_EQ(pkEmitter->GetLiveCount(), 0);
    EXPECT_EQ(pkClone->GetLiveCount(), 0);
    EXPECT_FALSE(InList(pkClone));

    // Removing the emitter while clones are in the list leaves nothing dangling.
    pkEmitter->StartEmitting();
    Frame(0.1f);
    Frame(0.1f);
    ASSERT_GE(m_kManager.GetSystemCount(), 2u);  // the emitter and its live clones
    m_kManager.Remove(pkEmitter);
    EXPECT_EQ(m_kManager.GetSystemCount(), 0u);
    Frame(0.1f);
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 2u);  // the wheel and the kart
}

TEST_F(ParticleEmitterTraceTest, EmittersWithoutAUsableSubSystemAreNotLoaded)
{
    struct Case {
        const char* m_pcText;
        const char* m_pcCaption;
    } kCases[] = {
        {"NEW ParticleSystem\n{\nSYSTEM_NAME \"E\"\nSYSTEM_SHAPE_TYPE EMITTER\n}\n",
         "'SYSTEM_SHAPE_TYPE' ERROR|You forgot to set 'SUB_PARTICLE_SYSTEM' in the config file of "
         "Particle System 'E'\nThis Particle System will not have effect in the scene for now.\n"},
        {"NEW ParticleSystem\n{\nSYSTEM_NAME \"E\"\nSYSTEM_SHAPE_TYPE EMITTER\n"
         "SUB_PARTICLE_SYSTEM \"Later\"\n}\n",
         "ERROR|You specified a sub particle system named 'Later' that is not defined yet while "
         "creating E.\nParticle System will not be loaded."},
        // A system cannot carry copies of itself, nor of another emitter.
        {"NEW ParticleSystem\n{\nSYSTEM_NAME \"E\"\nSYSTEM_SHAPE_TYPE EMITTER\n"
         "SUB_PARTICLE_SYSTEM \"E\"\n}\n", "ERROR|You specified a sub particle system named 'E'"},
    };
    for (const Case& c : kCases) {
        m_kBoxes.clear();
        int iCount = -1;
        EXPECT_EQ(Load(c.m_pcText, &iCount), nullptr);
        EXPECT_EQ(iCount, 0);
        EXPECT_EQ(m_kManager.GetSystemCount(), 0u);
        ASSERT_EQ(m_kBoxes.size(), 1u);
        EXPECT_EQ(m_kBoxes[0].rfind(c.m_pcCaption, 0), 0u) << m_kBoxes[0];
    }
    int iCount = 0;
    Load(std::string(SUB_AND_EMITTER) +
             "NEW ParticleSystem\n{\nSYSTEM_NAME \"E2\"\nSYSTEM_SHAPE_TYPE EMITTER\n"
             "SUB_PARTICLE_SYSTEM \"Emit\"\n}\n",
         &iCount);
    EXPECT_EQ(iCount, 2);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Emit"});
}

TEST_F(ParticleEmitterTraceTest, TracesLayStillPointsOnTheGround)
{
    TraceParticleSystem* t = LoadTrace("");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(m_kBoxes.empty());
    const NiVec3 kGround(0, 1, 0);
    t->m_pkGroundPoint = &kGround;
    t->m_fIntensity = 0.5f;
    auto* pkRibbon = t->GetTraceGeometry();

    t->StartEmitting();
    Frame(0.05f);
    Frame(0.05f);  // the first point
    ASSERT_EQ(t->GetLiveCount(), 1);
    const Particle* a = t->GetLiveHead();
    EXPECT_EQ(a->m_iTraceStart, 1);
    EXPECT_NEAR(a->m_kPosition.y, 1.02f, 1e-6f);
    EXPECT_EQ(a->m_kPosition.x, 3.0f);
    // Born nearly transparent (0.05 with a spread of 0.05), times the intensity.
    EXPECT_LE(a->m_kColour.a, 0.1f * 0.5f + 1e-6f);
    EXPECT_EQ(pkRibbon->GetActiveCount(), 0);  // one point: no segment

    m_spWheel->m_localTranslate = NiVec3(4, 7, 0);
    Frame(0.05f);  // a second point: one segment
    ASSERT_EQ(t->GetLiveCount(), 2);
    const Particle* b = t->GetLiveHead();
    EXPECT_EQ(b->m_iTraceStart, 0);
    EXPECT_NEAR(b->m_kPosition.y, 1.02f, 1e-6f);  // the ground's height, not the wheel's
    EXPECT_NEAR(b->m_kColour.a, 200.0f / 255.0f * 0.5f, 1e-4f);
    EXPECT_EQ(pkRibbon->GetActiveCount(), 1);
    const NiVec3* v = pkRibbon->TrianglesData()->m_pVertex;
    const NiVec3 hB = pkRibbon->GetSide(b->m_iIndex) * 0.2f;
    const NiVec3 hA = pkRibbon->GetSide(a->m_iIndex) * 0.2f;
    EXPECT_EQ(v[0], b->m_kPosition + hB);
    EXPECT_EQ(v[1], b->m_kPosition - hB);
    EXPECT_EQ(v[2], a->m_kPosition - hA);
    EXPECT_EQ(v[4], a->m_kPosition + hA);
    EXPECT_EQ(pkRibbon->TrianglesData()->m_pNormal[0], NiVec3(-1, 0, 0));  // the back direction
    const NiVec3 kA = a->m_kPosition;
    Frame(0.05f);
    EXPECT_EQ(a->m_kPosition, kA);  // points never move

    // A new start begins a separate ribbon: its first point is not joined to the old one.
    t->StopEmitting();
    Frame(0.05f);
    const int iPoints = t->GetLiveCount();
    t->StartEmitting();
    Frame(0.05f);
    ASSERT_EQ(t->GetLiveCount(), iPoints + 1);
    EXPECT_EQ(t->GetLiveHead()->m_iTraceStart, 1);
    EXPECT_EQ(pkRibbon->GetActiveCount(), iPoints - 1);
    Frame(0.05f);
    EXPECT_EQ(pkRibbon->GetActiveCount(), iPoints);

    // Without a ground point the trace lies at the wheel's own height.
    t->m_pkGroundPoint = nullptr;
    Frame(0.05f);
    EXPECT_NEAR(t->GetLiveHead()->m_kPosition.y, 7.02f, 1e-5f);
}

TEST_F(ParticleEmitterTraceTest, TraceStartTransparencyAndParentCheck)
{
    TraceParticleSystem* t = LoadTrace("IS_START_TRANSPARENT 0\n");
    ASSERT_NE(t, nullptr);
    t->StartEmitting();
    Frame(0.05f);
    Frame(0.05f);
    ASSERT_EQ(t->GetLiveCount(), 1);
    EXPECT_NEAR(t->GetLiveHead()->m_kColour.a, 200.0f / 255.0f, 1e-4f);
    EXPECT_EQ(t->GetLiveHead()->m_iTraceStart, 1);

    // A trace without a parent says so and stays loaded.
    m_kManager.Clear();
    int iCount = 0;
    BaseParticleSystem* pkOrphan = Load("NEW TraceParticleSystem\n{\nSYSTEM_NB_OF_PARTICLES 4\n}\n", &iCount);
    EXPECT_NE(pkOrphan, nullptr);
    EXPECT_EQ(iCount, 1);
    ASSERT_EQ(m_kBoxes.size(), 1u);
    EXPECT_EQ(m_kBoxes[0], "ERROR|You created a TraceParticleSystem and given no parent object ?\n "
                           "System will have no effect.");
    // A trace taken as an emitter's sub-system emits without a ground point.
    m_kManager.Clear();
    auto* pkEmitter = dynamic_cast<ParticleSystem*>(
        Load("NEW TraceParticleSystem\n{\nSYSTEM_NAME \"T\"\nSYSTEM_NB_OF_PARTICLES 6\n"
             "PARENT_NODE_NAME \"Wheel\"\nLIFE_TIME 1\nCREATION_RATE 20\n"
             "START_COLOR <10,10,10,200>\nEND_COLOR <10,10,10,200>\n}\n"
             "NEW ParticleSystem\n{\nSYSTEM_NAME \"E\"\nSYSTEM_NB_OF_PARTICLES 2\n"
             "SYSTEM_SHAPE_TYPE EMITTER\nSUB_PARTICLE_SYSTEM \"T\"\nCREATION_RATE 20\nLIFE_TIME 1\n}\n"));
    ASSERT_NE(pkEmitter, nullptr);
    pkEmitter->StartEmitting();
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    auto* pkGeometry = static_cast<ParticleEmitterGeometry*>(pkEmitter->GetGeometry());
    auto* pkClone = dynamic_cast<TraceParticleSystem*>(pkGeometry->GetClone(1));
    ASSERT_NE(pkClone, nullptr);
    EXPECT_GT(pkClone->GetLiveCount(), 0);
    // The emitter particle's birth only switched the clone's emission on: no point of the
    // clone begins a trace or is born see-through.
    for (const Particle* q = pkClone->GetLiveHead(); q; q = q->m_pNext) {
        EXPECT_EQ(q->m_iTraceStart, 0);
        EXPECT_NEAR(q->m_kColour.a, 200.0f / 255.0f, 1e-4f);
    }
}
