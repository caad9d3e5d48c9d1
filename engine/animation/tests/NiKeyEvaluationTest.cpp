// Key evaluation of every family: the ends, between keys, the kept cursor, TCB tangents
// and controls against hand-computed values, Squad, Euler axis orders, stepped visibility,
// multi-value and target keys.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/NiColorKey.h"
#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiPosKey.h"
#include "engine/animation/NiRotKey.h"
#include "engine/animation/NiVisKey.h"
#include "engine/animation/tests/AnimationTestSupport.h"
#include "engine/core/NiMemory.h"

namespace {

using Key = NiAnimationKey;

// Times for one walk through a sequence of keys at 0, 1, 2 and 4: before, at and after the
// ends, between keys, at an inner key, then backwards (the cursor restarts).
struct WalkStep {
    float fTime;
    float fExpected;  // of the float sequence 0, 10, 20, 0 (linear)
    uint32_t uiCursor;
};
const WalkStep kWalk[] = {
    {-1.0f, 0.0f, 0}, {0.0f, 0.0f, 0},   {0.5f, 5.0f, 0},  {1.0f, 10.0f, 1},
    {1.5f, 15.0f, 1}, {3.0f, 10.0f, 2},  {4.0f, 0.0f, 3},  {9.0f, 0.0f, 3},
    {0.25f, 2.5f, 0}, {2.0f, 20.0f, 2},  {1.75f, 17.5f, 1},
};

TEST_F(AnimationTest, EveryLinearFamilyWalksTheSameSegmentsWithItsCursor) {
    OwnedKeys<NiFloatKey> kFloat{new NiLinFloatKey(0, 0), new NiLinFloatKey(1, 10),
                                 new NiLinFloatKey(2, 20), new NiLinFloatKey(4, 0)};
    OwnedKeys<NiPosKey> kPos{new NiLinPosKey(0, {0, 0, 0}), new NiLinPosKey(1, {10, -10, 1}),
                             new NiLinPosKey(2, {20, -20, 2}), new NiLinPosKey(4, {0, 0, 0})};
    OwnedKeys<NiColorKey> kColor{
        new NiLinColorKey(0, {0, 0, 0, 1}), new NiLinColorKey(1, {10, 1, 0, 0}),
        new NiLinColorKey(2, {20, 2, 0, 1}), new NiLinColorKey(4, {0, 0, 0, 1})};
    // Rotations about Z whose angle in degrees follows the float sequence.
    OwnedKeys<NiRotKey> kRot{new NiLinRotKey(0, AboutZ(0)), new NiLinRotKey(1, AboutZ(10)),
                             new NiLinRotKey(2, AboutZ(20)), new NiLinRotKey(4, AboutZ(0))};

    uint32_t uiFloat = 0, uiPos = 0, uiColor = 0, uiRot = 0;
    for (const WalkStep& s : kWalk) {
        SCOPED_TRACE(s.fTime);
        const float v = s.fExpected;
        EXPECT_NEAR(NiFloatKeyTable::Evaluate(s.fTime, kFloat.ppkKeys, Key::KEY_LINEAR, 4, uiFloat),
                    v, 1e-5f);
        const NiVec3 kP =
            NiPosKeyTable::Evaluate(s.fTime, kPos.ppkKeys, Key::KEY_LINEAR, 4, uiPos);
        EXPECT_NEAR(kP.x, v, 1e-5f);
        EXPECT_NEAR(kP.y, -v, 1e-5f);
        EXPECT_NEAR(kP.z, v / 10, 1e-6f);
        const NiRgba kC =
            NiColorKeyTable::Evaluate(s.fTime, kColor.ppkKeys, Key::KEY_LINEAR, 4, uiColor);
        EXPECT_NEAR(kC.r, v, 1e-5f);
        EXPECT_NEAR(kC.g, v / 10, 1e-6f);
        const NiQuat kR = NiRotKeyTable::Evaluate(s.fTime, kRot.ppkKeys, Key::KEY_LINEAR, 4, uiRot);
        EXPECT_TRUE(SameRotation(kR, AboutZ(v)));
        EXPECT_EQ(uiFloat, s.uiCursor);
        EXPECT_EQ(uiPos, s.uiCursor);
        EXPECT_EQ(uiColor, s.uiCursor);
        EXPECT_EQ(uiRot, s.uiCursor);
    }
}

TEST_F(AnimationTest, OneKeyStaleCursorsAndMissingKeysStayInBounds) {
    OwnedKeys<NiFloatKey> kOne{new NiLinFloatKey(2, 7)};
    for (float t : {-5.0f, 2.0f, 9.0f}) {
        uint32_t uiCursor = 5;
        EXPECT_EQ(NiFloatKeyTable::Evaluate(t, kOne.ppkKeys, Key::KEY_LINEAR, 1, uiCursor), 7.0f);
        EXPECT_EQ(uiCursor, 0u);
    }
    // A cursor left over from a longer sequence restarts instead of reading past the keys.
    OwnedKeys<NiFloatKey> kTwo{new NiLinFloatKey(0, 0), new NiLinFloatKey(1, 10)};
    uint32_t uiStale = 40;
    EXPECT_NEAR(NiFloatKeyTable::Evaluate(0.5f, kTwo.ppkKeys, Key::KEY_LINEAR, 2, uiStale), 5.0f,
                1e-6f);
    EXPECT_EQ(uiStale, 0u);

    // No keys, type 0 and unknown types give the family's neutral value.
    uint32_t uiCursor = 0;
    for (uint32_t eType : {0u, 9u}) {
        EXPECT_EQ(NiFloatKeyTable::Evaluate(0.5f, kTwo.ppkKeys, eType, 2, uiCursor), 0.0f);
        EXPECT_EQ(NiPosKeyTable::Evaluate(0.5f, nullptr, eType, 0, uiCursor), NiVec3(0, 0, 0));
        EXPECT_EQ(NiRotKeyTable::Evaluate(0.5f, nullptr, eType, 0, uiCursor), NiQuat::Identity);
        EXPECT_EQ(NiColorKeyTable::Evaluate(0.5f, nullptr, eType, 0, uiCursor),
                  NiRgba(0, 0, 0, 1));
    }
    EXPECT_EQ(NiFloatKeyTable::Evaluate(0.5f, nullptr, Key::KEY_LINEAR, 0, uiCursor), 0.0f);
}

// Keys (0, 0), (1, 2), (3, 3); the inner key optionally with tension 0.5, continuity 0.5,
// bias -0.5. Hand-computed tangents: ends use the mirrored neighbour and unit gaps; the inner
// key weighs its in-tangent by the previous gap (1) and its out-tangent by the next gap (2)
// with s = 2 / 3.
struct TCBCase {
    float fT, fC, fB;
    float afIn[3], afOut[3];
    float fAtHalf;  // value at t = 0.5
};
const TCBCase kTCBCases[] = {
    {0, 0, 0, {2, 1, 1}, {2, 2, 1}, 1.125f},
    // in1 = 2/3 · (0.0625·2 + 0.5625·1), out1 = 4/3 · (0.1875·2 + 0.1875·1)
    {0.5f, 0.5f, -0.5f, {2, 0.6875f * 2 / 3, 1}, {2, 0.75f, 1},
     // Hermite(0.5, 0, 2, 2, 0.458333)
     0.5f * (2 + 0.5f * ((6 - 4 - 0.6875f * 2 / 3) + 0.5f * (2 + 0.6875f * 2 / 3 - 4)))},
};

TEST_F(AnimationTest, TCBTangentsOfFloatsAndPositionsMatchHandValues) {
    for (const TCBCase& c : kTCBCases) {
        SCOPED_TRACE(c.fT);
        OwnedKeys<NiFloatKey> kF{new NiTCBFloatKey(0, 0, 0, 0, 0),
                                 new NiTCBFloatKey(1, 2, c.fT, c.fC, c.fB),
                                 new NiTCBFloatKey(3, 3, 0, 0, 0)};
        OwnedKeys<NiPosKey> kP{new NiTCBPosKey(0, {0, 0, 0}, 0, 0, 0),
                               new NiTCBPosKey(1, {2, 4, -2}, c.fT, c.fC, c.fB),
                               new NiTCBPosKey(3, {3, 6, -3}, 0, 0, 0)};
        NiFloatKeyTable::GetOperations(Key::KEY_TCB)->pfnFillDerived(kF.ppkKeys, 3, 0);
        NiPosKeyTable::GetOperations(Key::KEY_TCB)->pfnFillDerived(kP.ppkKeys, 3, 0);
        for (int i = 0; i < 3; ++i) {
            const auto* pkF = static_cast<const NiTCBFloatKey*>(kF.ppkKeys[i]);
            const auto* pkP = static_cast<const NiTCBPosKey*>(kP.ppkKeys[i]);
            EXPECT_NEAR(pkF->m_fInTan, c.afIn[i], 1e-6f) << i;
            EXPECT_NEAR(pkF->m_fOutTan, c.afOut[i], 1e-6f) << i;
            EXPECT_NEAR(pkP->m_kInTan.y, 2 * c.afIn[i], 1e-5f) << i;
            EXPECT_NEAR(pkP->m_kOutTan.z, -c.afOut[i], 1e-5f) << i;
        }
        uint32_t uiCursor = 0;
        EXPECT_NEAR(NiFloatKeyTable::Evaluate(0.5f, kF.ppkKeys, Key::KEY_TCB, 3, uiCursor),
                    c.fAtHalf, 1e-5f);
        const NiVec3 kAt = NiPosKeyTable::Evaluate(0.5f, kP.ppkKeys, Key::KEY_TCB, 3, uiCursor);
        EXPECT_NEAR(kAt.x, c.fAtHalf, 1e-5f);
        EXPECT_NEAR(kAt.y, 2 * c.fAtHalf, 1e-5f);
    }
    // Second segment with plain TCB: Hermite(0.5, 2, 2, 3, 1) = 2.625.
    OwnedKeys<NiFloatKey> kF{new NiTCBFloatKey(0, 0, 0, 0, 0), new NiTCBFloatKey(1, 2, 0, 0, 0),
                             new NiTCBFloatKey(3, 3, 0, 0, 0)};
    NiFloatKeyTable::ComputeTCBTangents(kF.ppkKeys, 3);
    uint32_t uiCursor = 0;
    EXPECT_NEAR(NiFloatKeyTable::Evaluate(2.0f, kF.ppkKeys, Key::KEY_TCB, 3, uiCursor), 2.625f,
                1e-6f);
}

TEST_F(AnimationTest, KeysSharingOneTimeGiveFiniteTangentsAndControls) {
    OwnedKeys<NiFloatKey> kF{new NiTCBFloatKey(1, 0, 0, 0, 0), new NiTCBFloatKey(1, 5, 0, 0, 0),
                             new NiTCBFloatKey(1, 9, 0, 0, 0)};
    NiFloatKeyTable::ComputeTCBTangents(kF.ppkKeys, 3);
    EXPECT_EQ(static_cast<NiTCBFloatKey*>(kF.ppkKeys[1])->m_fInTan, 0.0f);
    OwnedKeys<NiRotKey> kR{new NiTCBRotKey(1, AboutZ(0), 0, 0, 0),
                           new NiTCBRotKey(1, AboutZ(30), 0, 0, 0)};
    NiRotKeyTable::ComputeTCBControls(kR.ppkKeys, 2);
    for (int i = 0; i < 2; ++i) {
        const NiQuat& kQ = static_cast<NiTCBRotKey*>(kR.ppkKeys[i])->m_kOutControl;
        EXPECT_TRUE(std::isfinite(kQ.w) && std::isfinite(kQ.z)) << i;
    }
}

TEST_F(AnimationTest, BezierPositionsUseStreamTangentsWithDerivatives) {
    // One segment from 0 to 2 with tangents out0 = 2, in1 = 1: a = 1, b = -1.
    OwnedKeys<NiPosKey> kP{new NiBezPosKey(0, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}),
                           new NiBezPosKey(2, {2, 0, 0}, {1, 0, 0}, {0, 0, 0})};
    const auto* pkOps = NiPosKeyTable::GetOperations(Key::KEY_BEZIER);
    pkOps->pfnFillDerived(kP.ppkKeys, 2, 0);
    const auto* pkKey0 = static_cast<NiBezPosKey*>(kP.ppkKeys[0]);
    EXPECT_EQ(pkKey0->m_kA, NiVec3(1, 0, 0));
    EXPECT_EQ(pkKey0->m_kB, NiVec3(-1, 0, 0));
    EXPECT_NEAR(pkOps->pfnInterpolate(0.5f, kP.ppkKeys[0], kP.ppkKeys[1]).x, 1.125f, 1e-6f);
    EXPECT_NEAR(pkOps->pfnDerivative(0.5f, kP.ppkKeys[0], kP.ppkKeys[1]).x, 2.25f, 1e-6f);
    EXPECT_NEAR(pkOps->pfnSecondDerivative(0.5f, kP.ppkKeys[0], kP.ppkKeys[1]).x, -1.0f, 1e-6f);
    // Through the sequence: t = 1 is u = 0.5.
    uint32_t uiCursor = 0;
    EXPECT_NEAR(NiPosKeyTable::Evaluate(1.0f, kP.ppkKeys, Key::KEY_BEZIER, 2, uiCursor).x, 1.125f,
                1e-6f);
    // Linear derivatives: v1 - v0 and 0.
    const auto* pkLin = NiPosKeyTable::GetOperations(Key::KEY_LINEAR);
    EXPECT_EQ(pkLin->pfnDerivative(0.3f, kP.ppkKeys[0], kP.ppkKeys[1]), NiVec3(2, 0, 0));
    EXPECT_EQ(pkLin->pfnSecondDerivative(0.3f, kP.ppkKeys[0], kP.ppkKeys[1]), NiVec3(0, 0, 0));
}

