// Texture effect: world projections and planes for known transforms (sphere maps, scale 0
// kept harmless), records by version read from built bytes and written in full, copies
// sharing the image, equality without the image, and filing by texture mode.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiTextureEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiImage::SetFactory(nullptr);
    }
};

void ExpectNear(const NiVec3& kA, const NiVec3& kB, float fTolerance = 1e-5f) {
    EXPECT_NEAR(kA.x, kB.x, fTolerance);
    EXPECT_NEAR(kA.y, kB.y, fTolerance);
    EXPECT_NEAR(kA.z, kB.z, fTolerance);
}

void ExpectRows(const NiMat3& kM, const NiVec3& kR0, const NiVec3& kR1, const NiVec3& kR2) {
    for (int iRow = 0; iRow < 3; ++iRow) {
        const NiVec3& kRow = iRow == 0 ? kR0 : iRow == 1 ? kR1 : kR2;
        SCOPED_TRACE(iRow);
        ExpectNear(NiVec3(kM.GetEntry(iRow, 0), kM.GetEntry(iRow, 1), kM.GetEntry(iRow, 2)), kRow);
    }
}

void Place(NiTextureEffect& kEffect, const NiMat3& kRotate, const NiVec3& kTranslate, float fScale) {
    kEffect.m_localRotate = kRotate;
    kEffect.m_localTranslate = kTranslate;
    kEffect.m_fLocalScale = fScale;
    kEffect.UpdateSubtree(0.0f);
}

// The effect record up to the texture effect's own fields: AV part and no affected nodes.
RecordBuilder& EffectPart(RecordBuilder& b, uint32_t uiId) {
    return AVPart(b, "NiTextureEffect", uiId, 4).U32(0);
}

RecordBuilder& OwnFields(RecordBuilder& b, const char* pcVersion, uint32_t uiImageId) {
    const float afProj[12] = {2, 0, 0, 0, 3, 0, 0, 0, 4, 0.5f, 0.25f, 0.125f};
    for (float f : afProj) b.F32(f);
    b.U32(1).U32(2).U32(NiDynamicEffect::ENVIRONMENT_MAP).U32(NiTextureEffect::WORLD_PERSPECTIVE);
    if (std::string(pcVersion) < "3.03") return b;
    // A plane switch byte of 2: any non-zero byte switches the plane on.
    b.Link(uiImageId).U8(2).F32(0).F32(1).F32(0).F32(-2);
    if (std::string(pcVersion) < "3.04") return b;
    I16(b, 3);
    I16(b, 4);
    return b.U8(5).U8(6);
}

}  // namespace

TEST_F(NiTextureEffectTest, WorldProjectionOfKnownTransformsMapsWorldPointsThroughTheModelProjection) {
    NiRef<NiTextureEffect> spEffect = new NiTextureEffect;
    EXPECT_EQ(spEffect->GetDynamicEffectKind(), NiDynamicEffect::TEXTURE_EFFECT);

    // At the origin: identity and zero.
    uint32_t uiRevision = spEffect->revision;
    Place(*spEffect, NiMat3::Identity, NiVec3(0, 0, 0), 1.0f);
    EXPECT_EQ(spEffect->worldProjMat, NiMat3::Identity);
    EXPECT_EQ(spEffect->worldProjTrans, NiVec3(0, 0, 0));
    EXPECT_EQ(spEffect->revision, uiRevision + 1);

    // Translation (10, 0, 0) and scale 2: half the identity and (-5, 0, 0).
    Place(*spEffect, NiMat3::Identity, NiVec3(10, 0, 0), 2.0f);
    ExpectRows(spEffect->worldProjMat, NiVec3(0.5f, 0, 0), NiVec3(0, 0.5f, 0), NiVec3(0, 0, 0.5f));
    ExpectNear(spEffect->worldProjTrans, NiVec3(-5, 0, 0));
    EXPECT_EQ(spEffect->revision, uiRevision + 2);

    // A turned, moved and scaled effect with a model projection of its own: every world
    // point lands where the model projection puts the point in the effect's frame.
    spEffect->m_modelProjMat = NiMat3(1, 2, 0, 0, 1, 0, 0.5f, 0, 3);
    spEffect->m_modelProjTrans = NiVec3(0.25f, -1, 2);
    NiMat3 kTurn;
    kTurn.MakeRotation(0.7f, NiVec3(0.0f, 0.6f, 0.8f));
    const NiVec3 kT(1, -2, 3);
    const float fS = 1.5f;
    Place(*spEffect, kTurn, kT, fS);
    for (const NiVec3& kP : {NiVec3(0, 0, 0), NiVec3(4, 5, -6), NiVec3(-1, 0.5f, 2)}) {
        NiVec3 kLocal = kTurn.Transpose() * (kP - kT) / fS;
        ExpectNear(spEffect->worldProjMat * kP + spEffect->worldProjTrans,
                   spEffect->m_modelProjMat * kLocal + spEffect->m_modelProjTrans, 1e-4f);
    }
}

