// The effect project reader, the conversion to SDL haptic effects, and effects on a
// joystick without a haptic device.
#include "platform/ifc/ImmProjectFile.h"
#include "platform/ifc/ImmSdl.h"
#include "platform/ifc/ifc.h"

#include "platform/dinput/DInputTesting.h"
#include "platform/win32/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadSample() {
    std::ifstream kIn(std::string(KART_SOURCE_DIR) + "/data/kart/karteffects.ifr");
    std::stringstream kText;
    kText << kIn.rdbuf();
    return kText.str();
}

TEST(ImmProjectFile, TheGamesProjectDefinesTheEffectsItPlays) {
    std::vector<ImmEffectDefinition> kDefinitions;
    std::string kError;
    ASSERT_TRUE(ImmProjectFile::Parse(ReadSample(), kDefinitions, kError)) << kError;
    struct Case {
        const char* pcName;
        ImmEffectParams::Type eType;
    };
    const Case kCases[] = {
        {"Springs", ImmEffectParams::Spring}, {"Collision", ImmEffectParams::Constant},
        {"Skidding", ImmEffectParams::Damper}, {"Engine", ImmEffectParams::Sine},
        {"Bumpers", ImmEffectParams::Square}, {"CollisionWheels", ImmEffectParams::Compound},
    };
    for (const Case& kCase : kCases) {
        auto it = std::find_if(kDefinitions.begin(), kDefinitions.end(),
                               [&](const ImmEffectDefinition& k) { return k.kName == kCase.pcName; });
        ASSERT_NE(it, kDefinitions.end()) << kCase.pcName;
        EXPECT_EQ(it->kParams.eType, kCase.eType) << kCase.pcName;
    }
    const ImmEffectDefinition& kSprings = kDefinitions[0];
    EXPECT_EQ(kSprings.kParams.uiDurationMs, ImmEffectParams::kInfinite);
    EXPECT_EQ(kSprings.kParams.iNegativeCoefficient, 6000);
    EXPECT_EQ(kSprings.kParams.uiDeadBand, 200u);
    EXPECT_EQ(kDefinitions.back().kContained, (std::vector<std::string>{"WheelShakeLeft", "WheelShakeRight"}));
}