TEST_F(AnimationTest, BezierFloatsFollowTheHermiteSegment) {
    OwnedKeys<NiFloatKey> kF{new NiBezFloatKey(0, 0, 0, 2), new NiBezFloatKey(2, 2, 1, 0)};
    uint32_t uiCursor = 0;
    EXPECT_NEAR(NiFloatKeyTable::Evaluate(1.0f, kF.ppkKeys, Key::KEY_BEZIER, 2, uiCursor), 1.125f,
                1e-6f);
    EXPECT_EQ(NiHermite(0.0f, 3, 1, 5, 1), 3.0f);
    EXPECT_EQ(NiHermite(1.0f, 3, 1, 5, 1), 5.0f);
    EXPECT_EQ(NiLerp(0.25f, 4, 8), 5.0f);
}

TEST_F(AnimationTest, RotationSignsAlignSoInterpolationTakesTheShortWay) {
    // The second key is stored as the negated 90° rotation.
    OwnedKeys<NiRotKey> kR{new NiLinRotKey(0, AboutZ(0)), new NiLinRotKey(1, AboutZ(90).Negated()),
                           new NiLinRotKey(2, AboutZ(120))};
    NiRotKeyTable::GetOperations(Key::KEY_LINEAR)->pfnFillDerived(kR.ppkKeys, 3, 0);
    EXPECT_GT(kR.ppkKeys[1]->m_kQuat.w, 0.0f);
    EXPECT_GT(NiQuat::Dot(kR.ppkKeys[1]->m_kQuat, kR.ppkKeys[2]->m_kQuat), 0.0f);
    uint32_t uiCursor = 0;
    EXPECT_TRUE(SameRotation(
        NiRotKeyTable::Evaluate(0.5f, kR.ppkKeys, Key::KEY_LINEAR, 3, uiCursor), AboutZ(45)));

    // w beyond 1 from a file is clamped.
    OwnedKeys<NiRotKey> kW{new NiLinRotKey(0, NiQuat(1.5f, 0, 0, 0))};
    NiRotKeyTable::AlignSigns(kW.ppkKeys, 1);
    EXPECT_EQ(kW.ppkKeys[0]->m_kQuat.w, 1.0f);
}