TEST_F(NiTextureEffectTest, SphereMapIgnoresTheModelProjection) {
    NiRef<NiTextureEffect> spEffect = new NiTextureEffect;
    spEffect->m_eCoordMode = NiTextureEffect::SPHERE_MAP;
    spEffect->m_modelProjMat = NiMat3(9, 9, 9, 9, 9, 9, 9, 9, 9);
    Place(*spEffect, NiMat3::Identity, NiVec3(7, 8, 9), 3.0f);
    ExpectRows(spEffect->worldProjMat, NiVec3(0, 0, 0.5f), NiVec3(0, -0.5f, 0), NiVec3(0, 0, 0));
    EXPECT_EQ(spEffect->worldProjTrans, NiVec3(0.5f, 0.5f, 0));

    // Turned a quarter about Y: the first row follows the third column of the rotation.
    NiMat3 kTurn;
    kTurn.MakeYRotation(static_cast<float>(M_PI / 2));
    Place(*spEffect, kTurn, NiVec3(0, 0, 0), 1.0f);
    ExpectRows(spEffect->worldProjMat, kTurn.GetColumn(2) * 0.5f, kTurn.GetColumn(1) * -0.5f, NiVec3(0, 0, 0));
}

TEST_F(NiTextureEffectTest, PlaneIsCarriedIntoTheWorldAndAZeroScaleKeepsTheLastProjection) {
    NiRef<NiTextureEffect> spEffect = new NiTextureEffect;
    spEffect->m_modelPlane = NiPlaneEq(NiVec3(1, 0, 0), 2.0f);
    Place(*spEffect, NiMat3::Identity, NiVec3(3, 0, 0), 1.0f);
    EXPECT_EQ(spEffect->worldPlane.normal, NiVec3(1, 0, 0));
    EXPECT_EQ(spEffect->worldPlane.constant, 5.0f);

    NiMat3 kTurn;
    kTurn.MakeZRotation(static_cast<float>(M_PI / 2));
    Place(*spEffect, kTurn, NiVec3(0, 4, 0), 2.0f);
    ExpectNear(spEffect->worldPlane.normal, kTurn * NiVec3(1, 0, 0));
    EXPECT_NEAR(spEffect->worldPlane.constant, 2.0f * 2.0f + (kTurn * NiVec3(1, 0, 0)).Dot(NiVec3(0, 4, 0)), 1e-5f);

    // Scale 0: the projection cannot be inverted and keeps its last (finite) values; the
    // plane and the revision still follow the update.
    NiMat3 kBefore = spEffect->worldProjMat;
    NiVec3 kTransBefore = spEffect->worldProjTrans;
    uint32_t uiRevision = spEffect->revision;
    Place(*spEffect, NiMat3::Identity, NiVec3(1, 0, 0), 0.0f);
    EXPECT_EQ(spEffect->worldProjMat, kBefore);
    EXPECT_EQ(spEffect->worldProjTrans, kTransBefore);
    EXPECT_EQ(spEffect->worldPlane.constant, 1.0f);
    EXPECT_EQ(spEffect->revision, uiRevision + 1);
}

