// Particle geometry: lines, quads, two-sided quads and billboards written from the live
// list and drawn through the recording renderer; properties built from the keys; the
// scene placement of the system's node.
#include "game/scene/tests/ParticleTestSupport.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"

#include <cmath>

namespace {

// The race scene's texture cache as the particles see it: answers one image for any name
// and remembers the names asked for.
class TextureSourceDouble : public IParticleTextureSource {
public:
    NiImage* GetTexture(const char* pcName) override
    {
        m_kNames.emplace_back(pcName);
        if (!m_spImage)
            m_spImage = new NiImage;
        return m_spImage;
    }
    std::vector<std::string> m_kNames;
    NiRef<NiImage> m_spImage;
};

class ParticleGeometryTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_kManager.SetTextureSource(&m_kTextures);
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;  // at the origin, looking along +x
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);
        m_spCamera->SetScene(m_spRoot);
    }
    void TearDown() override
    {
        m_spCamera->SetScene(nullptr);
        ParticleTest::TearDown();
    }
    // One drawn system from a block's keys, placed 10 units in front of the camera.
    ParticleSystem* MakeSystem(const std::string& kKeys)
    {
        auto* pkSystem = dynamic_cast<ParticleSystem*>(Load(
            "NEW ParticleSystem\n{\nSYSTEM_NAME \"P\"\nLOCAL_TRANSLATE_POS <10,0,0>\n" + kKeys + "}\n"));
        EXPECT_NE(pkSystem, nullptr) << kKeys;
        return pkSystem;
    }
    // The scene updates, then the particles, as the race frame does.
    void Frame(float fStep)
    {
        m_fTime += fStep;
        m_spRoot->UpdateSubtree(m_fTime);
        m_kManager.UpdateAll(m_fTime);
    }
    void Draw()
    {
        m_spRender->ClearLog();
        m_spCamera->DrawScene();
    }

    TextureSourceDouble m_kTextures;
    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    float m_fTime = 0.0f;
};

const char* const MOVING = "SPEED 2\nLIFE_TIME 10\nCREATION_RATE 20\nSTART_SIZE 0.5\nEND_SIZE 0.5\n"
                           "SYSTEM_NB_OF_PARTICLES 50\nSTART_COLOR <255,0,0,255>\n"
                           "END_COLOR <255,0,0,255>\n";

} // namespace

TEST_F(ParticleGeometryTest, EachShapeDrawsItsLiveParticles)
{
    struct Case {
        const char* m_pcShape;
        const char* m_pcCall;
    } kCases[] = {{"POINT", "DrawLines"},  {"LINE", "DrawLines"},  {"CONNECTED_LINE", "DrawLines"},
                  {"QUAD", "DrawTriangles"}, {"QUAD_2SIDED", "DrawTriangles"},
                  {"BILLBOARD", "DrawParticles"}};
    for (const Case& c : kCases) {
        ParticleSystem* s = MakeSystem(std::string(MOVING) + "SYSTEM_SHAPE_TYPE " + c.m_pcShape + "\n");
        ASSERT_NE(s, nullptr);
        s->StartEmitting();
        for (int i = 0; i < 4; ++i)
            Frame(0.1f);
        ASSERT_GT(s->GetLiveCount(), 2) << c.m_pcShape;
        EXPECT_EQ(s->GetGeometry()->GetActiveCount(), s->GetLiveCount()) << c.m_pcShape;
        Draw();
        EXPECT_EQ(m_spRender->Count(c.m_pcCall), 1u) << c.m_pcShape;
        // The bound holds every particle: centre at the origin, radius the farthest one.
        const NiBoundSphere& kBound = s->GetGeometry()->GetData()->m_bound;
        EXPECT_EQ(kBound.centre, NiVec3());
        EXPECT_NEAR(kBound.radius, std::sqrt(s->m_fLargestSquaredDistance), 1e-5f);
        EXPECT_GT(kBound.radius, 10.0f);
        m_kManager.Clear();
    }
}

