// Material property: defaults and serial numbers, the shininess guard on reading, records
// round-trip byte for byte, copies, equality, and the changed bit the property state
// turns into one revision step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiMaterialPropertyTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

RecordBuilder& MaterialRecord(RecordBuilder& b, uint32_t uiId, float fShine) {
    PropertyPart(b, "NiMaterialProperty", uiId, 0x0001);
    const float afColours[12] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.0f, 0.25f};
    for (float f : afColours) b.F32(f);
    return b.F32(fShine).F32(0.75f);
}

}  // namespace

TEST_F(NiMaterialPropertyTest, NewMaterialsHaveDefaultsAndConsecutiveSerialNumbers) {
    NiRef<NiMaterialProperty> spA = new NiMaterialProperty;
    NiRef<NiMaterialProperty> spB = new NiMaterialProperty;
    EXPECT_EQ(spB->GetMaterialIndex(), spA->GetMaterialIndex() + 1);
    EXPECT_EQ(NiMaterialProperty::NextIndex, spB->GetMaterialIndex() + 1);
    EXPECT_EQ(spA->GetPropertyType(), NiProperty::MATERIAL);
    EXPECT_EQ(spA->GetAmbientColor(), NiRgb(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(spA->GetDiffuseColor(), NiRgb(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(spA->GetSpecularColor(), NiRgb(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(spA->GetEmittance(), NiRgb(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(spA->GetShineness(), 4.0f);
    EXPECT_EQ(spA->GetAlpha(), 1.0f);
    EXPECT_EQ(spA->GetRevision(), 1u);
    EXPECT_EQ(spA->GetFlags(), 0x0001);
    // The property state starts from the registered default object.
    NiRef<NiPropertyState> spState = new NiPropertyState;
    EXPECT_EQ(spState->GetProperty(NiProperty::MATERIAL), NiMaterialProperty::GetDefault().Get());
}

TEST_F(NiMaterialPropertyTest, ShineNotAboveOneReadsAsFourAndRecordsWriteBackUnchanged) {
    struct Case {
        float fStored;
        float fRead;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const Case kCases[] = {{1.0f, 4.0f}, {0.5f, 4.0f}, {fNaN, 4.0f}, {-1e30f, 4.0f}, {1.01f, 1.01f}, {60.0f, 60.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fStored);
        RecordBuilder b;
        b.Header().TopLevel();
        MaterialRecord(b, 1, c.fStored).End();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        NiMaterialProperty* pkMat = TopAs<NiMaterialProperty>(kStream, 0);
        ASSERT_NE(pkMat, nullptr);
        EXPECT_EQ(pkMat->GetShineness(), c.fRead);
        EXPECT_EQ(pkMat->GetAmbientColor(), NiRgb(0.1f, 0.2f, 0.3f));
        EXPECT_EQ(pkMat->GetDiffuseColor(), NiRgb(0.4f, 0.5f, 0.6f));
        EXPECT_EQ(pkMat->GetSpecularColor(), NiRgb(0.7f, 0.8f, 0.9f));
        EXPECT_EQ(pkMat->GetEmittance(), NiRgb(1.0f, 0.0f, 0.25f));
        EXPECT_EQ(pkMat->GetAlpha(), 0.75f);
        EXPECT_EQ(pkMat->GetRevision(), 1u);
        if (c.fStored == c.fRead) {
            EXPECT_EQ(Body(Resave(kStream)), Body(b.Bytes()));
        }
    }

    // A record cut short fails the load.
    RecordBuilder kShort;
    kShort.Header().TopLevel();
    PropertyPart(kShort, "NiMaterialProperty", 1, 0).F32(0.5f);
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(kShort.Data(), kShort.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_TRUNCATED);
}

TEST_F(NiMaterialPropertyTest, CopyIsEqualWithItsOwnSerialNumberAndTheSourcesFlags) {
    NiRef<NiMaterialProperty> spSource = new NiMaterialProperty;
    spSource->SetDiffuseColor(NiRgb(1.0f, 0.0f, 0.0f));
    spSource->SetShineness(12.0f);
    spSource->SetChanged(false);
    spSource->IncrementRevision();
    NiRef<NiMaterialProperty> spCopy = NiCastTo<NiMaterialProperty>(spSource->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_TRUE(spCopy->IsEqualTo(spSource));
    EXPECT_GT(spCopy->GetMaterialIndex(), spSource->GetMaterialIndex());
    EXPECT_EQ(spCopy->GetRevision(), 1u);
    EXPECT_FALSE(spCopy->IsChanged());

    // Flags, serial number and revision are not compared; every colour channel is.
    spCopy->SetChanged(true);
    EXPECT_TRUE(spCopy->IsEqualTo(spSource));
    spCopy->SetEmittance(NiRgb(0.0f, 0.0f, 1e-7f));
    EXPECT_FALSE(spCopy->IsEqualTo(spSource));
}

TEST_F(NiMaterialPropertyTest, StateHandsOverAChangedMaterialWithOneRevisionStep) {
    NiRef<NiMaterialProperty> spMat = new NiMaterialProperty;
    NiRef<NiPropertyState> spState = new NiPropertyState;
    spState->SetProperty(spMat);
    EXPECT_EQ(spState->GetMaterial(), spMat.Get());
    EXPECT_EQ(spMat->GetRevision(), 2u);
    EXPECT_FALSE(spMat->IsChanged());
    EXPECT_EQ(spState->GetMaterial(), spMat.Get());
    EXPECT_EQ(spMat->GetRevision(), 2u);
    // Several changes between two hand-overs make a single step.
    spMat->SetChanged(true);
    spMat->SetChanged(true);
    spState->GetMaterial();
    EXPECT_EQ(spMat->GetRevision(), 3u);
}

TEST_F(NiMaterialPropertyTest, DebugLinesPrintColoursAndFloats) {
    NiRef<NiMaterialProperty> spMat = new NiMaterialProperty;
    EXPECT_EQ(LinesAfter(*spMat, "--- NiMaterialProperty ---"),
              (std::vector<std::string>{"m_amb = (0.500,0.500,0.500)", "m_diff = (0.500,0.500,0.500)",
                                        "m_spec = (0.000,0.000,0.000)", "m_emit = (0.000,0.000,0.000)",
                                        "m_fShine = 4.000000e+00", "m_fAlpha = 1.000000e+00"}));
}
