// Loading kart property files: order and overrides, conversions, career set-up, crown
// lookup, and refusal of missing or damaged files.
#include "game/race/KartPhysicsProperties.h"

#include "game/race/tests/RaceTestSupport.h"

#include <gtest/gtest.h>

namespace {

const char* const kCommon =
    "body_mass 140\nwheel_mass_front 2\nwheel_mass_rear 2.5\nwheel_radius_factor 1.0\n"
    "max_speed 90\nnr_of_gears 1\ngear_ratio (6.5)\nmax_engine_rpm (16000)\n"
    "min_engine_rpm (0)\nengine_power 10\ncarbu_speed_threshold 100\n"
    "wheel_friction_factor_front 1.0\nwheel_friction_factor_rear 2.0\n"
    "Tires.Hard.1 0.5\nTires.Hard.2 0.25\nTires.Soft.1 1.5\nTires.Soft.2 1.25\n"
    "Tires.Rain.1 3\nTires.Rain.2 4\nTires.Pressure.Friction 0.2\n"
    "brake_deceleration_front 4\nbrake_deceleration_rear 6\n"
    "Frame.Percent.MaxTranslate 10\nFrame.Rigidity.Elasticity 0.5\n"
    "Frame.Rigidity.Inertia 0.5\nFrame.Rigidity.Damp 0.5\nbody_elasticity 1\n"
    "body_rot_inertia_factor_y 1\nbody_rot_speed_damp_factor_y 1\n"
    "Pipes.Front.Gain 5\nPipes.Rear.Gain 5\ncrown_teeth 80\n"
    "Crown.Speed.Factor (1.1,1.0,0.9)\nCrown.Accel.Factor (0.9,1.0,1.1)\n"
    "Crown.Slope.Factor (1,2,3)\nCrown.MaxRpmTorque (9500,9000,8500)\n";

// A folder holding the common file, the player and AI class files of 125cc and the
// first prebuilt kart of 125cc.
struct PropertyFolder {
    TempFolder kFolder;
    PropertyFolder()
    {
        kFolder.Write("CommonKartProperties.txt", kCommon);
        kFolder.Write("kartproperties_125cc.txt",
                      "max_speed 120\nbody_mass 150\nnr_of_gears 2\ngear_ratio (5.5,4.5)\n"
                      "max_engine_rpm (1,2)\nmin_engine_rpm (0,1)\n");
        kFolder.Write("kartproperties_AI_125cc.txt", "max_speed 110\n");
        kFolder.Write("prebuilt_125cc_1.txt", "body_mass 155\n");
    }
    KartPropertyRequest Request(bool bAI, bool bCareer) const
    {
        KartPropertyRequest k;
        k.m_iCategory = 1;
        k.m_bAI = bAI;
        k.m_bCareer = bCareer;
        k.m_iPreferredPrebuilt = 0;
        k.m_fFrontWheelSize = 0.12f;
        k.m_fRearWheelSize = 0.14f;
        k.m_kFolder = kFolder.Path();
        return k;
    }
};

struct TestRecord : IKartRecordParts {
    int aiCompound[2] = {0, 1};
    float afPressure[2] = {0.5f, 0.0f};
    float fSetupA = 30, fSetupB = 60;
    int iTeeth = 79;
    int iFrontPipe = 1, iRearPipe = 0;
    float fSpeed = 0, fAccel = 0, fFollowing = 0;
    float GetDamage(Part) const override { return 0; }
    void SetDamage(Part, float) override {}
    int GetTyreCompound(bool r) const override { return aiCompound[r]; }
    float GetTyrePressure(bool r) const override { return afPressure[r]; }
    float GetBrakePercentage(bool r) const override { return r ? 70.0f : 30.0f; }
    float GetFrameReferenceWidth(bool r) const override { return r ? 1.2f : 1.05f; }
    float GetFrameTrackWidth(bool) const override { return 1.1f; }
    float GetFrameSetupA() const override { return fSetupA; }
    float GetFrameSetupB() const override { return fSetupB; }
    int GetCrownTeeth() const override { return iTeeth; }
    void SetCrownFactors(float s, float a) override
    {
        fSpeed = s;
        fAccel = a;
    }
    void SetCrownFollowingValue(float f) override { fFollowing = f; }
    int GetFrontPipe() const override { return iFrontPipe; }
    int GetRearPipe() const override { return iRearPipe; }
};

} // namespace