TEST_F(NiTextureEffectTest, RecordsOfEachVersionReadTheirFieldsAndAreWrittenInFull) {
    for (const char* pcVersion : {"3.02", "3.03", "3.1"}) {
        SCOPED_TRACE(pcVersion);
        bool bPlane = std::string(pcVersion) >= "3.03";
        bool bLK = std::string(pcVersion) >= "3.04";
        RecordBuilder b;
        b.Header(VersionHeader(pcVersion)).TopLevel();
        EffectPart(b, 1);
        OwnFields(b, pcVersion, 2);
        EmptyImage(b, 2, bLK).End();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        NiTextureEffect* pkEffect = TopAs<NiTextureEffect>(kStream, 0);
        ASSERT_NE(pkEffect, nullptr);
        EXPECT_EQ(pkEffect->m_modelProjMat, NiMat3(2, 0, 0, 0, 3, 0, 0, 0, 4));
        EXPECT_EQ(pkEffect->m_modelProjTrans, NiVec3(0.5f, 0.25f, 0.125f));
        EXPECT_EQ(pkEffect->m_eFilter, 1u);
        EXPECT_EQ(pkEffect->m_eClamp, 2u);
        EXPECT_EQ(pkEffect->m_eTextureMode, uint32_t(NiDynamicEffect::ENVIRONMENT_MAP));
        EXPECT_EQ(pkEffect->m_eCoordMode, uint32_t(NiTextureEffect::WORLD_PERSPECTIVE));
        EXPECT_EQ(pkEffect->GetImage() != nullptr, bPlane);
        // The switch byte is kept as read; its debug line still says 0 or 1.
        EXPECT_EQ(pkEffect->m_bPlaneEnable, bPlane ? 2 : 0);
        EXPECT_EQ(LinesAfter(*pkEffect, "--- NiTextureEffect ---").at(6),
                  bPlane ? "m_bPlaneEnable = 1" : "m_bPlaneEnable = 0");
        EXPECT_EQ(pkEffect->m_modelPlane, bPlane ? NiPlaneEq(NiVec3(0, 1, 0), -2.0f) : NiPlaneEq(NiVec3(1, 0, 0), 0.0f));
        EXPECT_EQ(pkEffect->m_sL, bLK ? 3 : 0);
        EXPECT_EQ(pkEffect->m_sK, bLK ? 4 : -75);
        EXPECT_EQ(pkEffect->flagA, bLK ? 5 : 0);
        EXPECT_EQ(pkEffect->flagB, bLK ? 6 : 0);

        // The writer emits every field; the record alone (no image) is byte for byte the
        // current form, the plane switch byte as read.
        pkEffect->SetImage(nullptr);
        NiStream kOut;
        kOut.AddTopLevelObject(pkEffect);
        std::vector<uint8_t> kWritten;
        ASSERT_TRUE(kOut.SaveToMemory(kWritten));
        RecordBuilder kExpected;
        kExpected.Header().TopLevel();
        EffectPart(kExpected, 1);
        const float afProj[12] = {2, 0, 0, 0, 3, 0, 0, 0, 4, 0.5f, 0.25f, 0.125f};
        for (float f : afProj) kExpected.F32(f);
        kExpected.U32(1).U32(2).U32(2).U32(1).Link(0).U8(bPlane ? 2 : 0);
        if (bPlane) kExpected.F32(0).F32(1).F32(0).F32(-2);
        else kExpected.F32(1).F32(0).F32(0).F32(0);
        I16(kExpected, bLK ? 3 : 0);
        I16(kExpected, bLK ? 4 : -75);
        kExpected.U8(bLK ? 5 : 0).U8(bLK ? 6 : 0).End();
        EXPECT_EQ(Body(kWritten), Body(kExpected.Bytes()));
    }
}

TEST_F(NiTextureEffectTest, CopiesShareTheImageAndEqualityLeavesItOut) {
    NiRef<NiImage> spImage = new NiImage;
    NiRef<NiTextureEffect> spEffect = new NiTextureEffect;
    spEffect->SetImage(spImage);
    spEffect->m_eTextureMode = NiDynamicEffect::FOG_MAP;
    spEffect->m_modelPlane = NiPlaneEq(NiVec3(0, 0, 1), 1.0f);
    Place(*spEffect, NiMat3::Identity, NiVec3(0, 0, 2), 1.0f);

    NiRef<NiTextureEffect> spCopy = NiCastTo<NiTextureEffect>(spEffect->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_EQ(spCopy->GetImage(), spImage.Get());
    EXPECT_EQ(spCopy->worldPlane, spEffect->worldPlane);
    EXPECT_GT(spCopy->effectIndex, spEffect->effectIndex);
    EXPECT_TRUE(spCopy->IsEqualTo(spEffect));
    spCopy->SetImage(nullptr);
    EXPECT_TRUE(spCopy->IsEqualTo(spEffect));
    spCopy->m_sK = -74;
    EXPECT_FALSE(spCopy->IsEqualTo(spEffect));

    // Effect states file the effect by its texture mode; modes past 3 are ignored.
    NiRef<NiEffectState> spState = new NiEffectState;
    spState->AddEffect(spEffect);
    EXPECT_EQ(spState->GetFogMap(), spEffect.Get());
    spCopy->m_eTextureMode = 4;
    spState->AddEffect(spCopy);
    EXPECT_EQ(spState->GetFogMap(), spEffect.Get());
    EXPECT_EQ(spState->GetEnvironmentMap(), nullptr);
}

TEST_F(NiTextureEffectTest, DebugLinesNameTheModes) {
    NiRef<NiTextureEffect> spEffect = new NiTextureEffect;
    spEffect->m_eCoordMode = NiTextureEffect::SPHERE_MAP;
    EXPECT_EQ(LinesAfter(*spEffect, "--- NiTextureEffect ---"),
              (std::vector<std::string>{
                  "m_modelProjMat = ((1.000000,0.000000,0.000000),(0.000000,1.000000,0.000000),(0.000000,0.000000,1.000000))",
                  "m_modelProjTrans = (0.000000,0.000000,0.000000)", "m_eTextureMode = PROJECTED_LIGHT",
                  "m_eFilter = FILTER_NEAREST", "m_eClamp = WRAP_S_WRAP_T", "m_eCoordMode = SPHERE_MAP",
                  "m_bPlaneEnable = 0", "(1.000000,0.000000,0.000000), 0.000000", "m_sL = 0", "m_sK = -75"}));
}
