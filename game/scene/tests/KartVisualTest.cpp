// Kart visual and kart shadow: a generated kart model taken apart, posed from kart frames,
// steered, faded, lit and shadowed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/geometry/NiGeometryData.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/CKartShadows.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/tests/KartTestSupport.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Win32Debug.h"

using namespace karttest;

namespace {

class FakeKartWorld : public IKartPhysicsQuery, public IKartSounds, public IKartRaceEvents {
public:
    bool IsKartFrozen(int i) const override { return m_bFrozen && i >= 0; }
    void AttachKartSounds(int i, NiNode*) override { m_kAttached.push_back(i); }
    void ReleaseKartSounds(int i) override { m_kReleased.push_back(i); }
    void OnKartLeft(int i) override { m_kLeft.push_back(i); }
    bool m_bFrozen = false;
    std::vector<int> m_kAttached, m_kReleased, m_kLeft;
};

class KartVisualTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterAllEngineClasses();
        m_kLinks.pkPhysics = &m_kWorld;
        m_kLinks.pkSounds = &m_kWorld;
        m_kLinks.pkEvents = &m_kWorld;
        m_kLinks.pkSettings = &m_kSettings;
    }
    // A visual on a fresh model.
    std::unique_ptr<CKartVisual> MakeVisual(int iKart, const KartModelOptions& kOptions = {}) {
        m_spModel = MakeKartModel(kOptions);
        auto* pkRoot = static_cast<NiNode*>(m_spModel->FindObjectNamed("Scene Root"));
        return std::make_unique<CKartVisual>(nullptr, iKart, pkRoot, m_kLinks);
    }

    FakeKartWorld m_kWorld;
    CRenderSettings m_kSettings;
    KartSceneLinks m_kLinks;
    NiRef<NiNode> m_spModel;
};

TEST_F(KartVisualTest, ModelIsTakenApartIntoBodyAndFreeWheels) {
    auto spVisual = MakeVisual(3);
    ASSERT_TRUE(spVisual->IsValid());
    NiNode* pkRoot = spVisual->GetKartRoot();
    EXPECT_STREQ(pkRoot->GetNameText(), "Kart #3");
    EXPECT_TRUE(NearVec(pkRoot->m_localTranslate, {0, 0.3f, 0}));
    EXPECT_TRUE(NearVec(pkRoot->FindObjectNamed("chassis")->m_localTranslate, {0, 0, 0}));
    EXPECT_TRUE(NearVec(spVisual->GetPilotNode()->m_localTranslate, {0, 0.5f, 0}));
    EXPECT_EQ(pkRoot->FindObjectNamed("Biped Object"), nullptr);
    EXPECT_EQ(pkRoot->FindObjectNamed("Bip01 Footsteps"), nullptr);
    EXPECT_TRUE(NearVec(pkRoot->FindObjectNamed("kartboundbox")->m_localTranslate, {0, 0, 0}));
    for (int e = 0; e < 4; ++e) {
        NiNode* pkWheel = spVisual->GetWheel(e);
        ASSERT_TRUE(pkWheel);
        EXPECT_EQ(pkWheel->GetParent(), spVisual->GetParentNode());
        EXPECT_EQ(pkRoot->FindObjectNamed(pkWheel->GetNameText()), nullptr);
    }
    EXPECT_STREQ(spVisual->GetWheel(1)->GetNameText(), "Kart #3-roue02");
    EXPECT_TRUE(NearVec(spVisual->GetWheelOffset(0), {0.5f, -0.2f, 0.6f}));
    // A racing kart has its sounds and a shadow under the parent node.
    EXPECT_EQ(m_kWorld.m_kAttached, std::vector<int>{3});
    ASSERT_TRUE(spVisual->GetShadow());
    EXPECT_EQ(spVisual->GetShadow()->GetPlane()->GetParent(), spVisual->GetParentNode());
    EXPECT_TRUE(spVisual->GetShadow()->IsVisible());
    spVisual.reset();
    EXPECT_EQ(m_kWorld.m_kReleased, std::vector<int>{3});
}

