// Switch-family nodes without a camera: flip-book selection tables, bounds over every
// child, update-only-active bookkeeping, out-of-range indices, collision restricted to the
// active child, records from built bytes, copies and equality.
#include <gtest/gtest.h>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiFltAnimationNode.h"
#include "engine/core/NiLODNode.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/core/tests/SceneTestClasses.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiSwitchNodeTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

// A leaf that counts the updates that reach it.
class CountingLeaf : public SceneTestLeaf {
public:
    void UpdateDownward(float fTime) override {
        ++m_iUpdates;
        m_fLastTime = fTime;
        SceneTestLeaf::UpdateDownward(fTime);
    }
    int m_iUpdates = 0;
    float m_fLastTime = -1.0f;
};

// A leaf whose collision-tree test is its own bound test against the other side's object.
class TouchLeaf : public SceneTestLeaf {
public:
    bool TestCollisionTree(float fTime, NiCollisionSide&, NiCollisionSide& kSideB) override {
        return TestCollision(fTime, kSideB.current);
    }
};

// Four counting leaves placed at x = 0, 10, 20, 30.
template <class T>
std::vector<CountingLeaf*> AddFourLeaves(T* pkNode) {
    std::vector<CountingLeaf*> kLeaves;
    for (int i = 0; i < 4; ++i) {
        auto* pkLeaf = new CountingLeaf;
        pkLeaf->m_localTranslate = NiVec3(10.0f * i, 0.0f, 0.0f);
        pkNode->InsertChild(pkLeaf);
        kLeaves.push_back(pkLeaf);
    }
    return kLeaves;
}

}  // namespace

TEST_F(NiSwitchNodeTest, FlipBookShowsEachChildForItsShareOfThePeriod) {
    struct Case {
        double dTime;
        bool bBounce;
        int32_t iChild;
    };
    const Case kCases[] = {
        {0.0, false, 0}, {0.6, false, 1}, {1.9, false, 3}, {2.1, false, 0}, {-0.1, false, 3},
        {4.0, false, 0}, {0.0, true, 0},  {0.3, true, 1},  {0.9, true, 3},  {1.0, true, 3},
        {1.1, true, 3},  {1.9, true, 0},  {-0.3, true, 1},
    };
    NiRef<NiFltAnimationNode> spFlt = new NiFltAnimationNode;
    AddFourLeaves(spFlt.Get());
    spFlt->m_dPeriod = 2.0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dTime << (c.bBounce ? " bounce" : ""));
        spFlt->SetBounce(c.bBounce);
        spFlt->m_iIndex = -1;
        spFlt->SelectChildFromTime(c.dTime);
        EXPECT_EQ(spFlt->m_iIndex, c.iChild);
    }

    // No period, or no children: nothing changes.
    for (double dPeriod : {0.0, -1.0}) {
        spFlt->m_dPeriod = dPeriod;
        spFlt->m_iIndex = 2;
        spFlt->SelectChildFromTime(0.7);
        EXPECT_EQ(spFlt->m_iIndex, 2);
    }
    NiRef<NiFltAnimationNode> spEmpty = new NiFltAnimationNode;
    spEmpty->SelectChildFromTime(0.5);
    EXPECT_EQ(spEmpty->m_iIndex, -1);
}

TEST_F(NiSwitchNodeTest, DefaultUpdateReachesEveryChildAndTheBoundCoversThemAll) {
    NiRef<NiSwitchNode> spSwitch = new NiSwitchNode;
    std::vector<CountingLeaf*> kLeaves = AddFourLeaves(spSwitch.Get());
    spSwitch->m_localTranslate = NiVec3(0.0f, 5.0f, 0.0f);
    spSwitch->m_fLocalScale = 2.0f;
    spSwitch->UpdateSubtree(1.5f);
    for (CountingLeaf* pkLeaf : kLeaves) EXPECT_EQ(pkLeaf->m_iUpdates, 1);
    EXPECT_EQ(spSwitch->GetLastUpdateTime(), 1.5f);
    EXPECT_TRUE(spSwitch->IsVisual());
    // In its own frame the children span x = -1 .. 31; in the world twice that, moved up.
    const NiBoundSphere& kModel = spSwitch->GetModelBound();
    EXPECT_NEAR(kModel.centre.x, 15.0f, 1e-4f);
    EXPECT_NEAR(kModel.radius, 16.0f, 1e-4f);
    const NiBoundSphere& kWorld = *spSwitch->GetWorldBound();
    EXPECT_NEAR(kWorld.centre.x, 30.0f, 1e-4f);
    EXPECT_NEAR(kWorld.centre.y, 5.0f, 1e-4f);
    EXPECT_NEAR(kWorld.radius, 32.0f, 1e-4f);
}