TEST_F(AnimationTest, BezierRotationsFollowSquadThroughTheirControlPoints) {
    // About one axis every slerp moves the angle linearly, so the control points are
    // -22.5° and 112.5° and Squad at u = 0.25 gives 22.5 + 0.375 · (11.25 - 22.5) degrees.
    OwnedKeys<NiRotKey> kR{new NiBezRotKey(0, AboutZ(0)), new NiBezRotKey(1, AboutZ(90))};
    NiRotKeyTable::GetOperations(Key::KEY_BEZIER)->pfnFillDerived(kR.ppkKeys, 2, 0);
    EXPECT_TRUE(SameRotation(static_cast<NiBezRotKey*>(kR.ppkKeys[0])->m_kControl, AboutZ(-22.5f)));
    EXPECT_TRUE(SameRotation(static_cast<NiBezRotKey*>(kR.ppkKeys[1])->m_kControl, AboutZ(112.5f)));
    uint32_t uiCursor = 0;
    EXPECT_TRUE(SameRotation(
        NiRotKeyTable::Evaluate(0.25f, kR.ppkKeys, Key::KEY_BEZIER, 2, uiCursor),
        AboutZ(18.28125f)));
}

TEST_F(AnimationTest, TCBRotationControlsUseTheirOwnTimeWeights) {
    // Keys 0° (t 0), 90° (t 1, continuity 0.5), 120° (t 3). In half-angle units
    // L_prev = 45, L_next = 15, F1 = 1/3, F2 = 2/3 at the inner key:
    //   tangent_out = 1/3 · (1.5 · 45 + 0.5 · 15) = 25 → outgoing 90 + (25 - 15) = 100°
    //   tangent_in  = 2/3 · (0.5 · 45 + 1.5 · 15) = 30 → incoming 90 + (45 - 30) = 105°
    // First key (itself as previous, F1 = 0, F2 = 1): both controls at -45°.
    OwnedKeys<NiRotKey> kR{new NiTCBRotKey(0, AboutZ(0), 0, 0, 0),
                           new NiTCBRotKey(1, AboutZ(90), 0, 0.5f, 0),
                           new NiTCBRotKey(3, AboutZ(120), 0, 0, 0)};
    NiRotKeyTable::GetOperations(Key::KEY_TCB)->pfnFillDerived(kR.ppkKeys, 3, 0);
    auto* pkKey0 = static_cast<NiTCBRotKey*>(kR.ppkKeys[0]);
    auto* pkKey1 = static_cast<NiTCBRotKey*>(kR.ppkKeys[1]);
    EXPECT_TRUE(SameRotation(pkKey0->m_kOutControl, AboutZ(-45)));
    EXPECT_TRUE(SameRotation(pkKey1->m_kOutControl, AboutZ(100)));
    EXPECT_TRUE(SameRotation(pkKey1->m_kInControl, AboutZ(105)));
    // Squad(0.5, 0°, -45°, 105°, 90°) = 45 + 0.5 · (30 - 45) = 37.5°.
    uint32_t uiCursor = 0;
    EXPECT_TRUE(SameRotation(NiRotKeyTable::Evaluate(0.5f, kR.ppkKeys, Key::KEY_TCB, 3, uiCursor),
                             AboutZ(37.5f)));
}