TEST(KartPhysicsProperties, LaterFilesOverrideAndOnlyPlayersReadAPrebuiltKart)
{
    PropertyFolder kData;
    struct Case {
        bool bAI, bCareer;
        float fMass, fMaxSpeed;
    };
    const Case akCases[] = {
        {false, false, 155.0f, 120.0f}, // prebuilt overrides the class file
        {false, true, 150.0f, 120.0f},  // the career kart skips the prebuilt kart
        {true, false, 140.0f, 110.0f},  // AI: its own class file, no prebuilt kart
    };
    for (const Case& c : akCases) {
        KartPhysicsProperties k;
        std::string kError;
        ASSERT_TRUE(k.LoadProperties(kData.Request(c.bAI, c.bCareer), kError)) << kError;
        EXPECT_FLOAT_EQ(k.body_mass, c.fMass);
        EXPECT_FLOAT_EQ(k.max_speed, c.fMaxSpeed);
        EXPECT_FLOAT_EQ(k.engine_power, 7457.0f);
        EXPECT_NEAR(k.carbu_speed_threshold, 13.88889f, 1e-4f);
        EXPECT_FLOAT_EQ(k.m_fFrontWheelRadius, 0.12f);
        EXPECT_FLOAT_EQ(k.m_fRearWheelRadius, 0.14f);
        EXPECT_NEAR(k.GetMaxSpeed(), c.fMaxSpeed * 0.2777778f, 1e-4f);
    }
    // A list named again replaces the earlier one instead of growing it.
    KartPhysicsProperties k;
    std::string kError;
    ASSERT_TRUE(k.LoadProperties(kData.Request(false, false), kError));
    EXPECT_EQ(k.gear_ratio.GetCount(), 2);
    EXPECT_FLOAT_EQ(k.GetGearRatio(0), 5.5f);
    EXPECT_FLOAT_EQ(k.GetGearRatio(7), 4.5f); // gears beyond the list take its last entry
    EXPECT_EQ(k.Crown_MaxRpmTorque.GetCount(), 3); // unnamed lists keep the common values
}

TEST(KartPhysicsProperties, MissingOrDamagedFilesAreRefusedWithTheirName)
{
    struct Case {
        const char* pcName;
        const char* pcFile;  // written over the class file; null removes it
        const char* pcMessage;
    };
    const Case akCases[] = {
        {"missing class file", nullptr, "kartproperties_125cc.txt\" cannot be opened"},
        {"unknown key", "max_speed 120\nbody_mas 3\n", "line 2 cannot be read"},
        {"zero mass", "body_mass 0\n", "body_mass 0 is not above 0"},
        {"negative mass", "body_mass -5\n", "body_mass -5 is not above 0"},
        {"gears without ratios", "nr_of_gears 3\n", "gear_ratio has 1 entries for 3 gears"},
        {"no gears", "nr_of_gears 0\n", "nr_of_gears 0 is outside"},
        {"class gear list short", "nr_of_gears 2\ngear_ratio (3.0)\n",
         "gear_ratio has 1 entries for 2 gears"},
    };
    for (const Case& c : akCases) {
        PropertyFolder kData;
        const std::string kClass = kData.kFolder.Path() + "kartproperties_125cc.txt";
        if (c.pcFile)
            kData.kFolder.Write("kartproperties_125cc.txt", c.pcFile);
        else
            std::filesystem::remove(kClass);
        DebugCapture kLog;
        KartPhysicsProperties k;
        std::string kError;
        EXPECT_FALSE(k.LoadProperties(kData.Request(false, true), kError)) << c.pcName;
        EXPECT_NE(kError.find(c.pcMessage), std::string::npos) << c.pcName << ": " << kError;
        EXPECT_NE(kLog.Text().find("LOAD ERROR: "), std::string::npos) << c.pcName;
    }
    KartPhysicsProperties k;
    std::string kError;
    KartPropertyRequest kBad;
    kBad.m_iCategory = 3;
    EXPECT_FALSE(k.LoadProperties(kBad, kError));
}