TEST_F(NiSwitchNodeTest, UpdateOnlyActiveBringsTheActiveChildUpToDateOncePerUpdate) {
    NiRef<NiSwitchNode> spSwitch = new NiSwitchNode;
    std::vector<CountingLeaf*> kLeaves = AddFourLeaves(spSwitch.Get());
    spSwitch->SetUpdateOnlyActive(true);
    spSwitch->m_iIndex = 2;
    spSwitch->UpdateSubtree(3.0f);
    for (CountingLeaf* pkLeaf : kLeaves) EXPECT_EQ(pkLeaf->m_iUpdates, 0);

    spSwitch->PrepareForDraw(nullptr);
    EXPECT_EQ(kLeaves[2]->m_iUpdates, 1);
    EXPECT_EQ(kLeaves[2]->m_fLastTime, 3.0f);
    spSwitch->PrepareForDraw(nullptr);
    EXPECT_EQ(kLeaves[2]->m_iUpdates, 1);
    spSwitch->UpdateSubtree(4.0f);
    spSwitch->PrepareForDraw(nullptr);
    EXPECT_EQ(kLeaves[2]->m_iUpdates, 2);
    EXPECT_EQ(kLeaves[0]->m_iUpdates + kLeaves[1]->m_iUpdates + kLeaves[3]->m_iUpdates, 0);

    // A child operation starts the bookkeeping again.
    spSwitch->RemoveChildAt(3);
    EXPECT_EQ(spSwitch->GetUpdateSerial(), 1u);

    // Indices past the children, or naming an empty slot, show and update nothing.
    for (int32_t iIndex : {3, 9, 1000000}) {
        spSwitch->m_iIndex = iIndex;
        spSwitch->UpdateSubtree(5.0f);
        spSwitch->PrepareForDraw(nullptr);
        EXPECT_EQ(spSwitch->GetActiveChild(), nullptr);
    }
    // With a negative index the update stops after the transform.
    spSwitch->m_iIndex = -1;
    uint32_t uiSerial = spSwitch->GetUpdateSerial();
    spSwitch->UpdateSubtree(6.0f);
    EXPECT_EQ(spSwitch->GetUpdateSerial(), uiSerial);
    EXPECT_EQ(kLeaves[2]->m_iUpdates, 2);
}

TEST_F(NiSwitchNodeTest, CollisionWithUpdateOnlyActiveTestsTheActiveChildOnly) {
    // Child 0 at the origin touches the other object; child 1 is far away.
    NiRef<NiSwitchNode> spSwitch = new NiSwitchNode;
    SceneTestLeaf* pkNear = new TouchLeaf;
    SceneTestLeaf* pkFar = new TouchLeaf;
    pkFar->m_localTranslate = NiVec3(100.0f, 0.0f, 0.0f);
    spSwitch->InsertChild(pkNear);
    spSwitch->InsertChild(pkFar);
    spSwitch->UpdateSubtree(0.0f);
    NiRef<SceneTestLeaf> spOther = new TouchLeaf;
    spOther->m_localTranslate = NiVec3(1.5f, 0.0f, 0.0f);
    spOther->UpdateSubtree(0.0f);

    struct Case {
        bool bOnlyActive;
        int32_t iIndex;
        bool bHit;
    };
    const Case kCases[] = {{false, -1, true}, {true, 0, true}, {true, 1, false}, {true, -1, false}, {true, 5, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.bOnlyActive << " " << c.iIndex);
        spSwitch->SetUpdateOnlyActive(c.bOnlyActive);
        spSwitch->m_iIndex = c.iIndex;
        NiCollisionSide kA{spSwitch, spSwitch}, kB{spOther, spOther};
        EXPECT_EQ(spSwitch->TestCollisionTree(0.0f, kA, kB), c.bHit);
    }
}

TEST_F(NiSwitchNodeTest, RecordsReadTheirFieldsAndWriteBackTheSameBytes) {
    RecordBuilder b;
    b.Header().TopLevel();
    NodePart(b, "NiSwitchNode", 1, 0x002C, {2}).I32(7);
    NodePart(b, "NiNode", 2, 0x000C, {});
    b.TopLevel();
    NodePart(b, "NiFltAnimationNode", 3, 0x004C, {}).I32(-1);
    F64(b, 0.25);
    b.TopLevel();
    NodePart(b, "NiLODNode", 4, 0x004C, {}).I32(0).U32(2);
    b.F32(0.0f).F32(10.0f).F32(1.0f).F32(2.0f).F32(3.0f);
    b.F32(10.0f).F32(50.0f).F32(0.0f).F32(0.0f).F32(0.0f);
    b.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 3u);
    NiSwitchNode* pkSwitch = TopAs<NiSwitchNode>(kStream, 0);
    NiFltAnimationNode* pkFlt = TopAs<NiFltAnimationNode>(kStream, 1);
    NiLODNode* pkLod = TopAs<NiLODNode>(kStream, 2);
    ASSERT_TRUE(pkSwitch && pkFlt && pkLod);
    EXPECT_EQ(pkSwitch->m_iIndex, 7);  // kept as read; it simply names no child
    EXPECT_TRUE(pkSwitch->GetUpdateOnlyActive());
    EXPECT_EQ(pkSwitch->GetChildCount(), 1u);
    EXPECT_EQ(pkFlt->m_dPeriod, 0.25);
    EXPECT_TRUE(pkFlt->GetBounce());
    ASSERT_EQ(pkLod->GetRangeCount(), 2u);
    EXPECT_TRUE(pkLod->GetPositionInRange());
    EXPECT_EQ(pkLod->GetRange(0)->far, 10.0f);
    EXPECT_EQ(pkLod->GetRange(0)->centre, NiVec3(1, 2, 3));
    EXPECT_EQ(pkLod->GetRange(1)->near, 10.0f);
    pkSwitch->PrepareForDraw(nullptr);  // index 7 with one child: nothing happens
    EXPECT_EQ(Body(Resave(kStream)), Body(b.Bytes()));
}

