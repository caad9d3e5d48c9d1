// Joysticks from an SDL virtual joystick through the device, the input thread and the
// driver to a listener: direction events, binding mode, selection, and a joystick that is
// unplugged while the game runs.
#include "game/io/tests/InputTestSupport.h"

namespace {

constexpr int kLeft = -32768;
constexpr int kRight = 32767;

class JoystickInputTest : public InputFixture {
protected:
    // A three-axis game controller attached before the driver starts (the device set is
    // the one found at start-up), selected with a race map for directions and buttons.
    void StartWithJoystick(int iAxes = 3) {
        m_iJoystick = DInputTestAttachJoystick(0, iAxes, 8, "Test pad");
        ASSERT_GE(m_iJoystick, 0);
        StartDriver();
        ASSERT_EQ(m_pkDriver->GetJoystickCount(), 1);
        EXPECT_EQ(m_pkDriver->GetDeviceName(0), "Test pad");
        ASSERT_TRUE(m_pkDriver->SelectJoystick(0));
        m_pkDriver->SetKeyMap(InputKeyMap{{16, 181}, {17, 182}, {18, 179}, {19, 180}, {2, 187}},
                              InputEvent::KIND_JOYSTICK);
        m_pkDriver->AddListener(&m_kListener, InputEvent::KIND_JOYSTICK);
    }

    std::vector<InputEvent> Move(int iAxis, int iValue) {
        m_kListener.kEvents.clear();
        EXPECT_TRUE(DInputTestJoystickAxis(m_iJoystick, iAxis, iValue));
        Frame();
        return m_kListener.kEvents;
    }

