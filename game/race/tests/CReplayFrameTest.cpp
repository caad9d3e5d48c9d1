// Blending and reset of kart pose records.
#include "game/race/CReplayFrame.h"

#include <gtest/gtest.h>

TEST(CReplayFrame, InterpolateBlendsEveryField)
{
    CReplayFrame a, b, c;
    a.m_fRpm = 1000;
    b.m_fRpm = 3000;
    a.m_iGear = 2;
    b.m_iGear = 3;
    a.m_kPosition = {0, 0, 0};
    b.m_kPosition = {4, 8, -4};
    a.m_kRotation = {1, 0, 0, 0};
    b.m_kRotation = {0, 0, 1, 0};
    a.m_akWheelPosition[3] = {1, 1, 1};
    b.m_akWheelPosition[3] = {5, 1, 1};
    a.m_fSteering = -1;
    b.m_fSteering = 1;
    c.Interpolate(0.75f, a, b);
    EXPECT_FLOAT_EQ(c.m_fRpm, 2500.0f);
    EXPECT_EQ(c.m_iGear, 2); // 2.75 truncated
    EXPECT_FLOAT_EQ(c.m_kPosition.y, 6.0f);
    EXPECT_FLOAT_EQ(c.m_akWheelPosition[3].x, 4.0f);
    EXPECT_FLOAT_EQ(c.m_fSteering, 0.5f);
    c.Interpolate(0.5f, a, b);
    EXPECT_NEAR(c.m_kRotation.w, 0.7071f, 1e-4f);
    EXPECT_NEAR(c.m_kRotation.y, 0.7071f, 1e-4f);
}

TEST(CReplayFrame, OppositeSignQuaternionsBlendAsOneRotation)
{
    // The physics may hand out q in one frame and −q in the next: the blend stays q
    // instead of collapsing to zero or spinning the kart round.
    struct Case {
        NiQuat a, b;
        float t;
        NiQuat expected;
    };
    const NiQuat q{0.8f, 0.0f, 0.6f, 0.0f};
    const Case akCases[] = {
        {q, q.Negated(), 0.5f, q},
        {q, q.Negated(), 0.1f, q},
        {NiQuat{1, 0, 0, 0}, NiQuat{-0.7071068f, 0, -0.7071068f, 0}, 0.5f,
         NiQuat{0.9238795f, 0, 0.3826834f, 0}},
    };
    for (const Case& c : akCases) {
        const NiQuat r = BlendReplayRotation(c.t, c.a, c.b);
        EXPECT_NEAR(r.w, c.expected.w, 1e-5f);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
    }
    // A zero blend keeps a's rotation rather than dividing by zero.
    const NiQuat kZero{0, 0, 0, 0};
    EXPECT_EQ(BlendReplayRotation(0.5f, kZero, kZero), kZero);
}

TEST(CReplayFrame, ResetKeepsRotationsAndWheels)
{
    CReplayFrame f;
    f.m_fRpm = 5;
    f.m_iGear = 4;
    f.m_fSpeed = 3;
    f.m_fPedal = 1;
    f.m_kPosition = {1, 2, 3};
    f.m_kVelocity = {4, 5, 6};
    f.m_kRotation = {0, 1, 0, 0};
    f.m_akWheelRotation[1] = {0, 0, 0, 1};
    f.m_akWheelPosition[2] = {7, 7, 7};
    f.Reset();
    EXPECT_EQ(f.m_fRpm, 0.0f);
    EXPECT_EQ(f.m_iGear, 0);
    EXPECT_EQ(f.m_fSpeed, 0.0f);
    EXPECT_EQ(f.m_fPedal, 0.0f);
    EXPECT_EQ(f.m_kPosition, NiVec3(0, 0, 0));
    EXPECT_EQ(f.m_kVelocity, NiVec3(0, 0, 0));
    EXPECT_EQ(f.m_kRotation, NiQuat(0, 1, 0, 0));
    EXPECT_EQ(f.m_akWheelRotation[1], NiQuat(0, 0, 0, 1));
    EXPECT_EQ(f.m_akWheelPosition[2], NiVec3(7, 7, 7));
}
