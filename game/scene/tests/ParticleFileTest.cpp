// Particle-system files: every key of the three classes with its conversion, the named
// constants, the "NEW" line rules, refused values and the committed sample files.
#include "game/scene/tests/ParticleTestSupport.h"

#include "game/scene/ParticleSystemFactory.h"
#include "game/shell/GlobalScriptManager.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265f;

const char* const BASE_BLOCK = R"(; a system that moves particles without drawing them
NEW -NotAParticleSystem-
{
SYSTEM_NAME "Base"
SYSTEM_NB_OF_PARTICLES 40
SYSTEM_SHAPE_TYPE BILLBOARD
SYSTEM_AUTO_DESTROY YES
SYSTEM_AUTO_START 1
SYSTEM_ONE_SHOT NO
SYSTEM_GLOBAL_FORCE <1,2,3>
SYSTEM_GRAVITY <0,-9.5,0>
SYSTEM_WIND <0.5,0,0>
YAW 90
YAW_VAR 45
PITCH 180
PITCH_VAR 10
SPEED 0
SPEED_VAR 2
LIFE_TIME 1.5
LIFE_TIME_VAR 0.5
START_COLOR <255,128,0,255>
START_COLOR_VAR <51,0,0,0>
END_COLOR <0,0,255,0>
END_COLOR_VAR <0,0,0,25.5>
CREATION_RATE 30
CREATION_RATE_VAR 0
PARTICLES_SCALE 2
START_SIZE 0
START_SIZE_VAR 0.1
END_SIZE 0
END_SIZE_VAR 0.2
}
)";

const char* const DRAWN_BLOCK = R"(NEW ParticleSystem
{
SYSTEM_NAME "Drawn"
SYSTEM_NB_OF_PARTICLES 12
SYSTEM_SHAPE_TYPE QUAD_2SIDED
PARENT_NODE_NAME "Wheel"
UPDATE_PARENT_NODE YES
LOCAL_TRANSLATE_POS <0.5,-0.25,1>
TEXTURE "smoke.tga"
IS_TEXTURE_MODE YES
TEXTURE_FILTER FILTER_TRILERP
TEXTURE_APPLY APPLY_DECAL
IS_ALPHA_BLENDING YES
IS_ALPHA_TESTING YES
ALPHA_SRC_FUNCT ALPHA_ONE
ALPHA_DEST_FUNCT ALPHA_ZERO
ALPHA_TEST_MODE TEST_GREATER
ALPHA_TEST_VALUE 16
IS_VERTEX_COLOR YES
VERTEX_COLOR_LIT_MODE LIGHTING_E_A_D
VERTEX_COLOR_SRC_MODE SOURCE_AMB_DIFF
SUB_PARTICLE_SYSTEM ""
}
)";

const char* const TRACE_BLOCK = R"(NEW TraceParticleSystem
{
SYSTEM_NAME "Trace"
SYSTEM_NB_OF_PARTICLES 64
PARENT_NODE_NAME "Wheel"
IS_START_TRANSPARENT NO
SPEED 3
YAW 10
LIFE_TIME 8
START_SIZE 0.3
}
)";

class ParticleFileTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        NiRef<NiNode> spWheel = new NiNode;
        spWheel->AssignName("Wheel");
        m_spRoot->InsertChild(spWheel);
    }
};

void ExpectColour(const NiRgba& kActual, float r, float g, float b, float a)
{
    EXPECT_NEAR(kActual.r, r, 1e-3f);
    EXPECT_NEAR(kActual.g, g, 1e-3f);
    EXPECT_NEAR(kActual.b, b, 1e-3f);
    EXPECT_NEAR(kActual.a, a, 1e-3f);
}

} // namespace