    int m_iJoystick = -1;
    RecordingListener m_kListener{"joystick"};
};

TEST_F(JoystickInputTest, DirectionEventsFollowTheStickAndTheReleaseKeepsTheAction) {
    StartWithJoystick();
    JoystickDevice* pkJoystick = m_pkDriver->GetSelectedJoystickDevice();
    ASSERT_NE(pkJoystick, nullptr);
    EXPECT_EQ(pkJoystick->GetDeadZone(0), 200u);
    EXPECT_EQ(pkJoystick->GetSaturation(2), 9000u);
    struct Case {
        int iAxis;
        int iValue;
        int iCode;
        int iAction;
        std::int32_t aiRaw[3];
    };
    // Raw values are 0..65535 with the centre at 32767; the 2 % dead zone reads as the
    // centre and beyond 90 % the axis reads its end.
    const Case kCases[] = {
        {0, kLeft, 16, 181, {0, 32767, 32767}},          // fully left
        {0, 0, 25, 181, {32767, 32767, 32767}},           // back: no entry for 25, left's action
        {1, kRight, 19, 180, {32767, 65535, 32767}},      // only Y: only a Y event
        {1, 500, 25, 180, {32767, 32767, 32767}},         // inside the dead zone: centred
        {2, kLeft, 20, 0, {32767, 32767, 0}},             // Z has no entry in the map
        {2, -1000, 25, 0, {32767, 32767, 32376}},         // off centre but inside the threshold
    };
    for (const Case& kCase : kCases) {
        std::vector<InputEvent> kEvents = Move(kCase.iAxis, kCase.iValue);
        ASSERT_EQ(kEvents.size(), 1u) << "axis " << kCase.iAxis << " value " << kCase.iValue;
        const InputEvent& kEvent = kEvents[0];
        EXPECT_EQ(kEvent.code, kCase.iCode) << kCase.iValue;
        EXPECT_EQ(kEvent.action, kCase.iAction) << kCase.iValue;
        EXPECT_EQ(kEvent.axisIndex, kCase.iAxis);
        EXPECT_EQ(kEvent.state, InputEvent::MOVED);
        EXPECT_EQ(kEvent.deviceKind, InputEvent::KIND_JOYSTICK);
        EXPECT_EQ(kEvent.x, kCase.aiRaw[0]);
        EXPECT_EQ(kEvent.y, kCase.aiRaw[1]);
        EXPECT_EQ(kEvent.z, kCase.aiRaw[2]);
    }
}

TEST_F(JoystickInputTest, NormalisedAxesAreZeroAtTheCentreAndPositiveUpwards) {
    StartWithJoystick();
    struct Case {
        int iAxis;
        int iValue;
        float fX, fY, fZ;
    };
    const Case kCases[] = {
        {0, kRight, 1.0f, 0.0f, -0.0000153f},
        {1, kLeft, 1.0f, 1.0f, -0.0000153f},  // Y below its centre is pushed forward: up
        {0, 0, 0.0f, 1.0f, -0.0000153f},
        {1, 0, 0.0f, 0.0f, -0.0000153f},
    };
    for (const Case& kCase : kCases) {
        std::vector<InputEvent> kEvents = Move(kCase.iAxis, kCase.iValue);
        ASSERT_EQ(kEvents.size(), 1u);
        EXPECT_FLOAT_EQ(kEvents[0].axisX, kCase.fX);
        EXPECT_FLOAT_EQ(kEvents[0].axisY, kCase.fY);
        EXPECT_NEAR(kEvents[0].axisZ, kCase.fZ, 1e-6f);  // Z is not snapped at the centre
    }
}

TEST_F(JoystickInputTest, BindingModeReportsDirectionsPastAQuarterAndNoReturns) {
    StartWithJoystick();
    m_pkDriver->SetBindingMode(true);
    EXPECT_EQ(m_pkDriver->DirectionThreshold(), 65535 / 4);
    EXPECT_EQ(Move(0, kLeft).size(), 1u);
    EXPECT_TRUE(Move(0, 0).empty());
    EXPECT_TRUE(Move(0, -12000).empty());  // about a third of the way: inside the quarter
    std::vector<InputEvent> kEvents = Move(0, -22000);
    ASSERT_EQ(kEvents.size(), 1u);
    EXPECT_EQ(kEvents[0].code, 16);
    m_pkDriver->SetBindingMode(false);
    EXPECT_EQ(m_pkDriver->DirectionThreshold(), 200 * 65535 / 20000);
}

TEST_F(JoystickInputTest, ButtonsCarryTheRawAxesAndAJoystickWithoutZHoldsItCentred) {
    StartWithJoystick(2);
    Move(0, kRight);
    m_kListener.kEvents.clear();
    ASSERT_TRUE(DInputTestJoystickButton(m_iJoystick, 2, true));
    ASSERT_TRUE(DInputTestJoystickButton(m_iJoystick, 2, false));
    Frame();
    ASSERT_EQ(m_kListener.kEvents.size(), 2u);
    EXPECT_EQ(m_kListener.kEvents[0].code, 2);
    EXPECT_EQ(m_kListener.kEvents[0].action, 187);
    EXPECT_EQ(m_kListener.kEvents[0].state, InputEvent::PRESSED);
    EXPECT_EQ(m_kListener.kEvents[1].state, InputEvent::RELEASED);
    EXPECT_EQ(m_kListener.kEvents[0].x, 65535);
    EXPECT_EQ(m_kListener.kEvents[0].z, 32767);
    EXPECT_EQ(m_kListener.kEvents[0].axisIndex, InputEvent::NO_AXIS);
}

TEST_F(JoystickInputTest, SelectionRulesAndNoJoystickEventsWithoutOne) {
    StartWithJoystick();
    EXPECT_FALSE(m_pkDriver->SelectJoystick(0));  // already selected
    EXPECT_FALSE(m_pkDriver->SelectJoystick(5));  // no such joystick
    EXPECT_EQ(m_pkDriver->GetJoystickType(), 1);  // a game controller
    ASSERT_TRUE(m_pkDriver->SelectJoystick(InputDriver::NO_JOYSTICK));
    EXPECT_FALSE(m_pkDriver->SelectJoystick(InputDriver::NO_JOYSTICK));
    EXPECT_EQ(m_pkDriver->GetJoystickType(), 0);
    EXPECT_TRUE(Move(0, kLeft).empty());
    // Without a selection the joystick map cannot be replaced.
    m_pkDriver->SetKeyMap(InputKeyMap{{16, 1}}, InputEvent::KIND_JOYSTICK);
    EXPECT_EQ(m_pkDriver->GetKeyMap(InputEvent::KIND_JOYSTICK).at(16), 181);
}

TEST_F(JoystickInputTest, AJoystickUnpluggedMidRunIsSurvived) {
    StartWithJoystick();
    RecordingListener kKeys("keys");
    m_pkDriver->AddListener(&kKeys, InputEvent::KIND_KEYBOARD_1);
    ASSERT_EQ(Move(0, kLeft).size(), 1u);
    m_kListener.kEvents.clear();
    ASSERT_TRUE(DInputTestDetachJoystick(m_iJoystick));
    for (int i = 0; i < 3; ++i)
        Frame();
    // SDL may recentre a vanishing joystick before it goes: at most a return to the centre.
    for (const InputEvent& kEvent : m_kListener.kEvents)
        EXPECT_EQ(kEvent.code, InputEvent::CODE_CENTRED);
    EXPECT_TRUE(DInputTestJoystickAxis(m_iJoystick, 0, kRight) == false);
    Frame();
    for (const InputEvent& kEvent : m_kListener.kEvents)
        EXPECT_EQ(kEvent.code, InputEvent::CODE_CENTRED);
    // The rest of the input goes on; the joystick stays listed and can be let go.
    Tap(30);
    Frame();
    EXPECT_EQ(kKeys.kEvents.size(), 2u);
    EXPECT_EQ(m_pkDriver->GetJoystickCount(), 1);
    EXPECT_TRUE(m_pkDriver->SelectJoystick(InputDriver::NO_JOYSTICK));
    m_pkDriver->Stop();
}

// A range around zero has its centre at zero: a stick at rest reads as centred, not as
// pushed (the centre is min + (max - min) / 2, wherever the range starts).
TEST_F(JoystickInputTest, ARangeAroundZeroIsCentredAtZero) {
    m_iJoystick = DInputTestAttachJoystick(0, 3, 4);
    ASSERT_GE(m_iJoystick, 0);
    StartDriver();
    JoystickDevice* pkJoystick = InputDeviceManager::GetInstance().GetJoysticks().at(0);
    for (DWORD dwAxis : {0u, 4u, 8u}) {
        DIPROPRANGE kRange{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), dwAxis, DIPH_BYOFFSET}, -32768, 32767};
        ASSERT_EQ(pkJoystick->GetInterface()->SetProperty(DIPROP_RANGE, &kRange.diph), DI_OK);
    }
    pkJoystick->ReadAxisInfo();
    ASSERT_TRUE(m_pkDriver->SelectJoystick(0));
    m_pkDriver->AddListener(&m_kListener, InputEvent::KIND_JOYSTICK);
    std::vector<InputEvent> kEvents = Move(0, kLeft);
    ASSERT_EQ(kEvents.size(), 1u);
    EXPECT_EQ(kEvents[0].code, 16);
    EXPECT_EQ(kEvents[0].x, -32768);
    kEvents = Move(0, 0);
    ASSERT_EQ(kEvents.size(), 1u);
    EXPECT_EQ(kEvents[0].code, InputEvent::CODE_CENTRED);
    EXPECT_EQ(kEvents[0].x, -1);  // the centre of -32768..32767
    EXPECT_EQ(kEvents[0].axisX, 0.0f);
    EXPECT_EQ(kEvents[0].axisY, 0.0f);
}

// A machine with no game controller starts with an empty joystick list.
TEST_F(JoystickInputTest, NoControllerMeansNoJoysticks) {
    StartDriver();
    EXPECT_EQ(m_pkDriver->GetJoystickCount(), 0);
    EXPECT_TRUE(InputDeviceManager::GetInstance().GetJoysticks().empty());
    EXPECT_FALSE(m_pkDriver->SelectJoystick(0));
    EXPECT_EQ(m_pkDriver->GetDeviceName(0), "");
}

}  // namespace
