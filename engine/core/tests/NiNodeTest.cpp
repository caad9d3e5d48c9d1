// Scene graph of AV objects and nodes: world transforms and bounds down and up a tree,
// child arrays with holes, re-parenting, property states merged down the tree, names,
// rays, collision descent, copies and subtree controller walks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/tests/NamedTestClasses.h"
#include "engine/core/tests/SceneTestClasses.h"
#include "engine/geometry/NiPickQuery.h"

namespace {

class NiNodeTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

void ExpectNear(const NiVec3& kActual, const NiVec3& kExpected) {
    EXPECT_NEAR(kActual.x, kExpected.x, 1e-5f);
    EXPECT_NEAR(kActual.y, kExpected.y, 1e-5f);
    EXPECT_NEAR(kActual.z, kExpected.z, 1e-5f);
}

TEST_F(NiNodeTest, WorldTransformComposesParentScaleRotationAndTranslation) {
    NiRef<NiNode> spParent = new NiNode;
    spParent->m_fLocalScale = 2.0f;
    spParent->m_localRotate.MakeZRotation(static_cast<float>(M_PI / 2));
    spParent->m_localTranslate = NiVec3(0.0f, 0.0f, 5.0f);
    spParent->SetLocalVelocity(NiVec3(0.0f, 0.0f, 1.0f));
    SceneTestLeaf* pkChild = new SceneTestLeaf;
    pkChild->m_localTranslate = NiVec3(1.0f, 0.0f, 0.0f);
    pkChild->SetLocalVelocity(NiVec3(1.0f, 0.0f, 0.0f));
    spParent->InsertChild(pkChild);

    spParent->UpdateSubtree(0.0f);

    // A root's world transform is its local one.
    EXPECT_EQ(spParent->m_worldRotate, spParent->m_localRotate);
    EXPECT_EQ(spParent->m_worldScale, 2.0f);
    ExpectNear(pkChild->m_worldTranslate, NiVec3(0.0f, -2.0f, 5.0f));
    EXPECT_EQ(pkChild->m_worldScale, 2.0f);
    // The parent's scale does not enter the velocity.
    ExpectNear(pkChild->GetWorldVelocity(), NiVec3(0.0f, -1.0f, 1.0f));
}

// Objects without a velocity of their own take their parent's, and lose it when the
// parent stops.
TEST_F(NiNodeTest, ObjectsWithoutVelocityMoveWithTheirParentAndStopWithIt) {
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->m_localRotate.MakeZRotation(static_cast<float>(M_PI / 2));
    spRoot->SetLocalVelocity(NiVec3(0.0f, 0.0f, 3.0f));
    NiNode* pkMid = new NiNode;
    SceneTestLeaf* pkLeaf = new SceneTestLeaf;
    spRoot->InsertChild(pkMid);
    pkMid->InsertChild(pkLeaf);

    spRoot->UpdateSubtree(0.0f);
    ExpectNear(pkMid->GetWorldVelocity(), NiVec3(0.0f, 0.0f, 3.0f));
    ExpectNear(pkLeaf->GetWorldVelocity(), NiVec3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(pkLeaf->GetLocalVelocity(), NiVec3::Zero);

    pkMid->SetLocalVelocity(NiVec3(1.0f, 0.0f, 0.0f));  // turned by the root's rotation
    spRoot->UpdateSubtree(0.0f);
    ExpectNear(pkLeaf->GetWorldVelocity(), NiVec3(0.0f, -1.0f, 3.0f));

    spRoot->SetLocalVelocity(NiVec3::Zero);
    pkMid->SetLocalVelocity(NiVec3::Zero);
    spRoot->UpdateSubtree(0.0f);
    EXPECT_EQ(pkMid->GetWorldVelocity(), NiVec3::Zero);
    EXPECT_EQ(pkLeaf->GetWorldVelocity(), NiVec3::Zero);
}

// root -> (mid -> (a, b), c): bounds merge upward; updating one leaf's subtree refreshes
// the bounds of its ancestors but no other transform.
TEST_F(NiNodeTest, BoundsMergeUpADepthThreeTreeAndSubtreeUpdatesReachTheRoot) {
    NiRef<NiNode> spRoot = new NiNode;
    NiNode* pkMid = new NiNode;
    SceneTestLeaf* pkA = new SceneTestLeaf;
    SceneTestLeaf* pkB = new SceneTestLeaf;
    SceneTestLeaf* pkC = new SceneTestLeaf;
    spRoot->InsertChild(pkMid);
    spRoot->InsertChild(pkC);
    pkMid->InsertChild(pkA);
    pkMid->InsertChild(pkB);
    pkMid->m_localTranslate = NiVec3(10.0f, 0.0f, 0.0f);
    pkA->m_localTranslate = NiVec3(-1.0f, 0.0f, 0.0f);
    pkB->m_localTranslate = NiVec3(1.0f, 0.0f, 0.0f);
    pkC->m_localTranslate = NiVec3(-10.0f, 0.0f, 0.0f);

    spRoot->UpdateSubtree(0.0f);
    ExpectNear(pkMid->m_worldBound.centre, NiVec3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pkMid->m_worldBound.radius, 2.0f, 1e-5f);
    // The sphere around [-11, 12] on the x axis.
    ExpectNear(spRoot->m_worldBound.centre, NiVec3(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(spRoot->m_worldBound.radius, 11.5f, 1e-5f);
    EXPECT_TRUE(spRoot->IsVisual());

    pkB->m_localTranslate = NiVec3(5.0f, 0.0f, 0.0f);
    pkC->m_localTranslate = NiVec3(-20.0f, 0.0f, 0.0f);  // not updated below
    pkB->UpdateSubtree(1.0f);
    ExpectNear(pkB->m_worldTranslate, NiVec3(15.0f, 0.0f, 0.0f));
    ExpectNear(pkC->m_worldTranslate, NiVec3(-10.0f, 0.0f, 0.0f));
    ExpectNear(pkMid->m_worldBound.centre, NiVec3(12.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pkMid->m_worldBound.radius, 4.0f, 1e-5f);
    ExpectNear(spRoot->m_worldBound.centre, NiVec3(2.5f, 0.0f, 0.0f));
    EXPECT_NEAR(spRoot->m_worldBound.radius, 13.5f, 1e-5f);
}

TEST_F(NiNodeTest, NodeWithOnlyLightsHasNoBoundAndIsSkippedByItsParent) {
    NiRef<NiNode> spRoot = new NiNode;
    NiNode* pkLit = new NiNode;
    SceneTestLeaf* pkLeaf = new SceneTestLeaf;
    spRoot->InsertChild(pkLit);
    spRoot->InsertChild(pkLeaf);
    pkLit->InsertChild(new NiPointLight);
    pkLit->m_localTranslate = NiVec3(100.0f, 0.0f, 0.0f);

    spRoot->UpdateSubtree(0.0f);
    EXPECT_FALSE(pkLit->IsVisual());
    EXPECT_FALSE(pkLit->ContributesToBound());
    EXPECT_EQ(spRoot->m_worldBound.centre, NiVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(spRoot->m_worldBound.radius, 1.0f);
}

TEST_F(NiNodeTest, ChildArrayKeepsHolesAndLowersTheCountOnlyForTheLastEntry) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<SceneTestLeaf> aspLeaf[4] = {new SceneTestLeaf, new SceneTestLeaf, new SceneTestLeaf,
                                       new SceneTestLeaf};
    for (int i = 0; i < 3; ++i) spNode->InsertChild(aspLeaf[i]);
    ASSERT_EQ(spNode->GetChildCount(), 3u);

    NiRef<NiAVObject> spRemoved = spNode->RemoveChildAt(1);
    EXPECT_EQ(spRemoved, aspLeaf[1].Get());
    EXPECT_EQ(aspLeaf[1]->GetParent(), nullptr);
    EXPECT_EQ(spNode->GetChildCount(), 3u);
    EXPECT_EQ(spNode->GetChildAt(1), nullptr);

    EXPECT_EQ(spNode->RemoveChild(aspLeaf[2]), aspLeaf[2].Get());
    EXPECT_EQ(spNode->GetChildCount(), 2u);  // one less, the hole at 1 still counted
    EXPECT_EQ(spNode->RemoveChildAt(1), nullptr);
    EXPECT_EQ(spNode->RemoveChildAt(7), nullptr);
    EXPECT_EQ(spNode->RemoveChild(aspLeaf[3]), nullptr);

    spNode->InsertChild(aspLeaf[2], false);  // appended
    EXPECT_EQ(spNode->GetChildAt(2), aspLeaf[2].Get());
    spNode->InsertChild(aspLeaf[3], true);  // fills the hole first
    EXPECT_EQ(spNode->GetChildAt(1), aspLeaf[3].Get());
    EXPECT_EQ(spNode->GetChildCount(), 3u);
    EXPECT_EQ(spNode->GetUsedChildCount(), 3u);

    // Inserting a child of the node again moves it: its old (last) entry goes first.
    spNode->InsertChild(aspLeaf[2], false);
    EXPECT_EQ(spNode->GetChildAt(2), aspLeaf[2].Get());
    EXPECT_EQ(spNode->GetChildCount(), 3u);
    EXPECT_EQ(aspLeaf[2]->GetParent(), spNode.Get());
}

TEST_F(NiNodeTest, ReplaceChildAtGrowsBeyondTheCountAndHandsBackThePreviousChild) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<SceneTestLeaf> spA = new SceneTestLeaf, spB = new SceneTestLeaf;
    EXPECT_EQ(spNode->ReplaceChildAt(3, spA), nullptr);
    EXPECT_EQ(spNode->GetChildCount(), 4u);
    EXPECT_EQ(spA->GetParent(), spNode.Get());

    NiRef<NiAVObject> spOld = spNode->ReplaceChildAt(3, spB);
    EXPECT_EQ(spOld, spA.Get());
    EXPECT_EQ(spA->GetParent(), nullptr);
    EXPECT_EQ(spNode->GetChildAt(3), spB.Get());
    EXPECT_EQ(spNode->ReplaceChildAt(3, nullptr), spB.Get());
    EXPECT_EQ(spNode->GetChildAt(3), nullptr);
}

TEST_F(NiNodeTest, ChildHeldOnlyByItsOldParentSurvivesTheMoveToANewParent) {
    NiRef<NiNode> spOld = new NiNode, spNew = new NiNode;
    int iLiveBefore = SceneTestLeaf::s_iLive;
    SceneTestLeaf* pkChild = new SceneTestLeaf("moved");
    spOld->InsertChild(pkChild);
    ASSERT_EQ(pkChild->GetRefCount(), 1);

    spNew->InsertChild(pkChild);
    EXPECT_EQ(SceneTestLeaf::s_iLive, iLiveBefore + 1);
    EXPECT_EQ(pkChild->GetParent(), spNew.Get());
    EXPECT_EQ(pkChild->GetRefCount(), 1);
    EXPECT_EQ(spOld->GetChildCount(), 0u);
    EXPECT_EQ(spNew->FindObjectNamed("moved"), pkChild);

    // The same through ReplaceChildAt.
    spOld->ReplaceChildAt(0, pkChild);
    EXPECT_EQ(pkChild->GetParent(), spOld.Get());
    EXPECT_EQ(spNew->GetUsedChildCount(), 0u);

    spOld = nullptr;  // the node's destruction drops its children
    EXPECT_EQ(SceneTestLeaf::s_iLive, iLiveBefore);
}

TEST_F(NiNodeTest, DestroyedNodeLeavesChildrenHeldElsewhereWithoutParent) {
    NiRef<SceneTestLeaf> spKept = new SceneTestLeaf;
    {
        NiRef<NiNode> spNode = new NiNode;
        spNode->InsertChild(spKept);
    }
    EXPECT_EQ(spKept->GetParent(), nullptr);
    EXPECT_EQ(spKept->GetRefCount(), 1);
}

TEST_F(NiNodeTest, PropertyStatesCarryTheNearestPropertyAndShareStatesOfNodesWithout) {
    NiRef<NiNode> spRoot = new NiNode;
    NiNode* pkPlain = new NiNode;  // no properties
    NiNode* pkTwoAlpha = new NiNode;
    SceneTestLeaf* pkUnderPlain = new SceneTestLeaf;
    SceneTestLeaf* pkUnderAlpha = new SceneTestLeaf;
    SceneTestLeaf* pkOwnZ = new SceneTestLeaf;
    spRoot->InsertChild(pkPlain);
    spRoot->InsertChild(pkTwoAlpha);
    pkPlain->InsertChild(pkUnderPlain);
    pkPlain->InsertChild(pkOwnZ);
    pkTwoAlpha->InsertChild(pkUnderAlpha);

    NiRef<NiZBufferProperty> spRootZ = new NiZBufferProperty;
    NiRef<NiZBufferProperty> spLeafZ = new NiZBufferProperty;
    NiRef<NiAlphaProperty> spFirst = new NiAlphaProperty, spSecond = new NiAlphaProperty;
    spRoot->AttachProperty(spRootZ);
    pkOwnZ->AttachProperty(spLeafZ);
    pkTwoAlpha->AttachProperty(spFirst);
    pkTwoAlpha->AttachProperty(spSecond);  // now first in the list, so spFirst is last
    ASSERT_EQ(pkTwoAlpha->FindPropertyOfType(NiProperty::ALPHA), spSecond.Get());

    spRoot->RefreshPropertyState();

    NiPropertyState* pkPlainState = pkUnderPlain->m_spPropertyState;
    ASSERT_NE(pkPlainState, nullptr);
    EXPECT_EQ(pkPlainState->GetProperty(NiProperty::ZBUFFER), spRootZ.Get());
    EXPECT_EQ(pkPlainState->GetProperty(NiProperty::ALPHA),
              NiProperty::GetDefaultOfType(NiProperty::ALPHA));
    EXPECT_EQ(pkOwnZ->m_spPropertyState->GetProperty(NiProperty::ZBUFFER), spLeafZ.Get());
    // The one nearer the end of the list wins.
    EXPECT_EQ(pkUnderAlpha->m_spPropertyState->GetProperty(NiProperty::ALPHA), spFirst.Get());
    EXPECT_EQ(pkUnderAlpha->m_spPropertyState->GetProperty(NiProperty::ZBUFFER), spRootZ.Get());

    // A node without properties hands on the very state it receives.
    NiRef<NiPropertyState> spIncoming = new NiPropertyState;
    NiRef<NiPropertyState> spOut = pkPlain->MergePropertyState(spIncoming, true);
    EXPECT_EQ(spOut.Get(), spIncoming.Get());
    // A node with properties never changes the state it receives.
    spOut = pkTwoAlpha->MergePropertyState(spIncoming, true);
    EXPECT_NE(spOut.Get(), spIncoming.Get());
    EXPECT_EQ(spIncoming->GetProperty(NiProperty::ALPHA),
              NiProperty::GetDefaultOfType(NiProperty::ALPHA));

    // A refresh below the root starts from the state accumulated down to the parent.
    pkUnderAlpha->m_spPropertyState = nullptr;
    pkUnderAlpha->RefreshPropertyState();
    ASSERT_NE(pkUnderAlpha->m_spPropertyState, nullptr);
    EXPECT_EQ(pkUnderAlpha->m_spPropertyState->GetProperty(NiProperty::ALPHA), spFirst.Get());
    EXPECT_EQ(pkUnderAlpha->m_spPropertyState->GetProperty(NiProperty::ZBUFFER), spRootZ.Get());
}

TEST_F(NiNodeTest, PropertiesAreFoundAndDetachedByType) {
    NiRef<SceneTestLeaf> spLeaf = new SceneTestLeaf;
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spLeaf->AttachProperty(spAlpha);
    EXPECT_EQ(spLeaf->FindPropertyOfType(-1), nullptr);
    EXPECT_EQ(spLeaf->FindPropertyOfType(15), nullptr);
    EXPECT_EQ(spLeaf->DetachPropertyOfType(NiProperty::ZBUFFER), nullptr);
    EXPECT_EQ(spLeaf->GetPropertyList().CountItems(), 1u);
    NiRef<NiProperty> spDetached = spLeaf->DetachPropertyOfType(NiProperty::ALPHA);
    EXPECT_EQ(spDetached, spAlpha.Get());
    EXPECT_EQ(spAlpha->GetRefCount(), 2);  // the test's and the detached reference
    EXPECT_EQ(spLeaf->GetPropertyList().CountItems(), 0u);
}

TEST_F(NiNodeTest, NamesAreFoundDepthFirstWithTheNodeBeforeItsChildren) {
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->AssignName("same");
    NiNode* pkMid = new NiNode;
    SceneTestLeaf* pkDeep = new SceneTestLeaf("deep");
    SceneTestLeaf* pkSame = new SceneTestLeaf("same");
    spRoot->ReplaceChildAt(1, pkMid);  // entry 0 stays empty
    pkMid->InsertChild(pkDeep);
    pkMid->InsertChild(pkSame);
    EXPECT_EQ(spRoot->FindObjectNamed("same"), spRoot.Get());
    EXPECT_EQ(spRoot->FindObjectNamed("deep"), pkDeep);
    EXPECT_EQ(spRoot->FindObjectNamed("DEEP"), nullptr);
    EXPECT_EQ(spRoot->FindObjectNamed(nullptr), nullptr);
    EXPECT_EQ(pkMid->FindObjectNamed("same"), pkSame);
}

TEST_F(NiNodeTest, RayHitsBound) {
    struct Case {
        NiVec3 kOrigin, kDirection;
        bool bHit;
    } akCases[] = {
        {{0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},     // inside, any direction
        {{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true},
        {{-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},    // towards the sphere
        {{-5.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false},  // pointing away
        {{-5.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},   // passes beside
        {{-5.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},    // grazes
    };
    SceneTestLeaf kLeaf;
    kLeaf.m_worldBound = NiBoundSphere(NiVec3(0.0f, 0.0f, 0.0f), 1.0f);
    for (const Case& c : akCases) {
        EXPECT_EQ(kLeaf.RayHitsBound(c.kOrigin, c.kDirection), c.bHit)
            << c.kOrigin.x << "," << c.kOrigin.y << " dir " << c.kDirection.x;
    }
}

// A leaf that answers picks by its bound and records itself.
class PickableLeaf : public SceneTestLeaf {
public:
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override {
        ++m_iAsked;
        if (!RayHitsBound(kOrigin, kDirection)) return false;
        NiPickRecord* pkRecord = new NiPickRecord;
        pkRecord->object = this;
        kQuery.AddRecord(pkRecord);
        return true;
    }
    int m_iAsked = 0;
};

TEST_F(NiNodeTest, PicksDescendOrStopAsTheQueryAsks) {
    NiRef<NiNode> spRoot = new NiNode;
    PickableLeaf* pkNear = new PickableLeaf;
    PickableLeaf* pkFar = new PickableLeaf;
    spRoot->InsertChild(pkNear);
    spRoot->InsertChild(pkFar);
    pkFar->m_localTranslate = NiVec3(5.0f, 0.0f, 0.0f);
    spRoot->UpdateSubtree(0.0f);
    const NiVec3 kOrigin(-10.0f, 0.0f, 0.0f), kAlongX(1.0f, 0.0f, 0.0f);

    {  // every hit
        NiPickQuery kQuery;
        EXPECT_TRUE(spRoot->PickWithRay(kOrigin, kAlongX, kQuery));
        EXPECT_EQ(kQuery.results.GetUsed(), 2u);
    }
    {  // one hit, in any order: the second child is not asked
        NiPickQuery kQuery;
        kQuery.firstHitMode = 1;
        kQuery.orderMode = 1;
        int iFarAsked = pkFar->m_iAsked;
        EXPECT_TRUE(spRoot->PickWithRay(kOrigin, kAlongX, kQuery));
        EXPECT_EQ(kQuery.results.GetUsed(), 1u);
        EXPECT_EQ(pkFar->m_iAsked, iFarAsked);
    }
    {  // bound hits only, first hit: the node records itself
        NiPickQuery kQuery;
        kQuery.firstHitMode = 1;
        kQuery.triangleMode = 0;
        EXPECT_TRUE(spRoot->PickWithRay(kOrigin, kAlongX, kQuery));
        ASSERT_EQ(kQuery.results.GetUsed(), 1u);
        EXPECT_EQ(kQuery.lastRecord->object, spRoot.Get());
        EXPECT_FALSE(spRoot->PickWithRay(kOrigin, NiVec3(0.0f, 1.0f, 0.0f), kQuery));
    }
    {  // an app-culled node is skipped only when the query says so
        NiPickQuery kQuery;
        spRoot->SetAppCulledFlag(true);
        EXPECT_TRUE(spRoot->PickWithRay(kOrigin, kAlongX, kQuery));
        kQuery.skipAppCulled = 1;
        EXPECT_FALSE(spRoot->PickWithRay(kOrigin, kAlongX, kQuery));
    }
}

TEST_F(NiNodeTest, CollisionTreeOfTwoNodesWithoutPropagationAnswersWhenBoundsTouch) {
    NiRef<NiNode> spA = new NiNode, spB = new NiNode;
    spA->InsertChild(new SceneTestLeaf);
    spB->InsertChild(new SceneTestLeaf);
    spA->SetPropagationMode(NiAVObject::NONE);
    spB->SetPropagationMode(NiAVObject::NONE);
    spB->m_localTranslate = NiVec3(3.0f, 0.0f, 0.0f);
    spA->UpdateSubtree(0.0f);
    spB->UpdateSubtree(0.0f);

    NiCollisionSide kA{spA, spA}, kB{spB, spB};
    EXPECT_FALSE(spA->TestCollisionTree(0.0f, kA, kB));
    spA->SetLocalVelocity(NiVec3(2.0f, 0.0f, 0.0f));  // closes the gap of 1 within the step
    spA->UpdateSubtree(0.0f);
    EXPECT_TRUE(spA->TestCollisionTree(1.0f, kA, kB));
}

int g_iCallbackCalls = 0;
NiAVObject* g_pkSeenRootA = nullptr;
NiVec3 g_kSeenNormalA;
int RecordingCallback(NiCollisionRecord& kRecord) {
    ++g_iCallbackCalls;
    g_pkSeenRootA = kRecord.rootA;
    g_kSeenNormalA = kRecord.normalA;
    return 0;
}

TEST_F(NiNodeTest, ReportCollisionHandsRootBTheRecordWithRootsAndNormalsExchanged) {
    NiRef<SceneTestLeaf> spA = new SceneTestLeaf, spB = new SceneTestLeaf;
    NiCollisionRecord kRecord;
    kRecord.rootA = spA;
    kRecord.rootB = spB;
    kRecord.normalA = NiVec3(1.0f, 0.0f, 0.0f);
    kRecord.normalB = NiVec3(-1.0f, 0.0f, 0.0f);
    g_iCallbackCalls = 0;
    EXPECT_EQ(NiAVObject::ReportCollision(kRecord), 0);
    EXPECT_EQ(g_iCallbackCalls, 0);

    spB->SetCollisionCallback(&RecordingCallback);
    EXPECT_EQ(NiAVObject::ReportCollision(kRecord), 0);
    EXPECT_EQ(g_iCallbackCalls, 1);
    EXPECT_EQ(g_pkSeenRootA, spB.Get());
    EXPECT_EQ(g_kSeenNormalA, NiVec3(-1.0f, 0.0f, 0.0f));
}

TEST_F(NiNodeTest, TransformBakingWithAZeroScaleFrameIsNotPassedOn) {
    NiRef<NiNode> spNode = new NiNode;
    SceneTestLeaf* pkLeaf = new SceneTestLeaf;
    spNode->InsertChild(pkLeaf);
    spNode->m_localTranslate = NiVec3(1.0f, 2.0f, 3.0f);
    spNode->m_fLocalScale = 2.0f;

    NiMat3 kIdentity = NiMat3::Identity;
    spNode->ApplyTransformToData(kIdentity, NiVec3(4.0f, 0.0f, 0.0f), true);
    ASSERT_EQ(pkLeaf->m_iTransformsApplied, 1);
    ExpectNear(pkLeaf->m_kAppliedTranslate, NiVec3(2.0f, 0.0f, 0.0f));

    spNode->m_fLocalScale = 0.0f;
    spNode->ApplyTransformToData(kIdentity, NiVec3(4.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(pkLeaf->m_iTransformsApplied, 1);
    spNode->ApplyTransformToData(kIdentity, NiVec3(4.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(pkLeaf->m_iTransformsApplied, 2);
    ExpectNear(pkLeaf->m_kAppliedTranslate, NiVec3(4.0f, 0.0f, 0.0f));
}

TEST_F(NiNodeTest, CopyCopiesChildrenAndPropertiesInOrderWithoutParentOrCollisionData) {
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->m_localTranslate = NiVec3(1.0f, 2.0f, 3.0f);
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    NiRef<NiZBufferProperty> spZ = new NiZBufferProperty;
    spRoot->AttachProperty(spZ);
    spRoot->AttachProperty(spAlpha);
    SceneTestLeaf* pkLeaf = new SceneTestLeaf;
    spRoot->ReplaceChildAt(2, pkLeaf);
    // A shared property stays shared in the copy.
    pkLeaf->AttachProperty(spAlpha);

    NiRef<NiNode> spCopy = NiCastTo<NiNode>(spRoot->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_TRUE(spCopy->IsEqualTo(spRoot));
    EXPECT_EQ(spCopy->GetParent(), nullptr);
    EXPECT_EQ(spCopy->GetChildCount(), 3u);
    EXPECT_EQ(spCopy->GetChildAt(0), nullptr);
    NiAVObject* pkLeafCopy = spCopy->GetChildAt(2);
    ASSERT_NE(pkLeafCopy, nullptr);
    EXPECT_NE(pkLeafCopy, pkLeaf);
    EXPECT_EQ(pkLeafCopy->GetParent(), spCopy.Get());
    NiProperty* pkAlphaCopy = spCopy->GetPropertyList().GetItem();
    EXPECT_NE(pkAlphaCopy, spAlpha.Get());
    EXPECT_EQ(pkAlphaCopy->GetPropertyType(), NiProperty::ALPHA);
    EXPECT_EQ(spCopy->GetPropertyList().GetNext()->GetItem()->GetPropertyType(),
              NiProperty::ZBUFFER);
    EXPECT_EQ(pkLeafCopy->FindPropertyOfType(NiProperty::ALPHA), pkAlphaCopy);
    // The copy map is gone from the sources.
    EXPECT_EQ(spRoot->FirstExtraData(), nullptr);
    EXPECT_EQ(spAlpha->FirstExtraData(), nullptr);
}

TEST_F(NiNodeTest, CopyLeavesOutEmptyEntriesAfterTheLastChildAndDiffersFromItsSource) {
    // Removing the middle and then the last of three children leaves an empty entry at the
    // end: count 2, entry 1 empty. The copy stores the one child at its index and no more.
    NiRef<NiNode> spRoot = new NiNode;
    for (int i = 0; i < 3; ++i) spRoot->InsertChild(new SceneTestLeaf);
    spRoot->RemoveChildAt(1);
    spRoot->RemoveChildAt(2);
    ASSERT_EQ(spRoot->GetChildCount(), 2u);

    NiRef<NiNode> spCopy = NiCastTo<NiNode>(spRoot->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_EQ(spCopy->GetChildCount(), 1u);
    EXPECT_NE(spCopy->GetChildAt(0), nullptr);
    // Equal child counts are part of equality: both ways, the two differ.
    EXPECT_FALSE(spCopy->IsEqualTo(spRoot));
    EXPECT_FALSE(spRoot->IsEqualTo(spCopy));

    // A node with nothing but empty entries copies to a node without children.
    NiRef<NiNode> spHollow = new NiNode;
    spHollow->ReplaceChildAt(3, nullptr);
    ASSERT_EQ(spHollow->GetChildCount(), 4u);
    NiRef<NiNode> spHollowCopy = NiCastTo<NiNode>(spHollow->MakeCopy());
    EXPECT_EQ(spHollowCopy->GetChildCount(), 0u);
    EXPECT_FALSE(spHollowCopy->IsEqualTo(spHollow));
}

TEST_F(NiNodeTest, SubtreeWalksReachChildrenAndPropertyControllers) {
    RegisterNamedTestClasses();
    NiRef<NiNode> spRoot = new NiNode;
    SceneTestLeaf* pkLeaf = new SceneTestLeaf;
    spRoot->ReplaceChildAt(1, pkLeaf);
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    pkLeaf->AttachProperty(spAlpha);
    NetTestController* pkOnRoot = new NetTestController;
    NetTestController* pkOnLeaf = new NetTestController;
    NetTestController* pkOnProperty = new NetTestController;
    pkOnRoot->AttachToTarget(spRoot);
    pkOnLeaf->AttachToTarget(pkLeaf);
    pkOnProperty->AttachToTarget(spAlpha);

    NiTimeController::DeactivateSubtree(spRoot);
    for (NiTimeController* p : {static_cast<NiTimeController*>(pkOnRoot),
                                static_cast<NiTimeController*>(pkOnLeaf),
                                static_cast<NiTimeController*>(pkOnProperty)}) {
        EXPECT_FALSE(p->IsActive());
    }
    NiTimeController::ActivateSubtreeAt(spRoot, 4.0f);
    EXPECT_TRUE(pkOnProperty->IsActive());
    EXPECT_EQ(pkOnProperty->GetStartTime(), 4.0f);
    EXPECT_EQ(pkOnLeaf->GetStartTime(), 4.0f);

    // The update runs property controllers, then the object's own.
    spRoot->UpdateSubtree(1.0f);
    EXPECT_EQ(pkOnProperty->GetLastTime(), 1.0f);
    EXPECT_EQ(pkOnLeaf->GetLastTime(), 1.0f);
    EXPECT_EQ(pkOnRoot->GetLastTime(), 1.0f);
}

TEST_F(NiNodeTest, DebugLinesListTheObjectTheNodeAndItsEffects) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiPointLight> spLight = new NiPointLight;
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spNode->AttachEffect(spLight);
    spNode->AttachProperty(spAlpha);
    NiDebugLines kLines;
    spNode->AppendDebugStrings(kLines);
    std::vector<std::string> kText;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) kText.emplace_back(kLines.GetAt(i));
    NiFreeDebugLines(kLines);

    auto Position = [&](const std::string& kPrefix) {
        for (std::size_t i = 0; i < kText.size(); ++i) {
            if (kText[i].compare(0, kPrefix.size(), kPrefix) == 0) return static_cast<int>(i);
        }
        return -1;
    };
    const char* apcInOrder[] = {"--- NiAVObject ---", "m_bAppCulled = false", "m_localTranslate = ",
                                "m_fLocalScale = 1.000000e+00", "m_worldBound = ",
                                "m_ePropagate = USE_OBBS", "NiAlphaProperty = ", "--- NiNode ---",
                                "m_bVisual = true", "effect[0] = "};
    int iLast = -1;
    for (const char* pcPrefix : apcInOrder) {
        int iAt = Position(pcPrefix);
        EXPECT_GT(iAt, iLast) << pcPrefix;
        iLast = iAt;
    }
    EXPECT_EQ(iLast, static_cast<int>(kText.size()) - 1);
}

}  // namespace

TEST_F(NiNodeTest, EqualityComparesPropertiesAndEffectsPairwiseInListOrder) {
    // Three lights shared by every node (an effect equals another only with the same
    // affected nodes); the node does not own them, so they outlive every node here.
    std::vector<NiRef<NiPointLight>> kLights;
    for (float fDimmer : {1.0f, 0.5f, 0.25f}) {
        kLights.push_back(new NiPointLight);
        kLights.back()->m_fDimmer = fDimmer;
    }
    // A node with an alpha and a z-buffer property and the lights of the indices given.
    auto Make = [&](uint8_t ucTestRef, std::vector<int> kIndices) {
        NiRef<NiNode> spNode = new NiNode;
        auto* pkAlpha = new NiAlphaProperty;
        pkAlpha->SetTestRef(ucTestRef);
        spNode->AttachProperty(pkAlpha);
        spNode->AttachProperty(new NiZBufferProperty);
        for (int i : kIndices) spNode->AttachEffect(kLights[i]);
        return spNode;
    };
    NiRef<NiNode> spBase = Make(10, {0, 1});
    NiRef<NiNode> spSame = Make(10, {0, 1});
    EXPECT_TRUE(spSame->IsEqualTo(spBase));
    NiRef<NiNode> spOtherProperty = Make(11, {0, 1});
    EXPECT_FALSE(spOtherProperty->IsEqualTo(spBase));
    NiRef<NiNode> spOtherLight = Make(10, {0, 2});
    EXPECT_FALSE(spOtherLight->IsEqualTo(spBase));
    NiRef<NiNode> spOtherOrder = Make(10, {1, 0});
    EXPECT_FALSE(spOtherOrder->IsEqualTo(spBase));
    NiRef<NiNode> spMore = Make(10, {0, 1, 2});
    EXPECT_FALSE(spMore->IsEqualTo(spBase));
    EXPECT_FALSE(spBase->IsEqualTo(spMore));
}