TEST_F(ParticleGeometryTest, SegmentsAndQuadsFollowTheLastStepOfMotion)
{
    // A line particle's segment starts at its previous position, has its size as length
    // and points along the step; colours are the previous and the current one.
    ParticleSystem* pkLine = MakeSystem(std::string(MOVING) + "SYSTEM_SHAPE_TYPE LINE\n");
    pkLine->StartEmitting();
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    auto* pkLines = static_cast<ParticleLineGeometry*>(pkLine->GetGeometry());
    // Slots follow the live list; the first particle born before this update moved.
    int i = 0;
    const Particle* p = pkLine->GetLiveHead();
    for (; p && p->m_fBirthTime == m_kManager.GetClock().m_fTime; p = p->m_pNext)
        ++i;
    ASSERT_NE(p, nullptr);
    const NiLinesData* pkData = pkLines->LinesData();
    EXPECT_EQ(pkData->GetVertexCount(), 2 * pkLine->GetLiveCount());
    EXPECT_EQ(pkData->m_pVertex[2 * i], p->m_kPreviousPosition);
    EXPECT_NEAR((pkData->m_pVertex[2 * i + 1] - pkData->m_pVertex[2 * i]).z, 0.5f, 5e-3f);  // fast unit
    EXPECT_EQ(pkData->m_pColor[2 * i], p->m_kPreviousColour);
    EXPECT_EQ(pkData->m_pFlags[2 * i], 1);
    EXPECT_EQ(pkData->m_pFlags[2 * i + 1], 0);
    // The newest was born in this update and did not move: a segment of length 0.
    EXPECT_EQ(pkData->m_pVertex[1], pkData->m_pVertex[0]);

    // A quad particle moving straight up has no side: its quad collapses onto the motion.
    ParticleQuadGeometry kQuads(4, false);
    Particle kUp;
    kUp.m_kPosition = NiVec3(1, 2, 3);
    kUp.m_kVelocity = NiVec3(0, 2, 0);
    kUp.m_fSize = 0.5f;
    kQuads.SetActiveCount(1);
    kQuads.Fill(&kUp);
    const NiVec3* v = kQuads.TrianglesData()->m_pVertex;
    EXPECT_EQ(v[0], kUp.m_kPosition);
    EXPECT_EQ(v[1], kUp.m_kPosition);
    EXPECT_EQ(v[2], NiVec3(1, 2.5f, 3));
    EXPECT_EQ(v[4], NiVec3(1, 2.5f, 3));
    EXPECT_EQ(kQuads.GetActiveCount(), 1);

    // A quad moving along +z: one edge along z, one along -x, normals of the faces.
    m_kManager.Clear();
    ParticleSystem* pkFlat = MakeSystem(std::string(MOVING) + "SYSTEM_SHAPE_TYPE QUAD\n");
    pkFlat->StartEmitting();
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    const auto* pkFlatData = static_cast<ParticleQuadGeometry*>(pkFlat->GetGeometry())->TrianglesData();
    const Particle* f = pkFlat->GetLiveHead();
    const NiVec3* w = pkFlatData->m_pVertex;
    const NiVec3 kSide = w[0] - f->m_kPosition;
    EXPECT_NEAR(kSide.x, -0.5f, 1e-3f);
    EXPECT_NEAR((w[4] - f->m_kPosition).z, 0.5f, 1e-3f);
    EXPECT_NEAR(std::fabs(pkFlatData->m_pNormal[0].y), 1.0f, 1e-3f);
    EXPECT_EQ(pkFlatData->m_pColor[5], f->m_kColour);
}

TEST_F(ParticleGeometryTest, BillboardsAndEmptyFrames)
{
    ParticleSystem* s = MakeSystem(std::string(MOVING) + "SYSTEM_SHAPE_TYPE BILLBOARD\nPARTICLES_SCALE 0.25\n");
    auto* pkBoards = static_cast<ParticleBillboardGeometry*>(s->GetGeometry());
    EXPECT_FLOAT_EQ(pkBoards->ParticlesData()->m_fRadius, 0.25f);
    pkBoards->SetActiveCount(80);
    EXPECT_EQ(pkBoards->GetActiveCount(), 50);
    pkBoards->SetActiveCount(0);

    s->StartEmitting();
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    const Particle* p = s->GetLiveHead();
    EXPECT_EQ(pkBoards->ParticlesData()->m_pVertex[0], p->m_kPosition);
    EXPECT_FLOAT_EQ(pkBoards->ParticlesData()->m_pSizes[0], p->m_fSize);
    const uint16_t usChanges = s->GetGeometry()->GetData()->GetChangeCount();
    const int iShown = pkBoards->GetActiveCount();

    // Without live particles the geometry keeps what the last update wrote.
    s->m_fLife = 0.0f;
    for (Particle* q = const_cast<Particle*>(s->GetLiveHead()); q; q = q->m_pNext)
        q->m_fLife = 0.0f;
    s->StopEmitting();
    Frame(0.1f);
    EXPECT_EQ(s->GetLiveCount(), 0);
    EXPECT_EQ(pkBoards->GetActiveCount(), iShown);
    EXPECT_EQ(s->GetGeometry()->GetData()->GetChangeCount(), usChanges);
    // A kill clears it.
    s->StartEmitting();
    s->m_fLife = 10.0f;
    Frame(0.1f);
    Frame(0.1f);
    s->KillAll();
    EXPECT_EQ(pkBoards->GetActiveCount(), 0);
    Draw();
    EXPECT_EQ(m_spRender->Count("DrawParticles"), 1u);
}

