// Morph data and the morpher controller: weighted sums (relative and absolute) written to
// a triangle shape, the change count, the legacy inline form and the older record's
// conversion with its link replacement.
#include <gtest/gtest.h>

#include "engine/animation/NiMorphController.h"
#include "engine/animation/NiMorphData.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/animation/NiVisController.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiMemory.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"

namespace {

class MorphTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

NiTriShape* Triangle() {
    auto* pkVertex = NiAllocArray<NiVec3>(3);
    auto* pkNormal = NiAllocArray<NiVec3>(3);
    auto* pusList = NiAllocArray<uint16_t>(3);
    pusList[1] = 1;
    pusList[2] = 2;
    return new NiTriShape(new NiTriShapeData(3, pkVertex, pkNormal, nullptr, nullptr, 1, pusList));
}

// Data of T targets over V vertices: target i has every vertex at (i + 1, 0, 0) and a
// constant weight curve of weights[i] (NaN: no keys).
NiMorphData* Morph(bool bRelative, std::vector<float> kWeights, uint32_t uiVerts = 3) {
    auto* pkData = new NiMorphData;
    pkData->ReplaceTargets(static_cast<uint32_t>(kWeights.size()), uiVerts);
    pkData->SetRelative(bRelative);
    for (uint32_t i = 0; i < kWeights.size(); ++i) {
        NiMorphTarget* pkTarget = pkData->GetTarget(i);
        for (NiVec3& rkV : pkTarget->m_kVertices) rkV = NiVec3(float(i + 1), 0, 0);
        if (std::isnan(kWeights[i])) continue;
        pkTarget->m_kKeys.Replace(LinearFloats({{0.0f, kWeights[i]}, {10.0f, kWeights[i]}}), 2,
                                  NiAnimationKey::KEY_LINEAR);
    }
    return pkData;
}

NiMorpherController* Attach(NiTriShape* pkShape, NiMorphData* pkData) {
    auto* pkC = new NiMorpherController;
    pkC->SetKeyTimes(0.0f, 10.0f);
    pkC->SetData(pkData);
    pkC->AttachToTarget(pkShape);
    return pkC;
}

TEST_F(MorphTest, WeightedSums) {
    const float NONE = std::nanf("");
    struct Case {
        const char* pcName;
        bool bRelative;
        std::vector<float> kWeights;
        float fExpectedX;
    };
    const Case aCases[] = {
        {"relative, other weights 0: target 0 exactly", true, {0.3f, 0.0f, 0.0f}, 1.0f},
        {"relative offsets add to target 0", true, {0.3f, 0.5f, 1.0f}, 1.0f + 1.0f + 3.0f},
        {"absolute weights below 1 shrink towards the origin", false, {0.25f, 0.25f}, 0.75f},
        {"a target without keys adds nothing", false, {NONE, 0.5f}, 1.0f},
        {"relative target 0 needs no keys", true, {NONE, 0.5f}, 2.0f},
    };
    for (const Case& c : aCases) {
        NiRef<NiTriShape> spShape = Triangle();
        NiMorpherController* pkC = Attach(spShape, Morph(c.bRelative, c.kWeights));
        spShape->ModelData()->m_pVertex[1] = NiVec3(9, 9, 9);
        pkC->AdvanceTo(2.0f);
        EXPECT_TRUE(spShape->ModelData()->m_pVertex[1] == NiVec3(9, 9, 9)) << "AdvanceTo only records";
        pkC->ApplyResult();
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(NearVec(spShape->ModelData()->m_pVertex[j], NiVec3(c.fExpectedX, 0, 0)))
                << c.pcName;
        }
    }
}

