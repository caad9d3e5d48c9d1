// Collision-volume dispatch: empty answers of the empty table, readers by kind, the pair
// lookup with the exchanged retry, and AV objects that carry a volume.
#include <gtest/gtest.h>

#include "engine/core/NiBoundingVolume.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/core/tests/SceneTestClasses.h"

namespace {

class TestVolume : public NiBoundingVolume {
public:
    explicit TestVolume(int iKind) : m_iKind(iKind) {}
    void WriteToStream(NiStream& kStream) const override { kStream.WriteUInt32(m_iKind); }
    int GetKind() const override { return m_iKind; }
    void UpdateWorld(const NiBoundingVolume&, const NiMat3&, const NiVec3& kTranslate,
                     float) override {
        m_kWorldTranslate = kTranslate;
    }
    NiBoundingVolume* CreateWorldCopy() const override { return new TestVolume(m_iKind); }
    bool Compare(const NiBoundingVolume& kOther) const override {
        return kOther.GetKind() != m_iKind;
    }
    int m_iKind;
    NiVec3 m_kWorldTranslate;
};

// Restores the empty table after each test.
class NiBoundingVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
    void TearDown() override { NiBoundingVolumeDispatch = NiBoundingVolumeDispatchTable(); }
};

const NiBoundingVolume* g_pkFirstOperand = nullptr;
bool PairTest20(float, const NiBoundingVolume& kA, const NiVec3&, const NiBoundingVolume&,
                const NiVec3&) {
    g_pkFirstOperand = &kA;
    return true;
}
bool PairFind20(float, const NiBoundingVolume&, const NiVec3&, const NiBoundingVolume&,
                const NiVec3&, float& rfTime, NiVec3&, bool, NiVec3& rkNormalA, NiVec3& rkNormalB) {
    rfTime = 0.5f;
    rkNormalA = NiVec3(2.0f, 0.0f, 0.0f);  // the normal of the kind-2 volume
    rkNormalB = NiVec3(0.0f, 0.0f, 0.0f);  // the normal of the kind-0 volume
    return true;
}

// A scene of one node whose record says a collision volume of the kind follows.
RecordBuilder NodeWithVolume(int32_t iKind) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiNode", 1).Str(nullptr).Link(0).Link(0).U16(4);
    const float afFields[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0};
    for (float f : afFields) b.F32(f);
    b.U32(0).U32(1).I32(iKind).U32(0).U32(0).End();
    return b;
}

TEST_F(NiBoundingVolumeTest, EmptyTableGivesNoVolumeAndNoContact) {
    NiBoundSphere kSphere(NiVec3(0.0f, 0.0f, 0.0f), 1.0f);
    NiVec3 akPoints[2] = {NiVec3(0.0f, 0.0f, 0.0f), NiVec3(1.0f, 0.0f, 0.0f)};
    EXPECT_EQ(NiBoundingVolume::CreateFromSphere(kSphere), nullptr);
    EXPECT_EQ(NiBoundingVolume::CreateFromPoints(2, akPoints), nullptr);
    TestVolume kA(0), kB(2);
    NiVec3 kZero, kOut1, kOut2, kPoint;
    float fTime = 0.0f;
    EXPECT_FALSE(NiBoundingVolume::TestIntersect(1.0f, kA, kZero, kB, kZero));
    EXPECT_FALSE(NiBoundingVolume::FindIntersect(1.0f, kA, kZero, kB, kZero, fTime, kPoint,
                                                 true, kOut1, kOut2));
    EXPECT_FALSE(NiBoundingVolume::TestTriangle(1.0f, kA, kZero, kZero, kZero, kZero, kZero));

    // A node whose record carries a volume of each kind: without a reader the load fails.
    for (int32_t iKind : {-1, 0, 3, 5, 6}) {
        RecordBuilder kFile = NodeWithVolume(iKind);
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(kFile.Data(), kFile.Size())) << iKind;
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE) << iKind;
    }
}