// Rotates v about a principal axis by hand (right-handed, column vectors).
NiVec3 TurnAbout(uint32_t uiAxis, float fAngle, const NiVec3& v) {
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    switch (uiAxis) {
    case 0: return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    case 1: return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    default: return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    }
}

NiFloatKeySequence& AxisKeys(NiEulerRotKey& kKey, uint32_t uiAxis, float fAt0, float fAt1) {
    kKey.m_akAxes[uiAxis].Replace(
        KeyArray<NiFloatKey>({new NiLinFloatKey(0, fAt0), new NiLinFloatKey(1, fAt1)}), 2,
        Key::KEY_LINEAR);
    return kKey.m_akAxes[uiAxis];
}

TEST_F(AnimationTest, EulerOrdersApplyTheAxesInTheirListedOrder) {
    const uint32_t auiOrders[9][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1},
                                      {2, 1, 0}, {0, 1, 0}, {1, 2, 1}, {2, 0, 2}};
    const float afAngles[3] = {0.4f, -0.7f, 1.1f};  // at t = 0.5
    for (uint32_t uiOrder = 0; uiOrder < 9; ++uiOrder) {
        SCOPED_TRACE(uiOrder);
        NiEulerRotKey* pkEuler = new NiEulerRotKey;
        for (uint32_t a = 0; a < 3; ++a) AxisKeys(*pkEuler, a, 0.0f, 2 * afAngles[a]);
        pkEuler->m_uiAxisOrder = uiOrder;
        OwnedKeys<NiRotKey> kR{pkEuler};
        uint32_t uiCursor = 7;
        const NiQuat kQ = NiRotKeyTable::Evaluate(0.5f, kR.ppkKeys, Key::KEY_EULER, 1, uiCursor);
        EXPECT_EQ(uiCursor, 7u);  // the outer cursor is not used
        const NiVec3 kProbe(0.3f, -0.5f, 0.8f);
        NiVec3 kExpected = kProbe;
        for (uint32_t uiAxis : auiOrders[uiOrder])
            kExpected = TurnAbout(uiAxis, afAngles[uiAxis], kExpected);
        const NiVec3 kGot = kQ.ToRotation().TimesVector(kProbe);
        EXPECT_NEAR(kGot.x, kExpected.x, 1e-5f);
        EXPECT_NEAR(kGot.y, kExpected.y, 1e-5f);
        EXPECT_NEAR(kGot.z, kExpected.z, 1e-5f);
    }
}

