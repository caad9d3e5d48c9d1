// Property base and property states: the flags-word setters, states built from the shared
// default objects, copies that share their properties, slot replacement and the count of
// live states.
#include <gtest/gtest.h>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/tests/NamedTestClasses.h"

namespace {

class NiPropertyStateTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

TEST_F(NiPropertyStateTest, FlagSettersChangeOnlyTheirBits) {
    struct Case {
        uint16_t usStart;
        uint32_t uiValue, uiMask, uiShift;
        uint16_t usExpected;
    } akFields[] = {
        {0x0000, 7, 0xF, 5, 0x00E0},
        {0xFFFF, 0, 0xF, 5, 0xFE1F},
        {0x0001, 3, 0x3, 14, 0xC001},
        {0x0000, 1, 0x1, 16, 0x0000},  // beyond the 16-bit word: dropped
    };
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    for (const Case& c : akFields) {
        spAlpha->SetFlags(c.usStart);
        spAlpha->SetFlagField(c.uiValue, c.uiMask, c.uiShift);
        EXPECT_EQ(spAlpha->GetFlags(), c.usExpected) << c.uiValue << "<<" << c.uiShift;
    }
    spAlpha->SetFlags(0x00ED);
    spAlpha->SetFlagBit(false, 0);
    EXPECT_EQ(spAlpha->GetFlags(), 0x00EC);
    spAlpha->SetFlagBit(true, 15);
    EXPECT_EQ(spAlpha->GetFlags(), 0x80EC);
}

TEST_F(NiPropertyStateTest, NewStatesShareTheDefaultObjectOfEveryType) {
    int32_t iLiveBefore = NiPropertyState::LiveCount;
    {
        NiRef<NiPropertyState> spA = new NiPropertyState;
        NiRef<NiPropertyState> spB = new NiPropertyState;
        EXPECT_EQ(NiPropertyState::LiveCount, iLiveBefore + 2);
        for (int t = 0; t < NiPropertyState::SLOT_COUNT; ++t) {
            EXPECT_EQ(spA->GetProperty(t), NiProperty::GetDefaultOfType(t)) << t;
            EXPECT_EQ(spA->GetProperty(t), spB->GetProperty(t)) << t;
            if (NiProperty* pkDefault = spA->GetProperty(t)) {
                EXPECT_EQ(pkDefault->GetPropertyType(), t);
            }
        }
        EXPECT_NE(spA->GetProperty(NiProperty::ALPHA), nullptr);
        EXPECT_EQ(spA->GetProperty(-1), nullptr);
        EXPECT_EQ(spA->GetProperty(NiProperty::MAX_TYPES), nullptr);
    }
    EXPECT_EQ(NiPropertyState::LiveCount, iLiveBefore);
}

TEST_F(NiPropertyStateTest, CopiesShareTheirPropertiesAndReleaseThemOnce) {
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    NiRef<NiZBufferProperty> spZ = new NiZBufferProperty;
    NiRef<NiPropertyState> spState = new NiPropertyState;
    spState->SetProperty(spAlpha);
    spState->SetProperty(spZ);
    spState->SetProperty(nullptr);
    EXPECT_EQ(spAlpha->GetRefCount(), 2);

    // Storing the property already in its slot changes no count.
    spState->SetProperty(spAlpha);
    EXPECT_EQ(spAlpha->GetRefCount(), 2);

    NiProperty* pkDefaultZ = NiProperty::GetDefaultOfType(NiProperty::ZBUFFER);
    int32_t iDefaultCount = pkDefaultZ->GetRefCount();
    {
        NiRef<NiPropertyState> spCopy = new NiPropertyState(*spState);
        EXPECT_EQ(spCopy->GetProperty(NiProperty::ALPHA), spAlpha.Get());
        EXPECT_EQ(spAlpha->GetRefCount(), 3);
        EXPECT_EQ(spZ->GetRefCount(), 3);
        // Replacing a slot of the copy leaves the source alone.
        spCopy->SetProperty(pkDefaultZ);
        EXPECT_EQ(spZ->GetRefCount(), 2);
        EXPECT_EQ(spState->GetProperty(NiProperty::ZBUFFER), spZ.Get());
    }
    EXPECT_EQ(spAlpha->GetRefCount(), 2);
    EXPECT_EQ(pkDefaultZ->GetRefCount(), iDefaultCount);
    spState = nullptr;
    EXPECT_EQ(spAlpha->GetRefCount(), 1);
    EXPECT_EQ(spZ->GetRefCount(), 1);
}

TEST_F(NiPropertyStateTest, AnimateControllersAdvancesEveryControllerOfTheProperty) {
    RegisterNamedTestClasses();
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->AnimateControllers(1.0f);  // no controllers: nothing happens
    NetTestController* pkFirst = new NetTestController;
    NetTestController* pkSecond = new NetTestController;
    pkFirst->AttachToTarget(spAlpha);
    pkSecond->AttachToTarget(spAlpha);
    spAlpha->AnimateControllers(2.5f);
    EXPECT_EQ(pkFirst->GetLastTime(), 2.5f);
    EXPECT_EQ(pkSecond->GetLastTime(), 2.5f);
}

}  // namespace