TEST_F(NiSwitchNodeTest, HostileRangeCountsFailTheLoad) {
    RecordBuilder b;
    b.Header().TopLevel();
    NodePart(b, "NiLODNode", 1, 0, {}).I32(0).U32(0x10000000).F32(0.0f).End();
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
}

TEST_F(NiSwitchNodeTest, LodCopiesKeepAllTenRangeValuesAndCompareEqual) {
    NiRef<NiLODNode> spLod = new NiLODNode;
    AddFourLeaves(spLod.Get());
    spLod->SetRange(0, 0.0f, 10.0f, NiVec3(1, 0, 0));
    spLod->SetRange(2, 50.0f, 1000.0f, NiVec3(0, 2, 0));
    spLod->m_fLocalScale = 3.0f;
    spLod->m_iIndex = 2;
    spLod->UpdateSubtree(0.0f);
    EXPECT_EQ(spLod->GetRange(2)->worldFar, 3000.0f);
    EXPECT_EQ(spLod->GetRange(2)->worldCentre, NiVec3(0, 6, 0));

    NiRef<NiLODNode> spCopy = NiCastTo<NiLODNode>(spLod->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_TRUE(spCopy->IsEqualTo(spLod));
    EXPECT_EQ(spCopy->m_iIndex, 2);
    EXPECT_EQ(spCopy->GetChildCount(), 4u);
    ASSERT_EQ(spCopy->GetRangeCount(), 3u);
    EXPECT_EQ(spCopy->GetRange(1), nullptr);
    const NiLODRange& kA = *spLod->GetRange(2);
    const NiLODRange& kB = *spCopy->GetRange(2);
    EXPECT_EQ(kB.near, kA.near);
    EXPECT_EQ(kB.worldNear, kA.worldNear);
    EXPECT_EQ(kB.far, kA.far);
    EXPECT_EQ(kB.worldFar, kA.worldFar);
    EXPECT_EQ(kB.centre, kA.centre);
    EXPECT_EQ(kB.worldCentre, kA.worldCentre);

    spCopy->SetRange(2, 50.0f, 999.0f, NiVec3(0, 2, 0));
    EXPECT_FALSE(spCopy->IsEqualTo(spLod));

    NiRef<NiFltAnimationNode> spFlt = new NiFltAnimationNode;
    spFlt->m_dPeriod = 3.0;
    NiRef<NiFltAnimationNode> spFltCopy = NiCastTo<NiFltAnimationNode>(spFlt->MakeCopy());
    EXPECT_TRUE(spFltCopy->IsEqualTo(spFlt));
    spFltCopy->SetBounce(true);
    EXPECT_FALSE(spFltCopy->IsEqualTo(spFlt));
}

TEST_F(NiSwitchNodeTest, DebugLinesOfTheSwitchFamily) {
    NiRef<NiLODNode> spLod = new NiLODNode;
    spLod->SetRange(0, 1.0f, 2.0f, NiVec3(3, 4, 5));
    EXPECT_EQ(LinesAfter(*spLod, "--- NiSwitchNode ---"),
              (std::vector<std::string>{"m_iIndex = -1", "m_bUpdateOnlyActive = false",
                                        "m_modelBound = (0.000000,0.000000,0.000000) , 0.000000",
                                        "--- NiLODNode ---", "m_bPositionInRange = false",
                                        "N=1.000000,WN=0.000000,F=2.000000,WF=0.000000, loc=(3.000000,4.000000,5.000000)"}));
    NiRef<NiFltAnimationNode> spFlt = new NiFltAnimationNode;
    EXPECT_EQ(LinesAfter(*spFlt, "--- NiFltAnimationNode ---"),
              (std::vector<std::string>{"m_dPeriod = 1.000000e+00", "m_bBounce = false"}));
}