TEST_F(ParticleGeometryTest, PropertiesComeFromTheKeys)
{
    // Defaults: only the depth property (test on, write off).
    ParticleSystem* pkPlain = MakeSystem("SYSTEM_NB_OF_PARTICLES 4\n");
    NiGeometry* pkObject = pkPlain->GetGeometry()->GetObject();
    EXPECT_EQ(pkObject->FindPropertyOfType(NiProperty::ALPHA), nullptr);
    EXPECT_EQ(pkObject->FindPropertyOfType(NiProperty::TEXTURE), nullptr);
    EXPECT_EQ(pkObject->FindPropertyOfType(NiProperty::TEXTURE_MODE), nullptr);
    EXPECT_EQ(pkObject->FindPropertyOfType(NiProperty::VERTEX_COLOR), nullptr);
    auto* pkDepth = static_cast<NiZBufferProperty*>(pkObject->FindPropertyOfType(NiProperty::ZBUFFER));
    ASSERT_NE(pkDepth, nullptr);
    EXPECT_TRUE(pkDepth->GetZBufferTest());
    EXPECT_FALSE(pkDepth->GetZBufferWrite());
    m_kManager.Clear();

    struct Case {
        const char* m_pcKeys;
        NiTextureModeProperty::ApplyMode m_eApply;
        NiTextureModeProperty::FilterMode m_eFilter;
        bool m_bBlend, m_bTest;
        NiAlphaProperty::AlphaFunction m_eSource, m_eDestination;
        NiAlphaProperty::TestFunction m_eTest;
        int m_iReference;
    } kCases[] = {
        // Values out of their ranges keep the defaults.
        {"TEXTURE_FILTER -1\nTEXTURE_APPLY 7\nIS_ALPHA_TESTING 1\nALPHA_TEST_MODE 9\nALPHA_TEST_VALUE 300\n",
         NiTextureModeProperty::APPLY_MODULATE, NiTextureModeProperty::FILTER_BILERP, false, true,
         NiAlphaProperty::ALPHA_SRCALPHA, NiAlphaProperty::ALPHA_INVSRCALPHA,
         NiAlphaProperty::TEST_ALWAYS, 0},
        {"TEXTURE_FILTER FILTER_NEAREST\nTEXTURE_APPLY APPLY_REPLACE\nIS_ALPHA_BLENDING YES\n"
         "ALPHA_SRC_FUNCT ALPHA_ONE\nALPHA_DEST_FUNCT ALPHA_ONE\nALPHA_TEST_MODE TEST_LESS\n",
         NiTextureModeProperty::APPLY_REPLACE, NiTextureModeProperty::FILTER_NEAREST, true, false,
         NiAlphaProperty::ALPHA_ONE, NiAlphaProperty::ALPHA_ONE, NiAlphaProperty::TEST_ALWAYS, 0},
        {"TEXTURE_FILTER 5\nIS_ALPHA_BLENDING 1\nALPHA_SRC_FUNCT 11\nIS_ALPHA_TESTING 1\n"
         "ALPHA_TEST_MODE 6\nALPHA_TEST_VALUE 255\n",
         NiTextureModeProperty::APPLY_MODULATE, NiTextureModeProperty::FILTER_BILERP_MIPNEAREST, true,
         true, NiAlphaProperty::ALPHA_SRCALPHA, NiAlphaProperty::ALPHA_INVSRCALPHA,
         NiAlphaProperty::TEST_GREATEREQUAL, 255},
    };
    for (const Case& c : kCases) {
        ParticleSystem* s = MakeSystem(std::string("TEXTURE \"spark.tga\"\nIS_TEXTURE_MODE 1\n"
                                                   "IS_VERTEX_COLOR 1\nVERTEX_COLOR_SRC_MODE 3\n"
                                                   "VERTEX_COLOR_LIT_MODE 2\n") + c.m_pcKeys);
        NiGeometry* o = s->GetGeometry()->GetObject();
        auto* t = static_cast<NiTextureProperty*>(o->FindPropertyOfType(NiProperty::TEXTURE));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetImage(), m_kTextures.m_spImage.Get());
        auto* m = static_cast<NiTextureModeProperty*>(o->FindPropertyOfType(NiProperty::TEXTURE_MODE));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetApplyMode(), c.m_eApply) << c.m_pcKeys;
        EXPECT_EQ(m->GetFilterMode(), c.m_eFilter) << c.m_pcKeys;
        EXPECT_EQ(m->GetClampMode(), NiTextureModeProperty::WRAP_S_WRAP_T);
        EXPECT_EQ(m->GetK(), -75);
        auto* a = static_cast<NiAlphaProperty*>(o->FindPropertyOfType(NiProperty::ALPHA));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetAlphaBlending(), c.m_bBlend) << c.m_pcKeys;
        EXPECT_EQ(a->GetAlphaTesting(), c.m_bTest) << c.m_pcKeys;
        EXPECT_EQ(a->GetSrcBlendMode(), c.m_eSource) << c.m_pcKeys;
        EXPECT_EQ(a->GetDestBlendMode(), c.m_eDestination) << c.m_pcKeys;
        EXPECT_EQ(a->GetTestMode(), c.m_eTest) << c.m_pcKeys;
        EXPECT_EQ(a->GetTestRef(), c.m_iReference) << c.m_pcKeys;
        auto* vc = static_cast<NiVertexColorProperty*>(o->FindPropertyOfType(NiProperty::VERTEX_COLOR));
        ASSERT_NE(vc, nullptr);
        EXPECT_EQ(vc->GetSourceMode(), NiVertexColorProperty::SOURCE_EMISSIVE);
        EXPECT_EQ(vc->GetLightingMode(), NiVertexColorProperty::LIGHTING_E);
        m_kManager.Clear();
    }
    EXPECT_EQ(m_kTextures.m_kNames, std::vector<std::string>(3, "spark.tga"));
}