TEST_F(MorphTest, ApplyOncePerDrawAndChangeCountSkipsZero) {
    NiRef<NiTriShape> spShape = Triangle();
    NiMorpherController* pkC = Attach(spShape, Morph(false, {1.0f}));
    NiGeometryData* pkData = spShape->ModelData();
    while (pkData->GetChangeCount() != 65535) pkData->MarkChanged();
    pkC->AdvanceTo(1.0f);
    EXPECT_TRUE(pkC->IsPending());
    pkC->ApplyResult();
    EXPECT_EQ(pkData->GetChangeCount(), 1u);
    pkC->ClearAppliedFlags();
    EXPECT_FALSE(pkC->IsPending());
    pkC->ApplyResult();  // nothing due
    EXPECT_EQ(pkData->GetChangeCount(), 1u);
    // A controller without data never becomes pending.
    NiRef<NiTriShape> spOther = Triangle();
    NiMorpherController* pkEmpty = Attach(spOther, nullptr);
    pkEmpty->AdvanceTo(1.0f);
    EXPECT_FALSE(pkEmpty->IsPending());
}

TEST_F(MorphTest, MorphWritesNoMoreVerticesThanTheShapeHas) {
    NiRef<NiTriShape> spShape = Triangle();
    NiMorpherController* pkC = Attach(spShape, Morph(false, {1.0f}, 500));
    pkC->AdvanceTo(1.0f);
    pkC->ApplyResult();  // 500 per target, 3 in the shape: the sanitizer sees any overrun
    EXPECT_TRUE(NearVec(spShape->ModelData()->m_pVertex[2], NiVec3(1, 0, 0)));
}

TEST_F(MorphTest, RecordRoundTripAndSharedCopies) {
    NiRef<NiTriShape> spShape = Triangle();
    NiMorpherController* pkC = Attach(spShape, Morph(true, {0.5f, 1.0f}));
    auto kLoaded = RoundTrip({spShape});
    ASSERT_EQ(kLoaded.size(), 1u);
    EXPECT_TRUE(kLoaded[0]->IsEqualTo(spShape));
    NiRef<NiObject> spCopy = spShape->MakeCopy();
    auto* pkCopied = static_cast<NiMorpherController*>(static_cast<NiTriShape*>(spCopy.Get())->FirstController());
    EXPECT_EQ(pkCopied->GetData(), pkC->GetData());
    EXPECT_NE(DebugText(pkC->GetData()).find("m_uiNumVertsPerTarget = 3"), std::string::npos);
}

TEST_F(MorphTest, DataCountsBeyondTheFileFail) {
    RecordBuilder kB;
    kB.Header().TopLevel().Record("NiMorphData", 1).U32(2).U32(0x40000000).U8(1).End();
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(kB.Data(), kB.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
}

RecordBuilder& ControllerPart(RecordBuilder& kB, const char* pcClass, uint32_t uiId,
                              uint32_t uiNext, uint16_t usFlags) {
    return kB.Record(pcClass, uiId).Link(uiNext).U16(usFlags).F32(1).F32(0).F32(0).F32(10).Link(0);
}

TEST_F(MorphTest, AVertexCountWithoutTargetsAsksForNoMemory) {
    // No targets, four thousand million vertices each, no keys: nothing to store.
    RecordBuilder kB;
    kB.Header().TopLevel();
    ControllerPart(kB, "NiMorphController", 1, 0, 0);
    kB.U32(0).U32(0xFFFFFFFFu).U32(0);
    kB.F32(0).F32(0).F32(0).F32(1);
    kB.U32(1);
    kB.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kB.Data(), kB.Size())) << NiStreamErrorText;
    auto* pkC = NiCastTo<NiMorpherController>(static_cast<NiObject*>(kStream.TopLevelObject(0)));
    ASSERT_NE(pkC, nullptr);
    EXPECT_EQ(pkC->GetData()->GetNumTargets(), 0u);
}