TEST_F(KartVisualTest, AFrameMovesChassisAndWheelsAndSteeringTurnsTheWheel) {
    auto spVisual = MakeVisual(0);
    CReplayFrame kFrame;
    kFrame.m_kPosition = NiVec3(10, 1, -4);
    kFrame.m_kRotation = NiQuat(std::cos(0.5f), 0, std::sin(0.5f), 0);  // 1 rad about y
    for (int e = 0; e < 4; ++e) kFrame.m_akWheelPosition[e] = NiVec3(10.0f + e, 0.2f, -4);
    kFrame.m_akWheelRotation[2] = NiQuat(std::cos(0.25f), std::sin(0.25f), 0, 0);
    kFrame.m_fSteering = 0.4f;
    spVisual->ApplyFrame(kFrame);
    spVisual->Update(0.5f);
    NiNode* pkRoot = spVisual->GetKartRoot();
    EXPECT_TRUE(NearVec(pkRoot->m_worldTranslate, {10, 1, -4}));
    EXPECT_TRUE(NearMat(pkRoot->m_worldRotate, kFrame.m_kRotation.ToRotation()));
    EXPECT_TRUE(NearVec(spVisual->GetWheel(3)->m_worldTranslate, {13, 0.2f, -4}));
    EXPECT_TRUE(NearMat(spVisual->GetWheel(2)->m_worldRotate, kFrame.m_akWheelRotation[2].ToRotation()));
    // The steering wheel turns by minus the steering about its y axis.
    NiMat3 kTurn;
    kTurn.MakeYRotation(-0.4f);
    EXPECT_TRUE(NearMat(spVisual->GetSteeringWheel()->m_localRotate, kTurn));
    // A hidden kart is not updated: its world pose is its local one.
    spVisual->SetVisible(false);
    EXPECT_TRUE(spVisual->GetParentNode()->GetAppCulledFlag());
    kFrame.m_kPosition = NiVec3(20, 1, -4);
    spVisual->ApplyFrame(kFrame);
    spVisual->Update(0.6f);
    EXPECT_TRUE(NearVec(pkRoot->m_worldTranslate, {20, 1, -4}));
}