TEST_F(ParticleFileTest, EveryKeyOfEachClassIsReadAndConverted)
{
    int iCount = 0;
    BaseParticleSystem* pkFirst =
        Load(std::string(BASE_BLOCK) + DRAWN_BLOCK + TRACE_BLOCK, &iCount);
    ASSERT_EQ(iCount, 3);
    ASSERT_NE(pkFirst, nullptr);
    EXPECT_EQ(pkFirst->m_kName, "Base");
    // The list holds a file's systems in reverse order.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Trace", "Drawn", "Base"}));

    const BaseParticleSystem& b = *pkFirst;
    EXPECT_EQ(b.GetClassId(), PARTICLE_ID_BASE);
    EXPECT_STREQ(b.GetClassName(), "-NotAParticleSystem-");
    EXPECT_EQ(b.m_iPoolSize, 40);
    EXPECT_EQ(b.GetFreeCount(), 40);
    EXPECT_EQ(b.m_iShape, 5);
    EXPECT_EQ(b.m_iAutoDestroy, 1);
    EXPECT_EQ(b.m_iEmitting, 1);
    EXPECT_EQ(b.m_iOneShot, 0);
    EXPECT_EQ(b.m_kTotalAcceleration, NiVec3(1.5f, -7.5f, 3.0f));
    EXPECT_NEAR(b.m_fYaw, PI / 2, 1e-5f);
    EXPECT_NEAR(b.m_fYawSpread, PI / 4, 1e-5f);
    EXPECT_NEAR(b.m_fPitch, PI, 1e-5f);
    EXPECT_NEAR(b.m_fPitchSpread, PI / 18, 1e-5f);
    EXPECT_FLOAT_EQ(b.m_fSpeed, 0.00001f);
    EXPECT_FLOAT_EQ(b.m_fSpeedSpread, 2.0f);
    EXPECT_FLOAT_EQ(b.m_fLife, 1.5f);
    EXPECT_FLOAT_EQ(b.m_fLifeSpread, 0.5f);
    ExpectColour(b.m_kStartColour, 1.0f, 0.502f, 0.0f, 1.0f);
    ExpectColour(b.m_kStartColourSpread, 0.2f, 0, 0, 0);
    ExpectColour(b.m_kEndColour, 0, 0, 1.0f, 0);
    ExpectColour(b.m_kEndColourSpread, 0, 0, 0, 0.1f);
    EXPECT_EQ(b.m_iCreationRate, 30);
    EXPECT_EQ(b.m_iCreationRateSpread, 1);  // 0 becomes 1 once loaded
    EXPECT_FLOAT_EQ(b.m_fParticleScale, 2.0f);
    EXPECT_FLOAT_EQ(b.m_fStartSize, 0.00002f);
    EXPECT_FLOAT_EQ(b.m_fStartSizeSpread, 0.1f);
    EXPECT_FLOAT_EQ(b.m_fEndSize, 0.00001f);
    EXPECT_FLOAT_EQ(b.m_fEndSizeSpread, 0.2f);

    auto* d = dynamic_cast<ParticleSystem*>(m_kManager.FindByName("Drawn"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetClassId(), PARTICLE_ID_DRAWN);
    EXPECT_EQ(d->m_iShape, SHAPE_QUAD_2SIDED);
    EXPECT_EQ(d->m_kParentNodeName, "Wheel");
    EXPECT_EQ(d->m_iUpdateParentNode, 1);
    EXPECT_EQ(d->GetNode()->m_localTranslate, NiVec3(0.5f, -0.25f, 1.0f));
    EXPECT_EQ(d->m_kTexture, "smoke.tga");
    EXPECT_EQ(d->m_iTextureMode, 1);
    EXPECT_EQ(d->m_iTextureFilter, 2);
    EXPECT_EQ(d->m_iTextureApply, 1);
    EXPECT_EQ(d->m_iAlphaBlending, 1);
    EXPECT_EQ(d->m_iAlphaTesting, 1);
    EXPECT_EQ(d->m_iSourceFactor, 0);       // ALPHA_ONE is 0
    EXPECT_EQ(d->m_iDestinationFactor, 1);  // ALPHA_ZERO is 1
    EXPECT_EQ(d->m_iTestFunction, 4);
    EXPECT_EQ(d->m_iTestReference, 16);
    EXPECT_EQ(d->m_iVertexColour, 1);
    EXPECT_EQ(d->m_iLightingMode, 1);
    EXPECT_EQ(d->m_iSourceMode, 2);
    EXPECT_STREQ(d->GetNode()->GetNameText(), "Drawn");
    EXPECT_STREQ(d->GetGeometry()->GetObject()->GetNameText(), "Drawn_PGeom");
    EXPECT_EQ(d->GetNode()->GetParent(), m_spRoot->FindObjectNamed("Wheel"));

    TraceParticleSystem* t = AsTraceSystem(m_kManager.FindByName("Trace"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(AsTraceSystem(d), nullptr);
    EXPECT_EQ(AsTraceSystem(pkFirst), nullptr);
    EXPECT_EQ(t->GetClassId(), PARTICLE_ID_TRACE);
    EXPECT_EQ(t->m_iStartTransparent, 0);
    EXPECT_EQ(t->m_iShape, SHAPE_TRACE);
    // A trace never moves: its emission values and forces are cleared when it finishes.
    EXPECT_FLOAT_EQ(t->m_fSpeed, 0.00001f);
    EXPECT_FLOAT_EQ(t->m_fYaw, 0.0f);
    EXPECT_FLOAT_EQ(t->m_fLife, 8.0f);
    EXPECT_EQ(t->m_iEmitting, 0);
    EXPECT_TRUE(m_kBoxes.empty());
}

TEST_F(ParticleFileTest, NamedConstantsExistOnlyWhileTheManagerIsInitialised)
{
    struct Case {
        const char* m_pcName;
        int m_iValue;
    } kCases[] = {{"YES", 1}, {"NO", 0}, {"DEFAULT", -1}, {"ALPHA_ONE", 0}, {"ALPHA_ZERO", 1},
                  {"ALPHA_INVSRCALPHA", 7}, {"ALPHA_SRCALPHASAT", 10}, {"TEST_NEVER", 7},
                  {"APPLY_MODULATE", 2}, {"FILTER_BILERP_MIPNEAREST", 5}, {"SOURCE_AMB_DIFF", 2},
                  {"LIGHTING_E_A_D", 1}, {"POINT", 0}, {"BILLBOARD", 5}, {"EMITTER", 7}};
    int iCount = 0;
    GetParticleConstants(iCount);
    EXPECT_EQ(iCount, 43);
    GlobalScriptManager* pkScript = GetGlobalScriptManager();
    for (const Case& c : kCases) {
        ScriptProperty* pkVariable = pkScript->FindProperty(c.m_pcName);
        ASSERT_NE(pkVariable, nullptr) << c.m_pcName;
        EXPECT_EQ(pkVariable->GetType(), SCRIPT_INT);
        EXPECT_EQ(*static_cast<int*>(pkVariable->GetTarget()), c.m_iValue) << c.m_pcName;
    }
    m_kManager.RemoveConstants();
    for (const Case& c : kCases)
        EXPECT_EQ(pkScript->FindProperty(c.m_pcName), nullptr) << c.m_pcName;
    // Without them a named value fails its block.
    EXPECT_EQ(Load("NEW -NotAParticleSystem-\n{\nSYSTEM_SHAPE_TYPE EMITTER\n}\n"), nullptr);
}

TEST_F(ParticleFileTest, NewLinesAndClassNames)
{
    struct Case {
        const char* m_pcText;
        int m_iCount;
        const char* m_pcClass;
    } kCases[] = {
        // Both the "NEW " test and the class lookup ignore letter case.
        {"  \tnew particlesystem\n{\nSYSTEM_NAME \"a\"\n}\n", 1, "ParticleSystem"},
        {"NEW TRACEPARTICLESYSTEM\n{\nPARENT_NODE_NAME \"x\"\n}\n", 1, "TraceParticleSystem"},
        // A blank after the class name is part of the name: no such class.
        {"NEW ParticleSystem \n{\nSYSTEM_NAME \"a\"\n}\n", 0, nullptr},
        {"NEW\tParticleSystem\n{\n}\n", 0, nullptr},
        {"RENEW ParticleSystem\n{\n}\n", 0, nullptr},
        // A block may end at the end of the file.
        {"NEW -NotAParticleSystem-\n{\nSYSTEM_NAME \"open\"", 1, "-NotAParticleSystem-"},
    };
    for (const Case& c : kCases) {
        int iCount = -1;
        BaseParticleSystem* pkFirst = Load(c.m_pcText, &iCount);
        EXPECT_EQ(iCount, c.m_iCount) << c.m_pcText;
        if (c.m_pcClass) {
            ASSERT_NE(pkFirst, nullptr) << c.m_pcText;
            EXPECT_STREQ(pkFirst->GetClassName(), c.m_pcClass);
        } else {
            EXPECT_EQ(pkFirst, nullptr) << c.m_pcText;
        }
        m_kManager.Clear();
    }
}

TEST_F(ParticleFileTest, BadBlocksAreDroppedAndReadingGoesOn)
{
    struct Case {
        const char* m_pcLine;
    } kCases[] = {
        {"TEXTURE \"a.tga\""},            // a key of ParticleSystem only
        {"NOT_A_KEY 1"},                  // unknown key
        {"SPEED fast"},                   // no number and no variable
        {"SPEED 1e999"},                  // not a finite number
        {"START_COLOR <1,2,3>"},          // three components for four
        {"SYSTEM_NB_OF_PARTICLES -5"},    // negative count
        {"CREATION_RATE -1"},             // negative rate
        {"LIFE_TIME -inf"},
    };
    for (const Case& c : kCases) {
        int iCount = -1;
        const std::string kText = std::string("NEW -NotAParticleSystem-\n{\nSYSTEM_NAME \"bad\"\n") +
                                  c.m_pcLine + "\nSYSTEM_NAME \"still bad\"\n}\n"
                                  "NEW -NotAParticleSystem-\n{\nSYSTEM_NAME \"good\"\n}\n";
        BaseParticleSystem* pkFirst = Load(kText, &iCount);
        EXPECT_EQ(iCount, 1) << c.m_pcLine;
        ASSERT_NE(pkFirst, nullptr) << c.m_pcLine;
        EXPECT_EQ(pkFirst->m_kName, "good");
        EXPECT_EQ(ListNames(), std::vector<std::string>{"good"});
        m_kManager.Clear();
    }
    int iCount = -1;
    EXPECT_EQ(m_kManager.LoadFile((m_kFolder / "missing.psys").string().c_str(), iCount), nullptr);
    EXPECT_EQ(iCount, 0);
}

TEST_F(ParticleFileTest, CountsAreCutToWhatTheGeometryHolds)
{
    struct Case {
        const char* m_pcClass;
        const char* m_pcShape;
        int m_iPool;
    } kCases[] = {{"-NotAParticleSystem-", "POINT", 65535},
                  {"ParticleSystem", "LINE", 65535 / 2},
                  {"ParticleSystem", "QUAD", 65535 / 6},
                  {"ParticleSystem", "BILLBOARD", 65535}};
    for (const Case& c : kCases) {
        BaseParticleSystem* pkSystem =
            Load(std::string("NEW ") + c.m_pcClass + "\n{\nSYSTEM_NB_OF_PARTICLES 1000000\n"
                 "SYSTEM_SHAPE_TYPE " + c.m_pcShape + "\nCREATION_RATE 99999999\n}\n");
        ASSERT_NE(pkSystem, nullptr) << c.m_pcShape;
        EXPECT_EQ(pkSystem->m_iPoolSize, c.m_iPool) << c.m_pcShape;
        EXPECT_EQ(pkSystem->GetFreeCount(), c.m_iPool) << c.m_pcShape;
        EXPECT_EQ(pkSystem->m_iCreationRate, PARTICLE_RATE_MAX);
        m_kManager.Clear();
    }
    // A drawn system of the trace's shape, or of no shape at all, is not kept.
    EXPECT_EQ(Load("NEW ParticleSystem\n{\nSYSTEM_SHAPE_TYPE 6\n}\n"), nullptr);
    EXPECT_EQ(Load("NEW ParticleSystem\n{\nSYSTEM_SHAPE_TYPE 9\n}\n"), nullptr);
    EXPECT_EQ(m_kManager.GetSystemCount(), 0u);
}

TEST_F(ParticleFileTest, FactoryKeepsTheFirstRegistrationOfAName)
{
    ParticleSystemFactory& kFactory = ParticleSystemFactory::Get();
    ParticleSystemCreator pfnDrawn = kFactory.Find("particlesystem");
    ASSERT_NE(pfnDrawn, nullptr);
    kFactory.Register("PARTICLESYSTEM", [](ParticleSystemManager&) -> BaseParticleSystem* {
        return nullptr;
    });
    EXPECT_EQ(kFactory.Find("ParticleSystem"), pfnDrawn);
    EXPECT_EQ(kFactory.Find("ParticleSystem "), nullptr);
}

#ifdef KART_PARTICLE_DATA_DIR
TEST_F(ParticleFileTest, SampleFilesLoadAndEmit)
{
    // The wheel effects provide these variables while they load the files; the systems
    // hang on the kart's node, here a child of the root.
    m_spRoot->AssignName("SeenGraphNode");
    NiRef<NiNode> spKart = new NiNode;
    spKart->AssignName("Kart #0");
    m_spRoot->InsertChild(spKart);
    int iKart = 0, iWheel = 1, iLeft = 1;
    float fX = 0.4f, fY = 0.1f, fZ = -0.3f, fWidth = 0.35f;
    GlobalScriptManager* pkScript = GetGlobalScriptManager();
    pkScript->AddProperty("current_kart", ScriptBinding::BindInt(&iKart));
    pkScript->AddProperty("current_whell", ScriptBinding::BindInt(&iWheel));
    pkScript->AddProperty("leftWheels", ScriptBinding::BindInt(&iLeft));
    pkScript->AddProperty("current_kart_X_ajust", ScriptBinding::BindFloat(&fX));
    pkScript->AddProperty("current_kart_Y_ajust", ScriptBinding::BindFloat(&fY));
    pkScript->AddProperty("current_kart_Z_ajust", ScriptBinding::BindFloat(&fZ));
    pkScript->AddProperty("current_wheel_width", ScriptBinding::BindFloat(&fWidth));
    struct Case {
        const char* m_pcFile;
        int m_iSystems;
        const char* m_pcFirst;
    } kCases[] = {{"tiretracks.psys", 1, "TireTrack"}, {"tiretracks_raining.psys", 1, "WetTireTrack"},
                  {"smoke.psys", 1, "KartSmoke"},      {"dirt.psys", 1, "WheelDirt"},
                  {"rain.psys", 2, "RainSpray"},       {"sand.psys", 2, "SandGrains"},
                  {"snow.psys", 1, "SnowSpray"}};
    for (const Case& c : kCases) {
        const std::string kPath = std::string(KART_PARTICLE_DATA_DIR) + "/" + c.m_pcFile;
        int iCount = 0;
        BaseParticleSystem* pkFirst = m_kManager.LoadFile(kPath.c_str(), iCount);
        EXPECT_EQ(iCount, c.m_iSystems) << c.m_pcFile;
        ASSERT_NE(pkFirst, nullptr) << c.m_pcFile;
        EXPECT_EQ(pkFirst->m_kName, c.m_pcFirst);
        EXPECT_TRUE(m_kBoxes.empty()) << c.m_pcFile << ": " << (m_kBoxes.empty() ? "" : m_kBoxes[0]);
        auto* pkDrawn = dynamic_cast<ParticleSystem*>(pkFirst);
        ASSERT_NE(pkDrawn, nullptr);
        EXPECT_EQ(pkDrawn->GetNode()->m_localTranslate, NiVec3(fX, fY, fZ)) << c.m_pcFile;
        EXPECT_EQ(pkDrawn->GetNode()->GetParent(), spKart.Get()) << c.m_pcFile;
        pkFirst->StartEmitting();
        for (int i = 1; i <= 40; ++i)
            m_kManager.UpdateAll(0.05f * static_cast<float>(i));
        EXPECT_GT(pkFirst->GetLiveCount(), 0) << c.m_pcFile;
        m_kManager.Clear();
        m_kManager.Init(m_spRoot);
    }
    for (const char* pcName : {"current_kart", "current_whell", "leftWheels", "current_kart_X_ajust",
                               "current_kart_Y_ajust", "current_kart_Z_ajust", "current_wheel_width"})
        pkScript->RemoveProperty(pcName);
}
#endif
