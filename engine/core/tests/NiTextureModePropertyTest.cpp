// Texture-mode property: the default word, the apply numbering of older files, the fields
// that newer files add, equality on the low byte, and the name lines.
#include <gtest/gtest.h>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiTextureModePropertyTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

// One texture-mode record in a file of the given version; m_sL and m_sK follow when given.
RecordBuilder ModeFile(const char* pcVersion, uint16_t usFlags, bool bWithLK) {
    RecordBuilder b;
    b.Header(VersionHeader(pcVersion)).TopLevel();
    PropertyPart(b, "NiTextureModeProperty", 1, usFlags);
    if (bWithLK) {
        I16(b, -3);
        I16(b, 12);
    }
    b.End();
    return b;
}

}  // namespace

TEST_F(NiTextureModePropertyTest, NewModeIsModulateNearestWrap) {
    NiTextureModeProperty kMode;
    EXPECT_EQ(kMode.GetFlags(), 0x00C2);
    EXPECT_EQ(kMode.GetApplyMode(), NiTextureModeProperty::APPLY_MODULATE);
    EXPECT_EQ(kMode.GetFilterMode(), NiTextureModeProperty::FILTER_NEAREST);
    EXPECT_EQ(kMode.GetClampMode(), NiTextureModeProperty::WRAP_S_WRAP_T);
    EXPECT_EQ(kMode.GetL(), 0);
    EXPECT_EQ(kMode.GetK(), -75);
    EXPECT_EQ(kMode.GetPropertyType(), NiProperty::TEXTURE_MODE);

    kMode.SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
    kMode.SetClampMode(NiTextureModeProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(kMode.GetFlags(), 0x000A);
}

TEST_F(NiTextureModePropertyTest, FilesBelow302RenumberTheApplyBitsOnly) {
    // Stored apply value -> value read; the filter (bits 3-5) and clamp (6-7) and the high
    // byte are kept.
    const uint32_t kExpected[8] = {0, 1, 2, 2, 2, 3, 4, 7};
    for (uint32_t uiStored = 0; uiStored < 8; ++uiStored) {
        SCOPED_TRACE(uiStored);
        uint16_t usFlags = static_cast<uint16_t>(0x1200 | 0x0088 | uiStored);
        for (const char* pcVersion : {"3.0", "3.01", "3.02", "3.1"}) {
            SCOPED_TRACE(pcVersion);
            bool bNew = std::string(pcVersion) >= "3.04";
            RecordBuilder b = ModeFile(pcVersion, usFlags, bNew);
            NiStream kStream;
            ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
            NiTextureModeProperty* pkMode = TopAs<NiTextureModeProperty>(kStream, 0);
            ASSERT_NE(pkMode, nullptr);
            bool bOld = std::string(pcVersion) < "3.02";
            EXPECT_EQ(pkMode->GetFlags(), (usFlags & ~0x7) | (bOld ? kExpected[uiStored] : uiStored));
            // m_sL and m_sK come from files of 3.04 and later only.
            EXPECT_EQ(pkMode->GetL(), bNew ? -3 : 0);
            EXPECT_EQ(pkMode->GetK(), bNew ? 12 : -75);
        }
    }
}

TEST_F(NiTextureModePropertyTest, CurrentRecordsRoundTripAndOldOnesAreWrittenInTheCurrentForm) {
    RecordBuilder b = ModeFile("3.1", 0x00FD, true);
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    EXPECT_EQ(Body(Resave(kStream)), Body(b.Bytes()));

    RecordBuilder kOld = ModeFile("3.01", 0x0005, false);
    NiStream kOldStream;
    ASSERT_TRUE(kOldStream.LoadFromMemory(kOld.Data(), kOld.Size())) << NiStreamErrorText;
    RecordBuilder kExpected;
    kExpected.Header().TopLevel();
    PropertyPart(kExpected, "NiTextureModeProperty", 1, 0x0003);
    I16(kExpected, 0);
    I16(kExpected, -75);
    kExpected.End();
    EXPECT_EQ(Body(Resave(kOldStream)), Body(kExpected.Bytes()));
}

TEST_F(NiTextureModePropertyTest, EqualityComparesTheLowByteAndBothValues) {
    NiRef<NiTextureModeProperty> spA = new NiTextureModeProperty;
    NiRef<NiTextureModeProperty> spB = NiCastTo<NiTextureModeProperty>(spA->MakeCopy());
    spB->SetFlags(static_cast<uint16_t>(spB->GetFlags() | 0x8000));
    EXPECT_TRUE(spA->IsEqualTo(spB));
    spB->SetApplyMode(NiTextureModeProperty::APPLY_DECAL);
    EXPECT_FALSE(spA->IsEqualTo(spB));
    spA->SetK(5);
    NiRef<NiTextureModeProperty> spC = NiCastTo<NiTextureModeProperty>(spA->MakeCopy());
    EXPECT_TRUE(spC->IsEqualTo(spA));
    EXPECT_EQ(spC->GetK(), 5);
    spC->SetL(1);
    EXPECT_FALSE(spC->IsEqualTo(spA));
}

TEST_F(NiTextureModePropertyTest, DebugLinesNameEachSettingAndMarkUnnamedValues) {
    NiTextureModeProperty kMode;
    EXPECT_EQ(LinesAfter(kMode, "--- NiTextureModeProperty ---"),
              (std::vector<std::string>{"m_apply = APPLY_MODULATE", "m_filter = FILTER_NEAREST",
                                        "m_clamp = WRAP_S_WRAP_T", "m_sL = 0", "m_sK = -75"}));
    kMode.SetFlags(0x0037);  // apply 7, filter 6
    std::vector<std::string> kLines = LinesAfter(kMode, "--- NiTextureModeProperty ---");
    ASSERT_GE(kLines.size(), 2u);
    EXPECT_EQ(kLines[0], "m_apply = UNKNOWN(7)");
    EXPECT_EQ(kLines[1], "m_filter = UNKNOWN(6)");
}