TEST_F(KartVisualTest, FadesAndTranslucency) {
    auto spVisual = MakeVisual(2);
    spVisual->Update(1.0f);
    spVisual->SetTranslucent(CKartVisual::FADE_HALF);
    auto* pkAlpha = static_cast<NiAlphaProperty*>(
        spVisual->GetParentNode()->FindPropertyOfType(NiProperty::ALPHA));
    ASSERT_TRUE(pkAlpha);
    EXPECT_TRUE(pkAlpha->GetAlphaBlending());
    EXPECT_EQ(pkAlpha->GetTestRef(), 250);
    auto* pkBody = static_cast<NiGeometry*>(spVisual->GetKartRoot()->FindObjectNamed("body"));
    const uint16_t usChanges = pkBody->ModelData()->GetChangeCount();
    spVisual->Update(1.3f);
    EXPECT_NEAR(spVisual->GetAlpha(), 0.7f, 1e-5f);
    EXPECT_NEAR(pkBody->ModelData()->GetColors()[0].a, 0.7f, 1e-5f);
    EXPECT_NE(pkBody->ModelData()->GetChangeCount(), usChanges);
    auto* pkShadow = static_cast<NiGeometry*>(spVisual->GetShadow()->GetPlane());
    EXPECT_NEAR(pkShadow->ModelData()->GetColors()[0].a, 0.6f * 0.7f, 1e-5f);
    spVisual->Update(1.6f);
    // A half fade stops once at or below 0.5 and keeps its alpha property.
    EXPECT_NEAR(spVisual->GetAlpha(), 0.4f, 1e-5f);
    EXPECT_EQ(spVisual->GetFadeMode(), CKartVisual::FADE_NONE);
    EXPECT_EQ(spVisual->GetParentNode()->FindPropertyOfType(NiProperty::ALPHA), pkAlpha);
    // A withdrawal fade ends with the kart gone.
    spVisual->SetTranslucent(CKartVisual::FADE_WITHDRAW);
    spVisual->Update(1.8f);
    EXPECT_TRUE(m_kWorld.m_kLeft.empty());
    spVisual->Update(2.2f);
    EXPECT_EQ(spVisual->GetFadeMode(), CKartVisual::FADE_DONE);
    EXPECT_EQ(m_kWorld.m_kLeft, std::vector<int>{2});
    // Translucency puts a non-blending alpha back at full alpha.
    spVisual->EnableTranslucency();
    EXPECT_FLOAT_EQ(spVisual->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(pkBody->ModelData()->GetColors()[2].a, 1.0f);
    auto* pkOpaque = static_cast<NiAlphaProperty*>(
        spVisual->GetParentNode()->FindPropertyOfType(NiProperty::ALPHA));
    EXPECT_FALSE(pkOpaque->GetAlphaBlending());
    EXPECT_TRUE(pkOpaque->GetNoSorter());
}

TEST_F(KartVisualTest, GhostHasNoShadowNoSoundsAndHalfAlpha) {
    auto spGhost = MakeVisual(CKartVisual::GHOST);
    ASSERT_TRUE(spGhost->IsValid());
    EXPECT_EQ(spGhost->GetShadow(), nullptr);
    EXPECT_TRUE(m_kWorld.m_kAttached.empty());
    EXPECT_FLOAT_EQ(spGhost->GetAlpha(), 0.5f);
    auto* pkBody = static_cast<NiGeometry*>(spGhost->GetKartRoot()->FindObjectNamed("body"));
    EXPECT_FLOAT_EQ(pkBody->ModelData()->GetColors()[1].a, 0.5f);
    EXPECT_EQ(spGhost->GetKartRoot()->FindObjectNamed("kartboundbox"), nullptr);
    EXPECT_EQ(spGhost->GetKartRoot()->FindObjectNamed("kartvolume"), nullptr);
    EXPECT_STREQ(spGhost->GetKartRoot()->GetNameText(), "Kart #-1");
}

TEST_F(KartVisualTest, ModelWithoutChassisIsRefusedWithAMessage) {
    std::string kLog;
    KartDebugSink kOld = KartSetDebugOutputSink([&](const char* pc) { kLog += pc; });
    auto spVisual = MakeVisual(1, {.bChassis = false});
    KartSetDebugOutputSink(kOld);
    EXPECT_FALSE(spVisual->IsValid());
    EXPECT_NE(kLog.find("\"chassis\""), std::string::npos);
    // Everything is a no-op on a refused model.
    spVisual->ApplyFrame(CReplayFrame());
    spVisual->Update(1.0f);
    spVisual->SetupLights();
    spVisual->SetShade(0.2f);
    EXPECT_TRUE(m_kWorld.m_kAttached.empty());
}

TEST_F(KartVisualTest, ReflectionsFollowTheSetting) {
    auto spOff = MakeVisual(0);
    spOff->SetupLights();
    EXPECT_EQ(spOff->GetKartRoot()->FindObjectNamed("Direct01"), nullptr);
    EXPECT_EQ(spOff->GetKartRoot()->FindObjectNamed("Direct02"), nullptr);
    auto* pkAlpha = static_cast<NiAlphaProperty*>(
        spOff->GetKartRoot()->FindObjectNamed("body")->FindPropertyOfType(NiProperty::ALPHA));
    EXPECT_EQ(pkAlpha, nullptr);  // only alpha properties already present are replaced

    m_kSettings.m_bKartReflection = true;
    auto spOn = MakeVisual(1);
    spOn->SetupLights();
    NiTextureEffect* pkChassisLight = spOn->GetReflection(0);
    NiTextureEffect* pkHelmetLight = spOn->GetReflection(1);
    ASSERT_TRUE(pkChassisLight && pkHelmetLight);
    EXPECT_EQ(pkChassisLight->m_eFilter, NiTextureModeProperty::FILTER_TRILERP);
    NiAVObject* pkHolder = spOn->GetKartRoot()->FindObjectNamed("reflect casque parent");
    ASSERT_TRUE(pkHolder);
    EXPECT_STREQ(pkHolder->GetParent()->GetNameText(), "casque");
    auto Count = [](NiTextureEffect* pk) {
        int n = 0;
        for (auto* p = &pk->GetAffectedNodeList(); p && !p->IsEmpty(); p = p->GetNext()) ++n;
        return n;
    };
    EXPECT_EQ(Count(pkChassisLight), 2);  // "reflect chassis" and "muffler"
    EXPECT_EQ(Count(pkHelmetLight), 1);
    spOn->SetTranslucent(CKartVisual::FADE_WITHDRAW);  // a fade detaches the reflections
    EXPECT_EQ(Count(pkChassisLight), 0);
}

TEST_F(KartVisualTest, ShadowFollowsItsPointsAndHidesFrozenKarts) {
    NiRef<NiNode> spParent = MakeNode("parent node");
    NiNode* pkChassis = MakeNode("chassis");
    pkChassis->InsertChild(MakeQuad("body", 1.0f, nullptr, 1.0f));
    spParent->InsertChild(pkChassis);
    spParent->UpdateSubtree(0.0f);
    const float fRadius = pkChassis->GetWorldBound()->radius;
    CKartShadows kShadow(4, spParent, m_kLinks);
    kShadow.Load();
    NiTriShape* pkPlane = kShadow.GetPlane();
    ASSERT_TRUE(pkPlane);
    EXPECT_STREQ(pkPlane->GetNameText(), "ShadowPlane");
    EXPECT_EQ(pkPlane->GetParent(), spParent);
    EXPECT_FLOAT_EQ(pkPlane->ModelData()->GetColors()[3].a, 0.6f);
    EXPECT_FLOAT_EQ(kShadow.GetBound().radius, fRadius);
    kShadow.Start();
    EXPECT_TRUE(pkPlane->FindPropertyOfType(NiProperty::ALPHA));
    EXPECT_TRUE(pkPlane->FindPropertyOfType(NiProperty::ZBUFFER));

    // The physics writes the points; the bound centre follows, the radius stays.
    NiVec3* pkPoints = kShadow.GetPoints();
    for (int i = 0; i < 4; ++i) pkPoints[i] = NiVec3(2.0f * i, 1, 4);
    const uint16_t usChanges = pkPlane->ModelData()->GetChangeCount();
    kShadow.Update(1.0f);
    EXPECT_TRUE(NearVec(pkPlane->ModelData()->GetBound().centre, {3, 1, 4}));
    EXPECT_FLOAT_EQ(pkPlane->ModelData()->GetBound().radius, fRadius);
    EXPECT_EQ(pkPlane->ModelData()->GetChangeCount(), static_cast<uint16_t>(usChanges + 1));

    // Hiding a kart the physics still moves leaves the points alone.
    kShadow.SetVisible(true);
    kShadow.SetVisible(false);
    EXPECT_TRUE(NearVec(pkPoints[1], {2, 1, 4}));
    // A frozen kart's shadow goes far below.
    kShadow.SetVisible(true);
    m_kWorld.m_bFrozen = true;
    kShadow.SetVisible(false);
    EXPECT_TRUE(NearVec(pkPoints[2], {0, -1000, 0}));
    // A disabled shadow cannot be shown.
    kShadow.SetEnabled(false);
    kShadow.SetVisible(true);
    EXPECT_FALSE(kShadow.IsVisible());
}

}  // namespace