TEST(ImmProjectFile, DamagedProjectsAreRefusedWithTheLineAndTheReason) {
    const std::string kHead = "karteffects 1\n";
    struct Case {
        std::string kText;
        const char* pcMessage;
    };
    const Case kCases[] = {
        {"", "the file is empty"},
        {"# only a comment\n", "the file is empty"},
        {"effects 1\n", "line 1: the file must start with \"karteffects 1\""},
        {"karteffects 2\n", "line 1: version 2 is not known"},
        {kHead + "effect A sine\nperiod 0\nend\n", "line 3: period \"0\" is not a whole number from 1 to 65535"},
        {kHead + "effect A sine\nmagnitude 10001\nend\n", "line 3: magnitude \"10001\""},
        {kHead + "effect A sine\nmagnitude -1\nend\n", "line 3: magnitude \"-1\""},
        {kHead + "effect A constant\nmagnitude 99999999999999\nend\n", "line 3: magnitude"},
        {kHead + "effect A constant\nmagnitude 12abc\nend\n", "line 3: magnitude \"12abc\""},
        {kHead + "effect A spring\nperiod 10\nend\n", "line 3: \"period\" does not apply"},
        {kHead + "effect A spring\nbogus 10\nend\n", "line 3: \"bogus\" is not a known key"},
        {kHead + "effect A spring\npositive 1\npositive 2\nend\n", "line 4: \"positive\" is given twice"},
        {kHead + "effect A spring\nend\neffect A damper\nend\n", "line 4: effect \"A\" is defined twice"},
        {kHead + "effect A wobble\nend\n", "line 2: effect type \"wobble\" is not known"},
        {kHead + "effect A-B spring\nend\n", "line 2: effect name \"A-B\""},
        {kHead + "effect A spring\n", "effect \"A\" has no \"end\""},
        {kHead + "magnitude 5\n", "line 2: \"magnitude\" outside an effect"},
        {kHead + "effect A spring\nduration 0\nend\n", "line 3: duration \"0\""},
        {kHead + "effect A spring\nduration forever\nend\n", "line 3: duration \"forever\""},
        {kHead + "effect A spring\npositive 1 2\nend\n", "line 3: expected \"KEY VALUE\""},
        {kHead + "effect C compound\nend\n", "line 3: compound effect \"C\" contains no effect"},
        {kHead + "effect C compound\ncontains Missing\nend\n", "line 3: contained effect \"Missing\" is not defined"},
        {kHead + "effect S spring\nend\neffect C compound\ncontains S\nend\n",
         "line 5: contained effect \"S\" is not a periodic effect"},
        {kHead + "effect C compound\ncontains C\nend\n", "not a periodic effect"},
        {kHead + "effect A sine\ncontains B\nend\n", "line 3: only compound effects contain"},
        {kHead + "effect C compound\nduration 5\nend\n", "line 3: a compound effect has no duration"},
        {kHead + std::string(300, 'x') + "\n", "line 2: the line is longer than 256 characters"},
        {kHead + "effect A spring\nend\n" + std::string(1, '\0'), "zero byte"},
        {kHead + std::string(70000, '#'), "larger than 65536 bytes"},
        {kHead + "effect A spring\nend extra\n", "line 3: \"end\" takes nothing after it"},
    };
    for (const Case& kCase : kCases) {
        std::vector<ImmEffectDefinition> kDefinitions;
        std::string kError;
        EXPECT_FALSE(ImmProjectFile::Parse(kCase.kText, kDefinitions, kError)) << kCase.pcMessage;
        EXPECT_NE(kError.find(kCase.pcMessage), std::string::npos) << kError << " / wanted: " << kCase.pcMessage;
        EXPECT_TRUE(kDefinitions.empty());
    }
}

TEST(ImmProjectFile, TooManyEffectsOrMembersAreRefused) {
    std::string kText = "karteffects 1\n";
    for (int i = 0; i <= 64; ++i)
        kText += "effect E" + std::to_string(i) + " sine\nend\n";
    std::vector<ImmEffectDefinition> kDefinitions;
    std::string kError;
    EXPECT_FALSE(ImmProjectFile::Parse(kText, kDefinitions, kError));
    EXPECT_NE(kError.find("more than 64 effects"), std::string::npos) << kError;
    kText = "karteffects 1\neffect S sine\nend\neffect C compound\n";
    for (int i = 0; i <= 8; ++i)
        kText += "contains S\n";
    EXPECT_FALSE(ImmProjectFile::Parse(kText + "end\n", kDefinitions, kError));
    EXPECT_NE(kError.find("at most 8"), std::string::npos) << kError;
}

TEST(ImmSdlConversion, LevelsDirectionsAndTimesBecomeSdlUnits) {
    ImmEffectParams kSpring;
    kSpring.eType = ImmEffectParams::Spring;
    kSpring.iPositiveCoefficient = 10000;
    kSpring.iNegativeCoefficient = -5000;
    kSpring.uiDeadBand = 10000;
    SDL_HapticEffect kOut;
    ASSERT_TRUE(ImmToSdlEffect(kSpring, kOut));
    EXPECT_EQ(kOut.type, SDL_HAPTIC_SPRING);
    EXPECT_EQ(kOut.condition.length, SDL_HAPTIC_INFINITY);
    EXPECT_EQ(kOut.condition.right_coeff[0], 32767);
    EXPECT_EQ(kOut.condition.left_coeff[0], -16383);
    EXPECT_EQ(kOut.condition.deadband[0], 65535);

    ImmEffectParams kConstant;
    kConstant.eType = ImmEffectParams::Constant;
    kConstant.iMagnitude = 5000;
    kConstant.iDirection = 27000;
    kConstant.uiDurationMs = 180;
    ASSERT_TRUE(ImmToSdlEffect(kConstant, kOut));
    EXPECT_EQ(kOut.constant.level, 16383);
    EXPECT_EQ(kOut.constant.direction.type, SDL_HAPTIC_POLAR);
    EXPECT_EQ(kOut.constant.direction.dir[0], 27000);
    EXPECT_EQ(kOut.constant.length, 180u);

    ImmEffectParams kSine;
    kSine.eType = ImmEffectParams::Sine;
    kSine.iMagnitude = 10000;
    kSine.uiPeriodMs = 70000;  // beyond SDL's 16 bits: clamped
    ASSERT_TRUE(ImmToSdlEffect(kSine, kOut));
    EXPECT_EQ(kOut.periodic.type, SDL_HAPTIC_SINE);
    EXPECT_EQ(kOut.periodic.magnitude, 32767);
    EXPECT_EQ(kOut.periodic.period, 65535);

    ImmEffectParams kCompound;
    kCompound.eType = ImmEffectParams::Compound;
    EXPECT_FALSE(ImmToSdlEffect(kCompound, kOut));
}

