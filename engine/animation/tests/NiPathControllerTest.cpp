// Path controller: segments by key time and by arc length, constant speed on straight and
// curved paths, follow frames with flip, follow axes, banking and smoothing on closed
// paths, degenerate paths, copies and the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/NiPathController.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiNode.h"

namespace {

using Key = NiAnimationKey;
using PC = NiPathController;

class NiPathControllerTest : public AnimationTest {
protected:
    // A path of linear keys at parameters 0, 0.5, 1 (or as given) and a percentage that
    // runs linearly from 0 to 1 over one second.
    void SetUp() override {
        AnimationTest::SetUp();
        m_spNode = new NiNode;
        m_spPath = new PC;
        m_spPath->AttachToTarget(m_spNode);
        NiRef<NiFloatData> spPercent = new NiFloatData;
        spPercent->ReplaceKeys(LinearFloats({{0.0f, 0.0f}, {1.0f, 1.0f}}), 2, Key::KEY_LINEAR);
        m_spPath->SetPercentageData(spPercent);
        m_spPath->SetKeyTimes(0.0f, 1.0f);
    }
    void SetPath(NiPosKey** ppkKeys, uint32_t uiCount, uint32_t eType) {
        NiRef<NiPosData> spData = new NiPosData;
        spData->ReplaceKeys(ppkKeys, uiCount, eType);
        if (eType == Key::KEY_TCB) NiPosKeyTable::GetOperations(eType)->pfnFillDerived(ppkKeys, uiCount, 0);
        m_spPath->SetPathData(spData);
    }
    void SetStraightPath() {
        // Uneven spacing: 1 unit in the first half of the parameter, 2 in the second.
        SetPath(LinearPositions({{0.0f, {0, 0, 0}}, {0.5f, {1, 0, 0}}, {1.0f, {3, 0, 0}}}), 3,
                Key::KEY_LINEAR);
    }
    NiVec3 At(float fTime) {
        m_spPath->AdvanceTo(fTime);
        return m_spNode->m_localTranslate;
    }
    NiRef<NiNode> m_spNode;
    NiRef<PC> m_spPath;
};

TEST_F(NiPathControllerTest, ConstantVelocityMovesAtEvenSpeedAlongAStraightPath) {
    SetStraightPath();
    // By parameter the object covers 1 unit in the first half second and 2 in the second.
    EXPECT_TRUE(NearVec(At(0.25f), {0.5f, 0, 0}));
    EXPECT_TRUE(NearVec(At(0.5f), {1, 0, 0}));
    // At constant speed it covers 3 units per second throughout.
    m_spPath->SetConstantVelocity(true);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        EXPECT_TRUE(NearVec(At(t), {3.0f * t, 0, 0}, 2e-4f)) << t;
    }
    EXPECT_NEAR(m_spPath->GetTotalLength(), 3.0f, 1e-5f);
    EXPECT_NEAR(m_spPath->GetArcLength(1), 1.0f, 1e-5f);

    // Percentage 0.5 lies 1.5 units along: segment (1, 2) at u = 0.25.
    uint32_t i0 = 0, i1 = 0;
    float u = 0.0f;
    ASSERT_TRUE(m_spPath->FindSegment(0.5f, i0, i1, u));
    EXPECT_EQ(i0, 1u);
    EXPECT_EQ(i1, 2u);
    EXPECT_NEAR(u, 0.25f, 1e-4f);
    EXPECT_EQ(m_spPath->GetPathCursor(), 1u);
}

TEST_F(NiPathControllerTest, ConstantVelocityEvensOutTheStepsOnACurve) {
    // A TCB curve through unevenly spaced points.
    auto Steps = [&](bool bConstant) {
        SetPath(KeyArray<NiPosKey>({new NiTCBPosKey(0.0f, {0, 0, 0}, 0, 0, 0),
                                    new NiTCBPosKey(0.3f, {2, 1, 0}, 0, 0, 0),
                                    new NiTCBPosKey(0.6f, {3, 3, 0}, 0, 0, 0),
                                    new NiTCBPosKey(1.0f, {3, 8, 0}, 0, 0, 0)}),
                4, Key::KEY_TCB);
        m_spPath->SetConstantVelocity(bConstant);
        NiVec3 kPrev = At(0.0f);
        float fMin = 1e9f, fMax = 0.0f;
        for (int k = 1; k <= 40; ++k) {
            const NiVec3 kNext = At(k / 40.0f);
            const float fStep = (kNext - kPrev).Length();
            fMin = std::min(fMin, fStep);
            fMax = std::max(fMax, fStep);
            kPrev = kNext;
        }
        return fMax / fMin;
    };
    EXPECT_GT(Steps(false), 1.3f);  // by parameter the speed varies
    EXPECT_LT(Steps(true), 1.01f);  // by arc length it does not
    EXPECT_TRUE(NearVec(At(1.0f), {3, 8, 0}));
}