TEST(KartPhysicsProperties, CareerRecordAdjustsTheKart)
{
    PropertyFolder kData;
    KartPhysicsProperties k;
    std::string kError;
    ASSERT_TRUE(k.LoadProperties(kData.Request(false, true), kError)) << kError;
    TestRecord kRecord;
    k.ApplyKartRecord(kRecord, false);
    // Front: hard tyres (0.5), pressure 0.5 → 1.1; rear: soft (1.5), pressure 0 → 1.2.
    EXPECT_NEAR(k.wheel_friction_factor_front, 1.0f * 0.5f * 1.1f, 1e-5f);
    EXPECT_NEAR(k.wheel_friction_factor_rear, 2.0f * 1.5f * 1.2f, 1e-5f);
    EXPECT_NEAR(k.m_afTyreFactor[1], 1.2f, 1e-6f);
    EXPECT_FLOAT_EQ(k.crown_teeth, 79.0f);
    EXPECT_FLOAT_EQ(kRecord.fFollowing, 81.0f);
    EXPECT_NEAR(k.body_mass_center_override_z, (50 - 30) * 10 * 2 * 0.01f, 1e-5f);
    // s = 1 × 5 + 0 × 5 + 60 − 50 = 15: factor 1 − 15 × 0.5 × 0.02 = 0.85.
    EXPECT_NEAR(k.body_elasticity, 0.85f, 1e-5f);
    EXPECT_NEAR(k.body_rot_inertia_factor_y, 0.85f, 1e-5f);
    EXPECT_NEAR(k.body_rot_speed_damp_factor_y, 0.85f, 1e-5f);
    EXPECT_FLOAT_EQ(k.axis_width_front, 1.05f);
    EXPECT_FLOAT_EQ(k.axis_width_rear, 1.2f);
    EXPECT_NEAR(k.brake_deceleration_front, 10.0f * 0.3f, 1e-5f);
    EXPECT_NEAR(k.brake_deceleration_rear, 10.0f * 0.7f, 1e-5f);
    k.ApplyCrown(&kRecord);
    EXPECT_FLOAT_EQ(k.max_engine_rpm_torque, 9000.0f);
    EXPECT_FLOAT_EQ(kRecord.fSpeed, 1.0f);
    EXPECT_FLOAT_EQ(kRecord.fAccel, 1.0f);
    EXPECT_FLOAT_EQ(k.m_fCrownSlopeFactor, 2.0f);
    EXPECT_FLOAT_EQ(k.GetRpmScale(), 13500.0f);

    // Bad weather picks the second grip value; an unknown compound leaves the grip alone.
    KartPhysicsProperties k2;
    ASSERT_TRUE(k2.LoadProperties(kData.Request(false, true), kError));
    kRecord.aiCompound[0] = 2;
    kRecord.aiCompound[1] = 9;
    kRecord.afPressure[0] = kRecord.afPressure[1] = 1.0f;
    k2.ApplyKartRecord(kRecord, true);
    EXPECT_NEAR(k2.wheel_friction_factor_front, 4.0f, 1e-5f);
    EXPECT_NEAR(k2.wheel_friction_factor_rear, 2.0f, 1e-5f);
}

TEST(KartPhysicsProperties, CrownTeethOutsideTheListsAreClampedAndLogged)
{
    PropertyFolder kData;
    struct Case {
        int iTeeth;
        float fTorque;
        bool bLogged;
    };
    const Case akCases[] = {{78, 9500, false}, {80, 8500, false}, {77, 9500, true},
                            {200, 8500, true}, {-5000, 9500, true}};
    for (const Case& c : akCases) {
        KartPhysicsProperties k;
        std::string kError;
        ASSERT_TRUE(k.LoadProperties(kData.Request(false, true), kError));
        k.crown_teeth = static_cast<float>(c.iTeeth);
        DebugCapture kLog;
        k.ApplyCrown(nullptr);
        EXPECT_FLOAT_EQ(k.max_engine_rpm_torque, c.fTorque) << c.iTeeth;
        EXPECT_EQ(kLog.Text().find("LOAD ERROR") != std::string::npos, c.bLogged) << c.iTeeth;
    }
    KartPhysicsProperties k;
    EXPECT_FLOAT_EQ(k.GetGearRatio(5), 0.0f); // empty list
}

TEST(KartPhysicsProperties, CommittedSampleFilesLoadForEveryKart)
{
    for (int iCategory = 0; iCategory < 3; ++iCategory) {
        for (int iKind = 0; iKind < 3; ++iKind) {
            KartPropertyRequest kRequest;
            kRequest.m_iCategory = iCategory;
            kRequest.m_bAI = iKind == 1;
            kRequest.m_bCareer = iKind == 2;
            kRequest.m_iPreferredPrebuilt = iCategory;
            kRequest.m_fFrontWheelSize = kRequest.m_fRearWheelSize = 0.13f;
            kRequest.m_kFolder = KART_SOURCE_DIR "/data/scripts/kartphysics/";
            KartPhysicsProperties k;
            std::string kError;
            EXPECT_TRUE(k.LoadProperties(kRequest, kError)) << kError;
            k.ApplyCrown(nullptr);
            EXPECT_GT(k.max_engine_rpm_torque, 0.0f);
        }
    }
}