TEST_F(ParticleGeometryTest, ParentNodeAndSceneMembership)
{
    NiRef<NiNode> spKart = new NiNode;
    spKart->AssignName("Kart");
    spKart->m_localTranslate = NiVec3(10, 0, 0);
    m_spRoot->InsertChild(spKart);

    // A parent found: the system hangs under it and the parent's subtree is updated.
    ParticleSystem* pkUnder = MakeSystem("PARENT_NODE_NAME \"Kart\"\nUPDATE_PARENT_NODE 1\n"
                                         "SYSTEM_NB_OF_PARTICLES 4\nCREATION_RATE 20\nLIFE_TIME 5\n");
    EXPECT_EQ(pkUnder->GetNode()->GetParent(), spKart.Get());
    EXPECT_EQ(pkUnder->GetUpdateNode(), spKart.Get());
    EXPECT_EQ(pkUnder->m_iUpdateParentNode, 1);
    EXPECT_EQ(pkUnder->GetGeometry()->GetObject()->GetParent(), m_spRoot.Get());
    pkUnder->StartEmitting();
    Frame(0.1f);
    spKart->m_localTranslate = NiVec3(12, 0, 0);
    Frame(0.1f);  // emits, then the kart's subtree moves its node
    EXPECT_EQ(pkUnder->GetNode()->m_worldTranslate, NiVec3(22, 0, 0));

    // A name that finds nothing, or finds a shape rather than a node: under the root, and
    // the update flag is cleared.
    for (const char* pcName : {"\"Nowhere\"", "\"P_PGeom\""}) {
        ParticleSystem* s = MakeSystem(std::string("PARENT_NODE_NAME ") + pcName +
                                       "\nUPDATE_PARENT_NODE 1\nSYSTEM_NB_OF_PARTICLES 4\n");
        EXPECT_EQ(s->GetNode()->GetParent(), m_spRoot.Get()) << pcName;
        EXPECT_EQ(s->GetUpdateNode(), s->GetNode());
        EXPECT_EQ(s->m_iUpdateParentNode, 0);
    }

    // Leaving the manager takes node and shape out of the scene.
    const uint32_t uiRootChildren = m_spRoot->GetUsedChildCount();
    m_kManager.Remove(pkUnder);
    EXPECT_EQ(spKart->GetUsedChildCount(), 0u);
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), uiRootChildren - 1);
    m_kManager.Clear();
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 1u);  // the kart alone
}

TEST_F(ParticleGeometryTest, TwoSidedQuadsFaceTheViewerWhenDrawn)
{
    ParticleSystem* s = MakeSystem(std::string(MOVING) + "SYSTEM_SHAPE_TYPE QUAD_2SIDED\n");
    s->StartEmitting();
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    const auto* pkData = static_cast<ParticleQuadGeometry*>(s->GetGeometry())->TrianglesData();
    ResetDrawStatistics();
    Draw();
    const uint32_t uiTriangles = pkData->ActiveTriangleCount();
    for (uint32_t i = 0; i < 3 * uiTriangles; ++i)
        ASSERT_EQ(pkData->m_pNormal[i], NiVec3(-1, 0, 0)) << i;
    uint32_t uiObjects = 0, uiDrawnTriangles = 0, uiVertices = 0;
    GetDrawStatistics(uiObjects, uiDrawnTriangles, uiVertices);
    EXPECT_EQ(uiObjects, 1u);
    EXPECT_EQ(uiDrawnTriangles, uiTriangles);
    EXPECT_EQ(uiVertices, 3 * uiTriangles);
    EXPECT_EQ(m_spRender->Count("DrawTriangles"), 1u);
}
