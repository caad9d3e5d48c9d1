// Race cameras: the camera script read into rigs, each camera type following a moving
// kart over time, and free look from mouse-style turns.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/render/NiCamera.h"
#include "game/scene/CCameraManager.h"
#include "game/scene/IRaceSceneContext.h"
#include "platform/win32/Win32Debug.h"

namespace fs = std::filesystem;

namespace {

struct OneKart : IKartSet {
    NiRef<NiNode> m_spNode = new NiNode();
    int GetKartCount() const override { return 1; }
    void SetKartCount(int) override {}
    NiNode* GetKartNode(int i) const override { return i == 0 ? m_spNode.Get() : nullptr; }
    void Update(float) override {}
};

void Near(const NiVec3& a, const NiVec3& b, const char* pcWhat, int iRow)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << pcWhat << " row " << iRow;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << pcWhat << " row " << iRow;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << pcWhat << " row " << iRow;
}

struct CameraTest : ::testing::Test {
    fs::path m_kDir;
    OneKart m_kKart;
    NiRef<NiCamera> m_spCamera = new NiCamera();
    NiRef<NiNode> m_spRoot = new NiNode();
    CCameraManager m_kManager;

    void SetUp() override {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        m_kDir = fs::temp_directory_path() / ("camera_test_" + std::to_string(::getpid()));
        fs::create_directories(m_kDir);
        m_kManager.SetCameras(m_spCamera, nullptr);
        m_kManager.SetSceneRoot(m_spRoot);
        m_kManager.SetKartSet(&m_kKart);
        m_kManager.SetFlyByFiles((m_kDir / "none.nif").string(), (m_kDir / "none.nif").string());
    }
    void TearDown() override {
        m_kManager.Unload();
        CCameraRig::SetReverseSwitch(false);
        KartSetDebugOutputSink(nullptr);
        fs::remove_all(m_kDir);
    }
    void StartWithScript(const std::string& kText) {
        const std::string kFile = (m_kDir / "camera.txt").string();
        std::ofstream(kFile) << kText;
        m_kManager.SetScriptFile(kFile);
        m_kManager.Load();
        m_kManager.Start();
    }
};

TEST_F(CameraTest, ScriptCamerasOfTypeOneBecomeKartCamerasInOrder) {
    StartWithScript(
        "Camera0.Type 1\nCamera0.Attenuation 1\nCamera0.Pos <0,2,-4>\nCamera0.LookAt <0,1,2>\n"
        "Camera1.Type 3\nCamera1.ReplayOnly 1\n"
        "Camera2.Type 1\nCamera2.Physic 1\nCamera2.ReplayOnly 1\n"
        "Camera5.Type 1\nCamera5.Attenuation 0.25\n");
    EXPECT_TRUE(m_kManager.GetScriptError().empty());
    CCameraEntry* pkKart = m_kManager.GetEntry(0, CCameraEntry::KART);
    ASSERT_TRUE(pkKart);
    ASSERT_EQ(pkKart->GetRigCount(), 3);
    EXPECT_FLOAT_EQ(pkKart->GetRig(0)->GetEyeBlend(), 1.0f);
    EXPECT_FLOAT_EQ(pkKart->GetRig(2)->GetEyeBlend(), 0.25f);
    EXPECT_TRUE(static_cast<CFollowCamera*>(pkKart->GetRig(1))->IsPhysicsEnabled());
    EXPECT_TRUE(m_kManager.IsReplayOnlyCamera(1, 1));
    EXPECT_FALSE(m_kManager.IsReplayOnlyCamera(1, 0));
    EXPECT_TRUE(m_kManager.IsReplayOnlyCamera(2, 0));
    // No markers and no fly-by paths: those groups are empty and cannot be selected.
    EXPECT_FALSE(m_kManager.SelectGroup(2, -1));
    EXPECT_FALSE(m_kManager.SelectGroup(3, 0));
    EXPECT_EQ(m_kManager.GetCurrentGroup(), 1);
}