TEST_F(AnimationTest, EulerKeysOnZOnlyTurnAboutZ) {
    // Orders 0-5 give exactly the Z rotation, order 8 (Z, X, Z) applies it twice and
    // order 6 (X, Y, X) never reads Z.
    struct Case {
        uint32_t uiOrder;
        float fDegrees;
    } kCases[] = {{0, 30}, {1, 30}, {2, 30}, {3, 30}, {4, 30}, {5, 30}, {8, 60}, {6, 0}};
    for (const Case& c : kCases) {
        NiEulerRotKey kKey;
        AxisKeys(kKey, NiEulerRotKey::Z_AXIS, Degrees(30), Degrees(30));
        kKey.m_uiAxisOrder = c.uiOrder;
        EXPECT_TRUE(SameRotation(kKey.Evaluate(0.5f), AboutZ(c.fDegrees))) << c.uiOrder;
    }
    // Each axis keeps its own cursor, restarted when time goes back.
    NiEulerRotKey kKey;
    AxisKeys(kKey, NiEulerRotKey::Z_AXIS, 0, Degrees(90));
    EXPECT_TRUE(SameRotation(kKey.Evaluate(0.9f), AboutZ(81)));
    EXPECT_TRUE(SameRotation(kKey.Evaluate(0.1f), AboutZ(9)));
    // An order beyond the table (only possible through code) is taken as X, Y, Z.
    kKey.m_uiAxisOrder = 40;
    EXPECT_TRUE(SameRotation(kKey.Evaluate(0.5f), AboutZ(45)));
}

