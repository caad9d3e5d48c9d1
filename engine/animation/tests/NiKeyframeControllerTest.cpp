// Keyframe controller: moving a node, the time rules of an update, the absolute scale,
// key-time ranges, copies and the record.
#include <gtest/gtest.h>

#include <cfloat>

#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiNode.h"

namespace {

using Key = NiAnimationKey;

class NiKeyframeControllerTest : public AnimationTest {
protected:
    // A controller on a node with linear position keys (0 s at the origin, 2 s at
    // (4, 2, 0)), rotation keys turning 90 degrees about Z and scale keys 1 -> -3.
    void SetUp() override {
        AnimationTest::SetUp();
        m_spNode = new NiNode;
        m_spController = new NiKeyframeController;
        m_spController->SetPositionKeys(
            LinearPositions({{0.0f, {0, 0, 0}}, {2.0f, {4, 2, 0}}}), 2, Key::KEY_LINEAR, false);
        m_spController->SetRotationKeys(KeyArray<NiRotKey>({new NiLinRotKey(0.0f, AboutZ(0)),
                                                            new NiLinRotKey(2.0f, AboutZ(90))}),
                                        2, Key::KEY_LINEAR, true);
        m_spController->GetKeyframeData()->SetScaleKeys(
            LinearFloats({{0.0f, 1.0f}, {2.0f, -3.0f}}), 2, Key::KEY_LINEAR);
        m_spController->AttachToTarget(m_spNode);
    }
    NiRef<NiNode> m_spNode;
    NiRef<NiKeyframeController> m_spController;
};

TEST_F(NiKeyframeControllerTest, MovesTurnsAndScalesItsTarget) {
    struct Case {
        float fTime;
        NiVec3 kPosition;
        float fDegrees;
        float fScale;
    };
    // Scale passes through zero at 0.5 s and is negative after it: its absolute value is
    // used. Times outside the keys are clamped (the default cycle).
    const Case aCases[] = {
        {0.0f, {0, 0, 0}, 0.0f, 1.0f},  {1.0f, {2, 1, 0}, 45.0f, 1.0f},
        {1.5f, {3, 1.5f, 0}, 67.5f, 2.0f}, {5.0f, {4, 2, 0}, 90.0f, 3.0f},
        {0.5f, {1, 0.5f, 0}, 22.5f, 0.0f},  // time going back restarts the cursors
    };
    for (const Case& c : aCases) {
        m_spController->AdvanceTo(c.fTime);
        EXPECT_TRUE(NearVec(m_spNode->m_localTranslate, c.kPosition)) << c.fTime;
        EXPECT_TRUE(NearMat(m_spNode->m_localRotate, AboutZ(c.fDegrees).ToRotation())) << c.fTime;
        EXPECT_NEAR(m_spNode->m_fLocalScale, c.fScale, 1e-5f) << c.fTime;
        EXPECT_GE(m_spNode->m_fLocalScale, 0.0f);
    }
}

TEST_F(NiKeyframeControllerTest, UpdatesOnlyWhenActiveWithATargetAndANewTime) {
    m_spController->AdvanceTo(1.0f);
    // The same time again returns at once: a moved node stays where it was put.
    m_spNode->m_localTranslate = NiVec3(9, 9, 9);
    m_spController->AdvanceTo(1.0f);
    EXPECT_EQ(m_spNode->m_localTranslate, NiVec3(9, 9, 9));

    m_spController->Deactivate();
    m_spController->AdvanceTo(1.5f);
    EXPECT_EQ(m_spNode->m_localTranslate, NiVec3(9, 9, 9));

    // Without data nothing is touched.
    m_spController->Activate();
    m_spController->SetKeyframeData(nullptr);
    m_spController->AdvanceTo(1.5f);
    EXPECT_EQ(m_spNode->m_localTranslate, NiVec3(9, 9, 9));
}

TEST_F(NiKeyframeControllerTest, KeyTimeRangeCoversEverySequenceIncludingEulerAxes) {
    EXPECT_EQ(m_spController->GetLoKeyTime(), 0.0f);
    EXPECT_EQ(m_spController->GetHiKeyTime(), 2.0f);

    // X axis 0..2 s, Z axis 0.5..3 s: the range is 0..3 s. A second Euler record, never
    // played, does not widen it.
    auto* pkEuler = new NiEulerRotKey;
    pkEuler->m_akAxes[0].Replace(LinearFloats({{0.0f, 0.0f}, {2.0f, 1.0f}}), 2, Key::KEY_LINEAR);
    pkEuler->m_akAxes[2].Replace(LinearFloats({{0.5f, 0.0f}, {3.0f, 1.0f}}), 2, Key::KEY_LINEAR);
    pkEuler->FillDerived();
    auto* pkUnplayed = new NiEulerRotKey;
    pkUnplayed->m_akAxes[1].Replace(LinearFloats({{-4.0f, 0.0f}, {9.0f, 1.0f}}), 2,
                                    Key::KEY_LINEAR);
    NiRef<NiKeyframeController> spEuler = new NiKeyframeController;
    spEuler->SetRotationKeys(KeyArray<NiRotKey>({pkEuler, pkUnplayed}), 2, Key::KEY_EULER, true);
    EXPECT_EQ(spEuler->GetLoKeyTime(), 0.0f);
    EXPECT_EQ(spEuler->GetHiKeyTime(), 3.0f);

    // Without data the range is empty.
    NiRef<NiKeyframeController> spEmpty = new NiKeyframeController;
    spEmpty->RecomputeKeyTimeRange();
    EXPECT_EQ(spEmpty->GetLoKeyTime(), FLT_MAX);
    EXPECT_EQ(spEmpty->GetHiKeyTime(), -FLT_MAX);
}

TEST_F(NiKeyframeControllerTest, ACopySharesTheDataAndTakesItsRangeFromIt) {
    m_spController->AdvanceTo(1.5f);
    m_spController->SetKeyTimes(-7.0f, 70.0f);
    NiKeyframeData* pkData = m_spController->GetKeyframeData();
    const int32_t iRefs = pkData->GetRefCount();

    NiRef<NiKeyframeController> spCopy =
        NiCastTo<NiKeyframeController>(m_spController->CreateCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(spCopy->GetKeyframeData(), pkData);
    EXPECT_EQ(pkData->GetRefCount(), iRefs + 1);
    EXPECT_EQ(spCopy->GetLoKeyTime(), 0.0f);
    EXPECT_EQ(spCopy->GetHiKeyTime(), 2.0f);
    EXPECT_EQ(spCopy->GetRotationCursor(), 0u);
    EXPECT_EQ(spCopy->GetPositionCursor(), 0u);
    EXPECT_EQ(spCopy->GetScaleCursor(), 0u);
}

TEST_F(NiKeyframeControllerTest, RecordRoundTripsAndAnEmptyRecordLoads) {
    // Saved with its node, so that the target comes back too.
    auto kLoaded = RoundTrip({m_spNode});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkNode = NiCastTo<NiNode>(kLoaded[0].Get());
    ASSERT_TRUE(pkNode);
    auto* pkLoaded = NiCastTo<NiKeyframeController>(pkNode->FirstController());
    ASSERT_TRUE(pkLoaded);
    EXPECT_TRUE(pkLoaded->IsEqualTo(m_spController));
    ASSERT_TRUE(pkLoaded->GetKeyframeData());
    EXPECT_EQ(pkLoaded->GetKeyframeData()->GetNumPosKeys(), 2u);
    // The range is the stream's, not recomputed.
    EXPECT_EQ(pkLoaded->GetHiKeyTime(), 2.0f);

    // Built bytes: the controller fields and a data link of 0.
    RecordBuilder b;
    b.Header().TopLevel().Record("NiKeyframeController", 1);
    b.Link(0).U16(12).F32(1).F32(0).F32(0.5f).F32(1.5f).Link(0).Link(0).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    auto* pkBuilt = NiCastTo<NiKeyframeController>(kStream.TopLevelObject(0));
    ASSERT_TRUE(pkBuilt);
    EXPECT_FALSE(pkBuilt->GetKeyframeData());
    EXPECT_EQ(pkBuilt->GetTarget(), nullptr);
    EXPECT_EQ(pkBuilt->GetLoKeyTime(), 0.5f);
    EXPECT_FALSE(pkBuilt->IsEqualTo(m_spController));
}

TEST_F(NiKeyframeControllerTest, DebugLinesAreTheControllerLinesAndTheHeader) {
    EXPECT_EQ(DebugText(m_spController), TimeControllerLinesAndHeader(m_spController));
}

}  // namespace
