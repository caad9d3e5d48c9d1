// Controls on the test's clock: timed fades of every mode, timed moves, the depth floor.
#include "game/gui/tests/GuiTestSupport.h"

namespace {

using guitest::GuiFixture;

class ControlTest : public GuiFixture {};

TEST_F(ControlTest, FadesFollowTheirModeOnTheRealTimeClock)
{
    struct Case {
        int m_iMode;
        float m_fDelay;
        float m_fAt;     // seconds after the start
        float m_fAlpha;  // -1: not changed yet
        bool m_bDone;
    };
    const Case kCases[] = {
        {0, 0, 0.25f, 0.75f, false}, {0, 0, 1.0f, 0.0f, true},     {1, 0, 0.25f, 0.25f, false},
        {1, 0, 1.5f, 1.0f, true},    {2, 0, 0.25f, 0.5f, false},   {2, 0, 0.5f, 0.0f, false},
        {2, 0, 0.75f, 0.5f, false},  {2, 0, 1.0f, 1.0f, true},     {3, 0, 0.25f, 0.5f, false},
        {3, 0, 0.5f, 1.0f, false},   {3, 0, 0.75f, 0.5f, false},   {3, 0, 1.0f, 0.0f, true},
        {0, 2, 1.5f, -1.0f, false},  {0, 2, 2.5f, 0.5f, false},    {9, 0, 0.5f, 1.0f, false},
    };
    for (const Case& k : kCases) {
        Control kControl;
        kControl.StartFade(k.m_iMode, 1.0f, k.m_fDelay);
        m_kClock.Advance(k.m_fAt);
        kControl.UpdateFrame();
        EXPECT_NEAR(kControl.GetAlpha(), k.m_fAlpha, 1e-4f) << "mode " << k.m_iMode << " at " << k.m_fAt;
        EXPECT_EQ(kControl.GetFadeMode() == Control::FADE_NONE, k.m_bDone) << "mode " << k.m_iMode << " at " << k.m_fAt;
    }
}

TEST_F(ControlTest, MovesInterpolateAfterTheirDelayAndEndOnTheTarget)
{
    Control kControl;
    kControl.SetPosition(0.0f, 0.0f, 0.5f);
    kControl.MoveTo(1.0f, 0.5f, 0.3f, 2.0f, 1.0f);
    m_kClock.Advance(0.5);
    kControl.UpdateFrame();
    EXPECT_EQ(kControl.GetX(), 0.0f);
    m_kClock.Advance(1.5);  // 1 s into the move
    kControl.UpdateFrame();
    EXPECT_NEAR(kControl.GetX(), 0.5f, 1e-4f);
    EXPECT_NEAR(kControl.GetY(), 0.25f, 1e-4f);
    EXPECT_NEAR(kControl.GetZ(), 0.4f, 1e-4f);
    EXPECT_TRUE(kControl.IsMoving());
    m_kClock.Advance(1.5);
    kControl.UpdateFrame();
    EXPECT_EQ(kControl.GetX(), 1.0f);
    EXPECT_EQ(kControl.GetZ(), 0.3f);
    EXPECT_FALSE(kControl.IsMoving());

    // A duration of 0 ends on the first update at least 1 ms after the delay.
    kControl.MoveTo(0.2f, 0.2f, 0.2f, 0.0f, 0.0f);
    m_kClock.Advance(0.0005);
    kControl.UpdateFrame();
    EXPECT_TRUE(kControl.IsMoving());
    m_kClock.Advance(0.001);
    kControl.UpdateFrame();
    EXPECT_FALSE(kControl.IsMoving());
    EXPECT_EQ(kControl.GetX(), 0.2f);
}

TEST_F(ControlTest, DepthNeverGoesBelowTheFloorAndBareControlsShowAndHide)
{
    ASSERT_EQ(LoadScript("new Container\n{\n name \"screen\"\n z 0\n}\n"), 0);
    EXPECT_FLOAT_EQ(Find<Container>("screen")->GetZ(), BaseGUI::MIN_Z);
    Control kControl;
    kControl.SetPosition(0, 0, -1.0f);
    EXPECT_FLOAT_EQ(kControl.GetZ(), BaseGUI::MIN_Z);
    kControl.Show();
    EXPECT_TRUE(kControl.IsShown());
    EXPECT_TRUE(DrawList().empty());
    kControl.Hide();
    EXPECT_FALSE(kControl.IsShown());
    // A script without alpha keeps the alpha the geometry was built with.
    EXPECT_EQ(kControl.GetAlpha(), -1.0f);
}

}  // namespace