TEST_F(AnimationTest, VisibilityStepsAndNeverInterpolates) {
    const NiVisKey akKeys[] = {{0.0f, true}, {1.0f, false}, {2.0f, true}, {3.0f, false}};
    struct Case {
        float fTime;
        uint32_t uiCount;
        bool bVisible;
        uint32_t uiCursor;
    } kCases[] = {
        {-1.0f, 2, true, 0}, {0.99f, 2, true, 0}, {1.0f, 2, false, 1}, {5.0f, 2, false, 1},
        {0.5f, 4, true, 0},  {2.5f, 4, true, 2},  {1.5f, 4, false, 1}, {2.0f, 4, true, 2},
        {7.0f, 4, false, 3},
    };
    uint32_t uiCursor = 0;
    for (const Case& c : kCases) {
        EXPECT_EQ(EvaluateVisKeys(c.fTime, akKeys, c.uiCount, uiCursor), c.bVisible) << c.fTime;
        EXPECT_EQ(uiCursor, c.uiCursor) << c.fTime;
    }
}

TEST_F(AnimationTest, MultiValueKeysInterpolateEveryValue) {
    // Two keys of two values each: plain TCB tangents of two keys equal the difference,
    // so each value moves linearly.
    auto* pkKey0 = new NiMultiTCBFloatKey(0, 0, 0, 0, 0);
    auto* pkKey1 = new NiMultiTCBFloatKey(1, 0, 0, 0, 0);
    pkKey0->SetValues(new float[2]{0, 10}, 2);
    pkKey1->SetValues(new float[2]{1, 20}, 2);
    OwnedKeys<NiFloatKey> kF{pkKey0, pkKey1};
    NiFloatKeyTable::GetOperations(Key::KEY_MULTI_TCB)->pfnFillDerived(kF.ppkKeys, 2, 2);
    ASSERT_NE(pkKey0->m_pfOutTans, nullptr);
    EXPECT_EQ(pkKey0->m_pfOutTans[1], 10.0f);
    float* pfValues = NiFloatKeyTable::InterpolateMulti(0.25f, pkKey0, pkKey1, 2);
    EXPECT_NEAR(pfValues[0], 0.25f, 1e-6f);
    EXPECT_NEAR(pfValues[1], 12.5f, 1e-5f);
    NiFreeArray(pfValues);
    // The plain evaluation of these types answers 0 between keys.
    uint32_t uiCursor = 0;
    EXPECT_EQ(NiFloatKeyTable::Evaluate(0.5f, kF.ppkKeys, Key::KEY_MULTI_TCB, 2, uiCursor), 0.0f);

    // A copy is independent; a one-key sequence gets no tangent arrays.
    NiFloatKey* pkCopy =
        NiFloatKeyTable::GetOperations(Key::KEY_MULTI_TCB)->pfnCopyKey(pkKey1, 2);
    EXPECT_TRUE(NiFloatKeyTable::GetOperations(Key::KEY_MULTI_TCB)->pfnKeysEqual(pkCopy, pkKey1));
    EXPECT_NE(static_cast<NiMultiTCBFloatKey*>(pkCopy)->m_pfValues, pkKey1->m_pfValues);
    NiFloatKeyTable::GetOperations(Key::KEY_MULTI_TCB)->pfnFillDerived(&pkCopy, 1, 2);
    EXPECT_EQ(static_cast<NiMultiTCBFloatKey*>(pkCopy)->m_pfInTans, nullptr);
    delete pkCopy;
}