TEST_F(NiPathControllerTest, PercentagesBeyondTheKeysSitOnTheEndKeys) {
    SetStraightPath();
    NiRef<NiFloatData> spPercent = new NiFloatData;
    spPercent->ReplaceKeys(LinearFloats({{0.0f, -0.5f}, {1.0f, 1.5f}}), 2, Key::KEY_LINEAR);
    m_spPath->SetPercentageData(spPercent);
    for (bool bConstant : {false, true}) {
        m_spPath->SetConstantVelocity(bConstant);
        EXPECT_TRUE(NearVec(At(0.1f), {0, 0, 0})) << bConstant;
        EXPECT_TRUE(NearVec(At(0.9f), {3, 0, 0})) << bConstant;
    }
}

TEST_F(NiPathControllerTest, FollowFramesForFlipAxesAndTheVerticalCase) {
    SetStraightPath();
    m_spPath->SetFollow(true);
    struct Case {
        const char* pcName;
        bool bFlip;
        int16_t sAxis;
        bool bCurveFrame;
        NiMat3 kExpected;  // columns: local X, Y, Z in the parent's space
    };
    const NiVec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const Case aCases[] = {
        {"world up", false, 0, false, NiMat3(X, Y, Z)},
        {"flip", true, 0, false, NiMat3(-X, -Y, Z)},
        {"axis Y", false, 1, false, NiMat3(-Y, X, Z)},
        {"axis Z", false, 2, false, NiMat3(-Z, Y, X)},
        // A straight line has no curvature: the normal comes from the tangent alone.
        {"curve frame", false, 0, true, NiMat3(X, Y, Z)},
    };
    float t = 0.1f;
    for (const Case& c : aCases) {
        m_spPath->SetFlip(c.bFlip);
        m_spPath->SetFollowAxis(c.sAxis);
        m_spPath->SetCurveFrame(c.bCurveFrame);
        m_spNode->m_localRotate = NiMat3();
        m_spPath->AdvanceTo(t += 0.1f);
        EXPECT_TRUE(NearMat(m_spNode->m_localRotate, c.kExpected)) << c.pcName;
    }

    // A vertical tangent in the world-up frame: the second and third columns are zero.
    SetPath(LinearPositions({{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 5}}}), 2, Key::KEY_LINEAR);
    m_spPath->SetFlip(false);
    m_spPath->SetFollowAxis(0);
    m_spPath->SetCurveFrame(false);
    m_spPath->AdvanceTo(0.5f);
    EXPECT_TRUE(NearMat(m_spNode->m_localRotate, NiMat3(Z, NiVec3(), NiVec3())));
}

TEST_F(NiPathControllerTest, BankTurnsTheFrameAboutTheTangent) {
    SetPath(KeyArray<NiPosKey>({new NiTCBPosKey(0.0f, {0, 0, 0}, 0, 0, 0),
                                new NiTCBPosKey(0.5f, {2, 1, 0}, 0, 0, 0),
                                new NiTCBPosKey(1.0f, {3, 3, 1}, 0, 0, 0)}),
            3, Key::KEY_TCB);
    m_spPath->SetFollow(true);
    m_spPath->SetBankDirection(-1);
    m_spPath->SetMaxBankAngle(0.3f);
    for (bool bCurveFrame : {false, true}) {
        m_spPath->SetCurveFrame(bCurveFrame);
        for (float u : {0.0f, 0.4f, 1.0f}) {
            NiMat3 kPlain, kBanked;
            m_spPath->SetBank(false);
            ASSERT_TRUE(m_spPath->ComputeOrientation(0, 1, u, kPlain));
            m_spPath->SetBank(true);
            ASSERT_TRUE(m_spPath->ComputeOrientation(0, 1, u, kBanked));
            NiMat3 kTurn;
            kTurn.MakeRotation(-0.3f, kPlain.GetColumn(0));  // follow axis X: column 0 is T
            EXPECT_TRUE(NearMat(kBanked, kTurn * kPlain)) << u;
            EXPECT_FALSE(NearMat(kBanked, kPlain, 1e-3f)) << u;
        }
    }
}