TEST_F(NiBoundingVolumeTest, VolumeOfAKindWithAReaderIsInstalledOnTheObject) {
    NiBoundingVolumeDispatch.readers[3] = [](NiStream&) -> NiBoundingVolume* {
        return new TestVolume(3);
    };
    RecordBuilder kFile = NodeWithVolume(3);
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kFile.Data(), kFile.Size())) << NiStreamErrorText;
    auto* pkNode = NiCastTo<NiAVObject>(kStream.TopLevelObject(0));
    ASSERT_NE(pkNode, nullptr);
    ASSERT_NE(pkNode->GetModelCollisionVolume(), nullptr);
    EXPECT_EQ(pkNode->GetModelCollisionVolume()->GetKind(), 3);
    ASSERT_NE(pkNode->GetWorldCollisionVolume(), nullptr);
    EXPECT_NE(pkNode->GetWorldCollisionVolume(), pkNode->GetModelCollisionVolume());
}

TEST_F(NiBoundingVolumeTest, PairFunctionFiledOnlyForTheOtherOrderIsCalledWithOperandsExchanged) {
    static NiBoundingVolumeDispatchTable::PairTest s_apTests[36] = {};
    static NiBoundingVolumeDispatchTable::PairFind s_apFinds[36] = {};
    s_apTests[2 * 6 + 0] = &PairTest20;
    s_apFinds[2 * 6 + 0] = &PairFind20;
    NiBoundingVolumeDispatch.pairTests = s_apTests;
    NiBoundingVolumeDispatch.pairFinds = s_apFinds;

    TestVolume kA(0), kB(2);
    NiVec3 kZero, kNormalA, kNormalB, kPoint;
    float fTime = 0.0f;
    g_pkFirstOperand = nullptr;
    EXPECT_TRUE(NiBoundingVolume::TestIntersect(1.0f, kA, kZero, kB, kZero));
    EXPECT_EQ(g_pkFirstOperand, &kB);
    ASSERT_TRUE(NiBoundingVolume::FindIntersect(1.0f, kA, kZero, kB, kZero, fTime, kPoint, true,
                                                kNormalA, kNormalB));
    EXPECT_EQ(fTime, 0.5f);
    EXPECT_EQ(kNormalA, NiVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(kNormalB, NiVec3(2.0f, 0.0f, 0.0f));
    TestVolume kC(1);
    EXPECT_FALSE(NiBoundingVolume::TestIntersect(1.0f, kA, kZero, kC, kZero));
}

TEST_F(NiBoundingVolumeTest, ObjectsWithVolumesCollideThroughTheTableAndCompareByVolume) {
    static NiBoundingVolumeDispatchTable::PairTest s_apTests[36] = {};
    s_apTests[2 * 6 + 0] = &PairTest20;
    NiBoundingVolumeDispatch.pairTests = s_apTests;

    NiRef<SceneTestLeaf> spA = new SceneTestLeaf, spB = new SceneTestLeaf;
    spA->SetCollisionData(new TestVolume(2));
    spB->SetCollisionData(new TestVolume(0));
    spA->m_localTranslate = NiVec3(5.0f, 0.0f, 0.0f);
    spA->UpdateSubtree(0.0f);
    g_pkFirstOperand = nullptr;
    EXPECT_TRUE(spA->TestCollision(1.0f, spB));
    // The world volume was brought up to date before the test.
    ASSERT_EQ(g_pkFirstOperand, spA->GetWorldCollisionVolume());
    EXPECT_EQ(static_cast<TestVolume*>(spA->GetWorldCollisionVolume())->m_kWorldTranslate,
              NiVec3(5.0f, 0.0f, 0.0f));

    // Equality: both with alike volumes, or neither.
    spA->m_localTranslate = NiVec3();
    EXPECT_FALSE(spA->IsEqualTo(spB));
    spB->SetCollisionData(new TestVolume(2));
    EXPECT_TRUE(spA->IsEqualTo(spB));
    spB->SetCollisionData(nullptr);
    EXPECT_FALSE(spA->IsEqualTo(spB));

    // An object without a volume meets one with a volume: no stand-in volume can be made.
    EXPECT_FALSE(spA->TestCollision(1.0f, spB));
}

}  // namespace