TEST_F(AnimationTest, TargetKeysSplitTheirWeightBetweenTwoTargets) {
    struct Case {
        float fV0, fV1, fU;
        float afExpected[6];
    } kCases[] = {
        {2, 5, 0.0f, {0, 0, 1, 0, 0, 0}},
        {2, 5, 1.0f, {0, 0, 0, 0, 0, 1}},
        {2, 5, 0.5f, {0, 0, 0.5f, 0, 0, 0.5f}},
        {3, 3, 0.5f, {0, 0, 0, 1, 0, 0}},        // one target: no division by zero
        {2, 9, 0.0f, {0, 0, 1, 0, 0, 0}},        // a target beyond the results is skipped
        {-4, 1, 1.0f, {0, 1, 0, 0, 0, 0}},       // so is a negative one
        {1.7f, 4.2f, 0.0f, {0, 1, 0, 0, 0, 0}},  // indices truncate toward zero
    };
    for (const Case& c : kCases) {
        OwnedKeys<NiFloatKey> kF{new NiTCBFloatKey(0, c.fV0, 0, 0, 0),
                                 new NiTCBFloatKey(1, c.fV1, 0, 0, 0)};
        NiFloatKeyTable::GetOperations(Key::KEY_TARGET_TCB)->pfnFillDerived(kF.ppkKeys, 2, 0);
        float* pfW = NiFloatKeyTable::InterpolateTargets(c.fU, kF.ppkKeys[0], kF.ppkKeys[1], 6);
        for (int j = 0; j < 6; ++j)
            EXPECT_NEAR(pfW[j], c.afExpected[j], 1e-6f) << c.fV0 << "->" << c.fV1 << " u " << c.fU
                                                        << " entry " << j;
        NiFreeArray(pfW);
    }
    // A target key's copy holds its index truncated.
    NiTCBFloatKey kKey(0, 3.75f, 0, 0, 0);
    NiFloatKey* pkCopy = NiFloatKeyTable::GetOperations(Key::KEY_TARGET_TCB)->pfnCopyKey(&kKey, 0);
    EXPECT_EQ(pkCopy->m_fValue, 3.0f);
    delete pkCopy;
}

TEST_F(AnimationTest, InstallRoutinesFillTheirEntryOnce) {
    NiFloatKeyTable::InstallAll();
    EXPECT_FALSE(NiFloatKeyTable::InstallType3());
    EXPECT_FALSE(NiRotKeyTable::InstallType4());
    EXPECT_FALSE(NiPosKeyTable::InstallType2());
    EXPECT_FALSE(NiColorKeyTable::InstallType1());
    // Types without a stream form, and types a family lacks.
    EXPECT_EQ(NiFloatKeyTable::GetOperations(Key::KEY_RESERVED)->pfnReadKey, nullptr);
    EXPECT_EQ(NiPosKeyTable::GetOperations(Key::KEY_NONE)->pfnReadKey, nullptr);
    EXPECT_EQ(NiPosKeyTable::GetOperations(Key::KEY_EULER), nullptr);
    EXPECT_EQ(NiColorKeyTable::GetOperations(Key::KEY_BEZIER), nullptr);
    EXPECT_EQ(NiFloatKeyTable::GetOperations(7), nullptr);
}

}  // namespace