TEST_F(NiPathControllerTest, SmoothingBlendsAcrossTheEndOfAClosedPath) {
    // A triangle back to the start: the last segment runs from (1, 1) to the origin.
    SetPath(LinearPositions({{0.0f, {0, 0, 0}}, {0.3f, {1, 0, 0}}, {0.6f, {1, 1, 0}},
                             {1.0f, {0, 0, 0}}}),
            4, Key::KEY_LINEAR);
    m_spPath->SetCurveFrame(true);
    m_spPath->SetSmoothing(0.2f);
    const float r = 1.0f / std::sqrt(2.0f);
    const NiVec3 kLastNormal(-r, r, 0.0f);   // (T.y, -T.x, 0) of T = (-r, -r, 0)
    const NiVec3 kFirstNormal(0, -1, 0);     // of T = (1, 0, 0)
    NiMat3 kM;

    // Open path: no segment follows the last one.
    ASSERT_TRUE(m_spPath->ComputeOrientation(2, 3, 0.9f, kM));
    EXPECT_TRUE(NearVec(kM.GetColumn(1), -kLastNormal));

    // Closed: at u = 0.9 the weights are b = (1 - 0.9 + 0.2) / 0.4 = 0.75 and c = 0.25.
    m_spPath->SetOpenPath(false);
    ASSERT_TRUE(m_spPath->ComputeOrientation(2, 3, 0.9f, kM));
    NiVec3 kBlend = kLastNormal * 0.75f + kFirstNormal * 0.25f;
    kBlend.NormalizeInPlace();
    EXPECT_TRUE(NearVec(kM.GetColumn(1), -kBlend));
    EXPECT_TRUE(NearVec(kM.GetColumn(0), NiVec3(-r, -r, 0)));  // the tangent stays
    // Away from the ends of the segment nothing is blended.
    ASSERT_TRUE(m_spPath->ComputeOrientation(2, 3, 0.5f, kM));
    EXPECT_TRUE(NearVec(kM.GetColumn(1), -kLastNormal));
}

TEST_F(NiPathControllerTest, DegeneratePathsLeaveTheTargetAlone) {
    const NiVec3 kStart(7, 7, 7);
    // One key: no segment.
    SetPath(LinearPositions({{0.0f, {1, 2, 3}}}), 1, Key::KEY_LINEAR);
    m_spNode->m_localTranslate = kStart;
    m_spPath->SetConstantVelocity(true);
    m_spPath->AdvanceTo(0.5f);
    EXPECT_EQ(m_spNode->m_localTranslate, kStart);

    // Coincident keys: no length, no direction; the object sits on them, with no NaN.
    SetPath(LinearPositions({{0.0f, {1, 2, 3}}, {0.5f, {1, 2, 3}}, {1.0f, {1, 2, 3}}}), 3,
            Key::KEY_LINEAR);
    m_spPath->SetFollow(true);
    m_spNode->m_localRotate = NiMat3::Identity;
    for (float t : {0.3f, 0.6f}) {
        m_spPath->AdvanceTo(t);
        EXPECT_TRUE(NearVec(m_spNode->m_localTranslate, {1, 2, 3})) << t;
        EXPECT_EQ(m_spNode->m_localRotate, NiMat3::Identity) << t;
    }

    // No percentage data: nothing happens.
    SetStraightPath();
    m_spPath->SetPercentageData(nullptr);
    m_spNode->m_localTranslate = kStart;
    m_spPath->AdvanceTo(0.9f);
    EXPECT_EQ(m_spNode->m_localTranslate, kStart);
}