// A joystick without a haptic device takes every effect and plays nothing.
TEST(ImmDevice, AJoystickWithoutHapticsAcceptsEffectsSilently) {
    SetScriptedEventsOnly(true);
    void* pv = nullptr;
    ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7A, &pv, nullptr), DI_OK);
    auto* pkInput = static_cast<IDirectInput7A*>(pv);
    ASSERT_GE(DInputTestAttachJoystick(0, 2, 2), 0);
    GUID kGuid{};
    pkInput->EnumDevices(DIDEVTYPE_JOYSTICK, [](LPCDIDEVICEINSTANCEA pk, LPVOID pvGuid) {
        *static_cast<GUID*>(pvGuid) = pk->guidInstance;
        return DIENUM_STOP;
    }, &kGuid, DIEDFL_ATTACHEDONLY);
    void* pvDevice = nullptr;
    ASSERT_EQ(pkInput->CreateDeviceEx(kGuid, IID_IDirectInputDevice7A, &pvDevice, nullptr), DI_OK);
    auto* pkJoystick = static_cast<IDirectInputDevice7A*>(pvDevice);
    {
        auto pkDevice = std::make_unique<CImmDXDevice>();
        EXPECT_FALSE(CImmDXDevice().Initialize(nullptr, nullptr, pkInput, nullptr, 1));
        ASSERT_TRUE(pkDevice->Initialize(nullptr, nullptr, pkInput, pkJoystick, 1));
        CImmProject kProject;
        ASSERT_TRUE(kProject.OpenText(ReadSample(), "sample", pkDevice.get())) << kProject.GetErrorText();
        CImmSpring kSpring;
        ASSERT_TRUE(kSpring.InitializeFromProject(kProject, "Springs", pkDevice.get(), 0));
        EXPECT_FALSE(CImmDamper().InitializeFromProject(kProject, "Springs", pkDevice.get(), 0));  // wrong kind
        EXPECT_TRUE(kSpring.Start(IMM_INFINITE, IMM_START_SOLO, TRUE));
        EXPECT_TRUE(kSpring.ChangeNegativeCoefficient(20000));
        EXPECT_EQ(kSpring.GetParams().iNegativeCoefficient, 10000);
        std::unique_ptr<CImmCompoundEffect> pkShake(kProject.CreateEffect("CollisionWheels", pkDevice.get(), 0));
        ASSERT_NE(pkShake, nullptr);
        EXPECT_EQ(kProject.CreateEffect("Springs", pkDevice.get(), 0), nullptr);
        EXPECT_TRUE(pkShake->Start(2147483648u, 0));
        // The device goes first: the effects stay objects that play nothing.
        pkDevice.reset();
        EXPECT_FALSE(kSpring.Start());
        EXPECT_FALSE(pkShake->Start());
    }
    pkJoystick->Release();
    pkInput->Release();
    DInputTestDetachAllJoysticks();
    SetScriptedEventsOnly(false);
}

}  // namespace
