// A kart driven by input events: joystick direction values and the digital joystick
// type, and the keys and stick of the kart input driver reaching a kart registered as
// its listener.
#include "game/career/CPlayerProfile.h"
#include "game/io/tests/InputTestSupport.h"
#include "game/race/tests/KartDriveSupport.h"

#include <cmath>

TEST(KartInput, JoystickDirectionsSetTheControlsFromTheirAxis)
{
    struct Case {
        uint8_t ucAction;
        uint8_t ucCode;
        uint8_t ucAxis;
        float fValue;
        float fThrottle;
        float fSteering;
    };
    // The value is the axis the event's index names, taken as a magnitude; the other axes
    // of the event do not count.
    const Case kCases[] = {
        {InputEvent::ACTION_ACCELERATE, InputEvent::CODE_Y_NEGATIVE, 1, 0.6f, 0.6f, 0.0f},
        {InputEvent::ACTION_BRAKE, InputEvent::CODE_Y_POSITIVE, 1, -0.4f, -0.4f, 0.0f},
        {InputEvent::ACTION_ACCELERATE, InputEvent::CODE_Z_NEGATIVE, 2, -0.8f, 0.8f, 0.0f},
        {InputEvent::ACTION_STEER_PLUS, InputEvent::CODE_X_NEGATIVE, 0, -0.7f, 0.0f, 0.7f},
        {InputEvent::ACTION_STEER_MINUS, InputEvent::CODE_X_POSITIVE, 0, 0.3f, 0.0f, -0.3f},
        {InputEvent::ACTION_STEER_MINUS, InputEvent::CODE_CENTRED, 0, 0.0f, 0.0f, 0.0f},
    };
    DriveWorld w;
    CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 0, {0, 0.4f, 0}));
    ASSERT_TRUE(pk);
    for (const Case& c : kCases) {
        InputEvent e = JoystickDirection(c.ucAction, c.ucCode, c.ucAxis, c.fValue);
        e.axisX = c.ucAxis == 0 ? e.axisX : 0.9f; // noise on an axis not named
        pk->OnInputEvent(&e);
        if (c.ucAction <= InputEvent::ACTION_BRAKE)
            EXPECT_FLOAT_EQ(pk->GetThrottle(), c.fThrottle) << int(c.ucCode);
        else
            EXPECT_FLOAT_EQ(pk->GetSteering(), c.fSteering) << int(c.ucCode);
    }
    // Events without a race action, or none at all, change nothing.
    const InputEvent kMenu = JoystickDirection(11, InputEvent::CODE_X_NEGATIVE, 0, -1.0f);
    pk->OnInputEvent(&kMenu);
    pk->OnInputEvent(nullptr);
    EXPECT_EQ(pk->GetSteering(), 0.0f);
}

TEST(KartInput, ADigitalJoystickPressesOnADeflectionAndReleasesAtTheCentre)
{
    DriveWorld w;
    CKartBuildSpec kSpec = MakeKartSpec(0, 0, {0, 0.4f, 0});
    kSpec.m_iJoystickType = 0;
    CKartPhysics* pk = w.AddKart(kSpec);
    ASSERT_TRUE(pk);
    const InputEvent kLeft = JoystickDirection(InputEvent::ACTION_STEER_PLUS, InputEvent::CODE_X_NEGATIVE, 0, -0.3f);
    pk->OnInputEvent(&kLeft);
    EXPECT_EQ(pk->GetSteeringMode(), 0); // ramping toward +1, not set to 0.3
    w.Frame();
    EXPECT_GT(pk->GetSteering(), 0.0f);
    EXPECT_LT(pk->GetSteering(), 0.3f);
    const InputEvent kCentre = JoystickDirection(InputEvent::ACTION_STEER_PLUS, InputEvent::CODE_CENTRED, 0, 0.0f);
    pk->OnInputEvent(&kCentre);
    EXPECT_EQ(pk->GetSteeringMode(), 3); // returning to the centre
}

// The kart input driver on a scripted window, with the default race keys of a new profile
// and a joystick bound as the controls page binds it.
class KartInputDriverTest : public InputFixture {
protected:
    void StartRace()
    {
        m_iJoystick = DInputTestAttachJoystick(0, 3, 8, "Test pad");
        ASSERT_GE(m_iJoystick, 0);
        StartDriver();
        ASSERT_TRUE(m_pkDriver->SelectJoystick(0));
        m_pkDriver->SetKeyMap(CPlayerProfile().KeyBindings, InputEvent::KIND_KEYBOARD_1);
        m_pkDriver->SetKeyMap(InputKeyMap{{16, 181}, {17, 182}, {18, 179}, {19, 180}},
                              InputEvent::KIND_JOYSTICK);
        m_pkKart = m_kWorld.AddKart(MakeKartSpec(0, 0, {0, 0.4f, 0}));
        ASSERT_TRUE(m_pkKart);
        // As the race mode registers the local kart's handle.
        m_pkDriver->AddListener(m_pkKart, InputEvent::KIND_ALL);
    }
    void RaceFrames(int iCount)
    {
        for (int i = 0; i < iCount; ++i) {
            Frame();
            m_kWorld.Frame();
        }
    }

    DriveWorld m_kWorld;
    CKartPhysics* m_pkKart = nullptr;
    int m_iJoystick = -1;
};

TEST_F(KartInputDriverTest, KeysAndStickDriveTheRegisteredKart)
{
    StartRace();
    RaceFrames(85);
    DInputTestKey(200, true); // up arrow: accelerate
    RaceFrames(170);
    const float fSpeed = m_pkKart->GetSpeed();
    EXPECT_GT(fSpeed, 2.0f);
    EXPECT_EQ(m_pkKart->GetThrottle(), 1.0f);

    // The stick to the left steers toward +1 by its deflection; back at the centre it
    // steers straight again.
    ASSERT_TRUE(DInputTestJoystickAxis(m_iJoystick, 0, -16384));
    RaceFrames(1);
    EXPECT_GT(m_pkKart->GetSteering(), 0.3f);
    EXPECT_LT(m_pkKart->GetSteering(), 0.7f);
    ASSERT_TRUE(DInputTestJoystickAxis(m_iJoystick, 0, 0));
    RaceFrames(1);
    EXPECT_EQ(m_pkKart->GetSteering(), 0.0f);

    // Up released, down arrow held: the kart brakes to a stop.
    DInputTestKey(200, false);
    DInputTestKey(208, true);
    RaceFrames(85 * 6);
    EXPECT_LT(m_pkKart->GetThrottle(), -0.99f);
    EXPECT_LT(std::fabs(m_pkKart->GetSpeed()), 0.3f);

    // Removed from the driver, the kart hears no more keys.
    DInputTestKey(208, false);
    RaceFrames(85);
    EXPECT_EQ(m_pkKart->GetThrottle(), 0.0f);
    m_pkDriver->RemoveListener(m_pkKart);
    DInputTestKey(200, true);
    RaceFrames(10);
    EXPECT_EQ(m_pkKart->GetThrottle(), 0.0f);
}