TEST_F(CameraTest, AMissingOrDamagedScriptBuildsNothingButTheFreeLook) {
    // A marker and a kart that a full start would build trackside cameras on.
    NiRef<NiNode> spMarker = new NiNode();
    spMarker->AssignName("follow cam01");
    spMarker->m_localTranslate = NiVec3(5, 3, 5);
    m_spRoot->InsertChild(spMarker);
    m_kKart.m_spNode->m_localTranslate = NiVec3(1, 0, 2);
    m_kKart.m_spNode->UpdateSubtree(0.0f);
    for (const char* pcText : {"", "Camera0.Type one\n"}) {
        SCOPED_TRACE(*pcText ? "damaged" : "missing");
        NiFrustum kFrustum;
        kFrustum.m_fNear = 0.5f;
        kFrustum.m_fFar = 60.0f;
        m_spCamera->SetFrustum(kFrustum);
        if (*pcText)
            StartWithScript(pcText);
        else {
            m_kManager.SetScriptFile((m_kDir / "missing.txt").string());
            m_kManager.Load();
            m_kManager.Start();
        }
        EXPECT_FALSE(m_kManager.GetScriptError().empty());
        // Kart 0's free look and nothing else: no kart, trackside or fly-by group.
        ASSERT_TRUE(m_kManager.GetEntry(0, CCameraEntry::FREE_LOOK));
        EXPECT_EQ(m_kManager.GetEntry(0, CCameraEntry::FREE_LOOK)->GetRigCount(), 1);
        for (int g : {1, 2, 3})
            EXPECT_EQ(m_kManager.GetEntry(0, g), nullptr) << g;
        EXPECT_EQ(m_kManager.GetTargetKart(), -1);
        EXPECT_FALSE(m_kManager.SelectGroup(1, 0));
        EXPECT_FALSE(m_kManager.SelectGroup(2, -1));
        // The marker stays where it was; the frustum is the camera's own.
        EXPECT_EQ(spMarker->GetParent(), m_spRoot.Get());
        EXPECT_FLOAT_EQ(m_spCamera->GetFrustum().m_fNear, 0.5f);
        EXPECT_FLOAT_EQ(m_spCamera->GetFrustum().m_fFar, 60.0f);
        // Following kart 0 reaches its free look, whose rig moves nothing.
        m_kManager.SetTargetKart(0);
        const NiVec3 kBefore = m_spCamera->m_worldTranslate;
        EXPECT_TRUE(m_kManager.SelectGroup(0, 0));
        m_kManager.Update(1.0f);
        Near(m_spCamera->m_worldTranslate, kBefore, "camera", 0);
        m_kManager.Unload();
    }
}

TEST_F(CameraTest, FollowCameraKeepsItsOffsetBehindAMovingKart) {
    // Attenuation 1: no smoothing, so the eye sits at the offset in the kart's frame and
    // the height is pulled towards target height + (eye - target) height.
    StartWithScript("Camera0.Type 1\nCamera0.Attenuation 1\nCamera0.Pos <-4,2,0>\nCamera0.LookAt <2,1,0>\n");
    CCameraRig* pkRig = m_kManager.GetCurrentRig();
    ASSERT_TRUE(pkRig);
    const struct { float t; NiVec3 kart; NiVec3 eye; NiVec3 target; } kRows[] = {
        {0.1f, {0, 0, 0}, {-4, 2, 0}, {2, 1, 0}},
        {0.2f, {5, 0, 0}, {1, 2, 0}, {7, 1, 0}},
        {0.3f, {10, 1, 3}, {6, 3, 3}, {12, 2, 3}},
    };
    int iRow = 0;
    for (const auto& r : kRows) {
        m_kKart.m_spNode->m_localTranslate = r.kart;
        m_kKart.m_spNode->UpdateSubtree(0.0f);
        m_kManager.Update(r.t);
        Near(pkRig->GetEye(), r.eye, "eye", iRow);
        Near(pkRig->GetTarget(), r.target, "target", iRow);
        Near(m_kManager.GetCameraNode()->m_localTranslate, r.eye, "anchor", iRow);
        ++iRow;
    }
}