TEST_F(NiPathControllerTest, RecordAndCopyKeepEverySetting) {
    SetStraightPath();
    EXPECT_EQ(PC().GetFlags(), 0x3C);
    m_spPath->SetConstantVelocity(true);
    m_spPath->SetFollow(true);
    m_spPath->SetCurveFrame(true);
    m_spPath->SetBankDirection(-1);
    m_spPath->SetMaxBankAngle(0.25f);
    m_spPath->SetSmoothing(0.1f);
    m_spPath->SetFollowAxis(2);

    auto kLoaded = RoundTrip({m_spNode});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkLoaded = NiCastTo<PC>(NiCastTo<NiNode>(kLoaded[0].Get())->FirstController());
    ASSERT_TRUE(pkLoaded);
    EXPECT_TRUE(pkLoaded->IsEqualTo(m_spPath));
    EXPECT_EQ(pkLoaded->GetFlags(), m_spPath->GetFlags());
    EXPECT_EQ(pkLoaded->GetFollowAxis(), 2);
    EXPECT_EQ(pkLoaded->GetBankDirection(), -1);
    EXPECT_EQ(pkLoaded->GetSmoothing(), 0.1f);
    EXPECT_EQ(pkLoaded->GetPathData()->GetNumKeys(), 3u);

    // A copy shares both data objects and, moving at constant speed, has its table.
    NiRef<PC> spCopy = NiCastTo<PC>(m_spPath->CreateCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(spCopy->GetPathData(), m_spPath->GetPathData());
    EXPECT_EQ(spCopy->GetPercentageData(), m_spPath->GetPercentageData());
    EXPECT_NEAR(spCopy->GetTotalLength(), 3.0f, 1e-5f);
    EXPECT_EQ(spCopy->GetMaxBankAngle(), 0.25f);

    // Equality sees the arc-length table: computed on one side only, they differ.
    m_spPath->AdvanceTo(0.5f);
    EXPECT_FALSE(pkLoaded->IsEqualTo(m_spPath));

    // A copy takes the whole flags word: once the source's table is built (stale bit
    // clear), a copy has the bit clear and no table until its first update builds one.
    ASSERT_FALSE(m_spPath->GetFlag(PC::ARC_STALE_BIT));
    NiRef<PC> spLater = NiCastTo<PC>(m_spPath->CreateCopy());
    ASSERT_TRUE(spLater);
    EXPECT_EQ(spLater->GetFlags(), m_spPath->GetFlags());
    EXPECT_EQ(spLater->GetTotalLength(), -1.0f);

    EXPECT_EQ(DebugText(m_spPath), TimeControllerLinesAndHeader(m_spPath));
}

TEST_F(NiPathControllerTest, RecordFieldsLandWhereTheyBelong) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiPathController", 1);
    // Controller part: next, flags (follow and constant speed on), frequency, phase, key
    // times, target; then bank direction, bank angle, smoothing, follow axis, data links.
    b.Link(0).U16(0x3C | 0x100 | 0x200).F32(1).F32(0).F32(0).F32(1).Link(0);
    b.I32(-1).F32(0.5f).F32(0.25f).U16(2).Link(2).Link(3);
    b.Record("NiPosData", 2).U32(2).U32(Key::KEY_LINEAR);
    b.F32(0).F32(0).F32(0).F32(0).F32(1).F32(4).F32(0).F32(0);
    b.Record("NiFloatData", 3).U32(2).U32(Key::KEY_LINEAR).F32(0).F32(0).F32(1).F32(1);
    b.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    auto* pkPath = NiCastTo<PC>(kStream.TopLevelObject(0));
    ASSERT_TRUE(pkPath);
    EXPECT_EQ(pkPath->GetBankDirection(), -1);
    EXPECT_EQ(pkPath->GetMaxBankAngle(), 0.5f);
    EXPECT_EQ(pkPath->GetSmoothing(), 0.25f);
    EXPECT_EQ(pkPath->GetFollowAxis(), 2);
    EXPECT_TRUE(pkPath->GetFlag(PC::CONST_VELOCITY_BIT));
    EXPECT_TRUE(pkPath->GetFlag(PC::FOLLOW_BIT));
    ASSERT_TRUE(pkPath->GetPathData() && pkPath->GetPercentageData());
    EXPECT_EQ(pkPath->GetPathData()->GetKeys()[1]->m_kValue, NiVec3(4, 0, 0));
    EXPECT_EQ(pkPath->GetPercentageData()->GetNumKeys(), 2u);

    // The data links swapped: a link naming an object of the wrong class fails the load.
    RecordBuilder w;
    w.Header().TopLevel().Record("NiPathController", 1);
    w.Link(0).U16(0x3C).F32(1).F32(0).F32(0).F32(1).Link(0);
    w.I32(1).F32(0).F32(0).U16(0).Link(3).Link(2);
    w.Record("NiPosData", 2).U32(0);
    w.Record("NiFloatData", 3).U32(0).End();
    NiStream kWrong;
    EXPECT_FALSE(kWrong.LoadFromMemory(w.Data(), w.Size()));
}

}  // namespace