TEST_F(MorphTest, OldStreamsStoreTheMorphInlineInPercent) {
    RecordBuilder kB;
    kB.Header("Nimbusware File Format, Version 3.0").TopLevel();
    ControllerPart(kB, "NiMorpherController", 1, 0, 12);
    kB.U32(1).U32(2);                 // T = 1, V = 2
    kB.U32(2).U32(1);                 // two linear keys
    kB.F32(0).F32(50).F32(10).F32(100);
    kB.F32(1).F32(0).F32(0).F32(2).F32(0).F32(0);  // base shape
    kB.F32(0).F32(4).F32(0).F32(0).F32(4).F32(0);  // target shape
    kB.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kB.Data(), kB.Size())) << NiStreamErrorText;
    auto* pkC = static_cast<NiMorpherController*>(kStream.TopLevelObject(0));
    NiMorphData* pkData = pkC->GetData();
    ASSERT_NE(pkData, nullptr);
    EXPECT_TRUE(pkData->IsRelative());
    ASSERT_EQ(pkData->GetNumTargets(), 2u);
    EXPECT_EQ(pkData->GetTarget(0)->m_kKeys.GetNumKeys(), 0u);
    EXPECT_TRUE(pkData->GetTarget(0)->m_kVertices[1] == NiVec3(2, 0, 0));
    EXPECT_TRUE(pkData->GetTarget(1)->m_kVertices[0] == NiVec3(0, 4, 0));
    EXPECT_EQ(pkData->GetTarget(1)->m_kKeys.GetKeys()[0]->m_fValue, 0.5f);
    EXPECT_EQ(pkData->GetTarget(1)->m_kKeys.GetKeys()[1]->m_fValue, 1.0f);
}

TEST_F(MorphTest, OlderRecordBecomesAMorpherEverywhereItIsLinked) {
    // A visibility controller whose next controller is the older record; keys of type 1
    // with the values 0, 1 and 2 pick targets 0, 1 and 2 in turn.
    RecordBuilder kB;
    kB.Header().TopLevel();
    ControllerPart(kB, "NiVisController", 1, 2, 12).Link(0);
    ControllerPart(kB, "NiMorphController", 2, 0, 0x20 | 1 | (2 << 1));
    kB.U32(3).U32(1).U32(3);          // T, V, K
    kB.F32(0).F32(0).F32(0).F32(1);   // bound, unused
    kB.U32(1);                        // linear keys
    kB.F32(0).F32(0).F32(1).F32(1).F32(2).F32(2.4f);
    for (int i = 0; i < 3; ++i) kB.F32(float(i)).F32(0).F32(0);
    kB.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kB.Data(), kB.Size())) << NiStreamErrorText;
    auto* pkVis = static_cast<NiTimeController*>(kStream.TopLevelObject(0));
    auto* pkC = NiCastTo<NiMorpherController>(pkVis->GetNext());
    ASSERT_NE(pkC, nullptr);
    // Flags: normals bit from the old bit 5, APP_INIT kept (so not active), cycle kept.
    EXPECT_EQ(pkC->GetFlags(), (1u << 4) | 1u | (2u << 1));
    EXPECT_EQ(pkC->GetLoKeyTime(), 0.0f);
    EXPECT_EQ(pkC->GetHiKeyTime(), 2.0f);
    NiMorphData* pkData = pkC->GetData();
    ASSERT_EQ(pkData->GetNumTargets(), 3u);
    EXPECT_FALSE(pkData->IsRelative());
    for (uint32_t i = 0; i < 3; ++i) {
        const NiMorphTarget* pkTarget = pkData->GetTarget(i);
        ASSERT_EQ(pkTarget->m_kKeys.GetNumKeys(), 3u);
        EXPECT_EQ(pkTarget->m_kKeys.GetKeyType(), uint32_t(NiAnimationKey::KEY_TCB));
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(pkTarget->m_kKeys.GetKeys()[k]->m_fValue, k == i ? 1.0f : 0.0f) << i << k;
        }
        EXPECT_TRUE(pkTarget->m_kVertices[0] == NiVec3(float(i), 0, 0));
    }
}

}  // namespace