TEST_F(CameraTest, RigTypesFollowATargetAsATable) {
    NiRef<NiNode> spKart = new NiNode();
    NiRef<NiNode> spMarker = new NiNode();
    spMarker->m_localTranslate = NiVec3(0, 5, 0);
    NiRef<NiNode> spAnchor = new NiNode();
    NiRef<NiCamera> spCamera = new NiCamera();
    spAnchor->InsertChild(spCamera);

    CTracksideCamera kTrackside;
    kTrackside.Set(spMarker, spKart);
    CAttachedCamera kAttached;
    kAttached.Set(spKart, NiVec3(0, 2, 0), NiVec3(0, 2, 1), false);
    for (CCameraRig* pkRig : {static_cast<CCameraRig*>(&kTrackside), static_cast<CCameraRig*>(&kAttached)}) {
        pkRig->SetAnchor(spAnchor);
        pkRig->SetTargetNode(spCamera);
        pkRig->SetUp(0, 1, 0);
    }
    // Trackside: blends 1, eye fixed at the marker, target on the kart. Attached: eye
    // blend 0.6 towards the new eye, target unblended.
    const struct { NiVec3 kart; NiVec3 sideTarget; NiVec3 attachedEye; NiVec3 attachedTarget; } kRows[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 1.2f, 0}, {0, 2, 1}},
        {{10, 0, 0}, {10, 0, 0}, {6, 1.68f, 0}, {10, 2, 1}},
        {{10, 0, 10}, {10, 0, 10}, {8.4f, 1.872f, 6}, {10, 2, 11}},
    };
    int iRow = 0;
    for (const auto& r : kRows) {
        spKart->m_localTranslate = r.kart;
        spKart->UpdateSubtree(0.0f);
        kTrackside.Update(0.0f);
        Near(kTrackside.GetEye(), NiVec3(0, 5, 0), "trackside eye", iRow);
        Near(kTrackside.GetTarget(), r.sideTarget, "trackside target", iRow);
        kAttached.Update(0.0f);
        Near(kAttached.GetEye(), r.attachedEye, "attached eye", iRow);
        Near(kAttached.GetTarget(), r.attachedTarget, "attached target", iRow);
        ++iRow;
    }
    // Reverse view mirrors the eye through the target in the horizontal plane.
    kTrackside.SetReverseView(true);
    Near(kTrackside.GetEye(), NiVec3(20, 5, 20), "mirrored eye", 0);
}

TEST_F(CameraTest, PointListIsAWeightedMean) {
    CCameraPointList kList;
    auto* pkA = new CFixedPointSource();
    pkA->Set(NiVec3(0, 0, 0), 2.0f);
    auto* pkB = new CFixedPointSource();
    pkB->Set(NiVec3(6, 0, 0), 1.0f);
    kList.Add(pkA);
    kList.Add(pkB);
    kList.Update(0.0f);
    Near(kList.GetPoint(), NiVec3(2, 0, 0), "mean", 0);
}

TEST_F(CameraTest, FreeLookTurnsAndMovesAlongItsView) {
    StartWithScript("Camera0.Type 1\n");
    ASSERT_TRUE(m_kManager.SelectGroup(0, 0));
    CFreeLookController* pkFree = m_kManager.GetFreeLook();
    NiNode* pkNode = m_kManager.GetCameraNode();
    const NiVec3 kStart = pkNode->m_localTranslate;
    // A mouse at x = 50 turns the view by 0.02 × 50 = 1 radian about the vertical.
    pkFree->Reset();
    pkFree->Turn(0.02f, 50.0f);
    pkFree->Pitch(0.02f, 0.0f);
    NiMat3 kExpected;
    kExpected.MakeRotation(1.0f, NiVec3(0, 1, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pkNode->m_localRotate.GetEntry(r, c), kExpected.GetEntry(r, c), 1e-5f);
    // Moving forward goes 0.1 × 40 × 1 units along the turned node's own z axis.
    pkFree->MoveForward(0.1f, 1.0f);
    const NiVec3 kStep = pkNode->m_localTranslate - kStart;
    EXPECT_NEAR(kStep.Length(), 4.0f, 1e-4f);
    EXPECT_NEAR(kStep.x, 4.0f * kExpected.GetEntry(0, 2), 1e-4f);
    EXPECT_NEAR(kStep.z, 4.0f * kExpected.GetEntry(2, 2), 1e-4f);
    EXPECT_NE(kStep.x, 0.0f);
    pkFree->MoveUp(0.1f, 1.0f);
    EXPECT_NEAR((pkNode->m_localTranslate - kStart).y, 2.0f, 1e-4f);
}

}  // namespace
