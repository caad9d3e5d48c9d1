// NiOBBTree: building for a few triangles and build parameters, world boxes by revision,
// collision tests and contact reports between two trees, ray picks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/geometry/NiOBBTree.h"
#include "engine/geometry/NiPickQuery.h"

namespace {
void ExpectNear(const NiVec3& kActual, const NiVec3& kExpected, float fTol = 1e-4f) {
    EXPECT_NEAR(kActual.x, kExpected.x, fTol);
    EXPECT_NEAR(kActual.y, kExpected.y, fTol);
    EXPECT_NEAR(kActual.z, kExpected.z, fTol);
}

// A bent strip of five triangles; the first n of them are used.
const std::vector<NiVec3> STRIP_VERTICES{{0, 0, 0},   {1, 0, 0.1f}, {0, 1, 0},   {1, 1, 0.2f},
                                         {0, 2, 0.1f}, {1, 2, 0},   {0, 3, 0.3f}};
const std::vector<uint16_t> STRIP_LIST{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6};

// A unit square at z = 0 of triangles (0,1,2) and (0,2,3), facing +z.
const std::vector<NiVec3> SQUARE_VERTICES{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<uint16_t> SQUARE_LIST{0, 1, 2, 0, 2, 3};

// A shape stand-in: model and world vertices, the node whose world transform the queries
// read, and its tree.
struct TreeShape {
    std::vector<NiVec3> kModel, kWorld;
    std::vector<uint16_t> kList;
    NiRef<NiNode> spNode = new NiNode;
    std::unique_ptr<NiOBBTree> pkTree;

    TreeShape(const std::vector<NiVec3>& kVertices, const std::vector<uint16_t>& kTriangles,
              uint16_t usTriangles, int iBuild)
        : kModel(kVertices), kWorld(kVertices), kList(kTriangles) {
        pkTree = std::make_unique<NiOBBTree>(usTriangles, kList.data(), kModel.data(),
                                             kWorld.data(), static_cast<uint16_t>(kModel.size()),
                                             iBuild);
    }
    // The caller's order before a query: step, velocity, transform, world vertices.
    void Place(const NiVec3& kTranslate, const NiVec3& kVelocity = {}, float fStep = 1.0f,
               float fScale = 1.0f, const NiMat3& kRotate = NiMat3::Identity) {
        spNode->m_worldRotate = kRotate;
        spNode->m_worldTranslate = kTranslate;
        spNode->m_worldScale = fScale;
        spNode->SetWorldVelocity(kVelocity);
        pkTree->m_fTimeStep = fStep;
        pkTree->m_kWorldVelocity = kVelocity;
        pkTree->SetWorldTransform(kRotate, kTranslate, fScale);
        for (size_t i = 0; i < kModel.size(); ++i) {
            kWorld[i] = kRotate * kModel[i] * fScale + kTranslate;
        }
    }
};

struct TreeCensus {
    int iInner = 0, iChildless = 0, iLeaves = 0;
    std::multiset<uint16_t> kLeafTriangles;
};

void Walk(const NiOBBTreeNode* pkNode, const std::function<void(const NiOBBTreeNode*)>& kVisit) {
    if (!pkNode) return;
    kVisit(pkNode);
    Walk(pkNode->GetChildA(), kVisit);
    Walk(pkNode->GetChildB(), kVisit);
}

TreeCensus Count(const NiOBBTree& kTree) {
    TreeCensus kCensus;
    Walk(kTree.GetRoot(), [&](const NiOBBTreeNode* pkNode) {
        if (pkNode->IsLeaf()) {
            ++kCensus.iLeaves;
            kCensus.kLeafTriangles.insert(static_cast<const NiOBBTreeLeaf*>(pkNode)->m_usTriangle);
        } else if (pkNode->HasChildren()) {
            ++kCensus.iInner;
        } else {
            ++kCensus.iChildless;
        }
    });
    return kCensus;
}

bool BoxHolds(const NiOBBox& kBox, const NiVec3& kPoint) {
    const NiVec3 kQ = kPoint - kBox.m_kModelCenter;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(kQ.Dot(kBox.m_akModelAxis[k])) > kBox.m_afModelExtent[k] + 1e-4f) {
            return false;
        }
    }
    return true;
}

// Every leaf's triangle lies in the boxes of all nodes above it.
void ExpectBoxesHoldLeaves(const NiOBBTreeNode* pkNode, std::vector<const NiOBBTreeNode*>& kPath,
                           const TreeShape& kShape) {
    if (!pkNode) return;
    kPath.push_back(pkNode);
    if (pkNode->IsLeaf()) {
        const auto* pkLeaf = static_cast<const NiOBBTreeLeaf*>(pkNode);
        for (const NiOBBTreeNode* pkAbove : kPath) {
            for (uint16_t usIndex : pkLeaf->m_ausIndex) {
                EXPECT_TRUE(BoxHolds(pkAbove->m_kBox, kShape.kModel[usIndex]));
            }
        }
    }
    ExpectBoxesHoldLeaves(pkNode->GetChildA(), kPath, kShape);
    ExpectBoxesHoldLeaves(pkNode->GetChildB(), kPath, kShape);
    kPath.pop_back();
}

// Reports seen by the roots' callbacks.
std::vector<NiCollisionRecord> g_kReports;
int g_iStopAfter = 0;  // a callback answers 1 from this report on (0: never)
int Collect(NiCollisionRecord& kRecord) {
    g_kReports.push_back(kRecord);
    return g_iStopAfter && static_cast<int>(g_kReports.size()) >= g_iStopAfter ? 1 : 0;
}
}  // namespace

TEST(NiOBBTreeTest, BuildsForFewTrianglesAndBuildParameters) {
    struct Case {
        uint16_t usTriangles;
        int iBuild;
        int iInner, iChildless, iLeaves;
    };
    const Case akCases[] = {
        {1, 1, 0, 0, 1}, {1, 2, 0, 0, 1}, {1, 5, 0, 0, 1},
        {2, 1, 1, 0, 2}, {2, 2, 0, 1, 0}, {2, 5, 0, 1, 0},
        // Five split down to single triangles; with 2 every range of two stays a box; with
        // 5 the root stands for all of them.
        {5, 1, 4, 0, 5}, {5, 2, -1, -1, -1}, {5, 5, 0, 1, 0},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(testing::Message() << c.usTriangles << " triangles, parameter " << c.iBuild);
        TreeShape kShape(STRIP_VERTICES, STRIP_LIST, c.usTriangles, c.iBuild);
        const TreeCensus kCensus = Count(*kShape.pkTree);
        if (c.iInner >= 0) {
            EXPECT_EQ(kCensus.iInner, c.iInner);
            EXPECT_EQ(kCensus.iChildless, c.iChildless);
            EXPECT_EQ(kCensus.iLeaves, c.iLeaves);
        } else {
            // Ranges of three split into one and two: the pairs stay boxes.
            EXPECT_EQ(kCensus.iLeaves + 2 * kCensus.iChildless, 5);
            EXPECT_GE(kCensus.iChildless, 1);
        }
        // No triangle in two leaves; every leaf's vertices inside every box above it.
        EXPECT_EQ(std::set<uint16_t>(kCensus.kLeafTriangles.begin(), kCensus.kLeafTriangles.end())
                      .size(),
                  kCensus.kLeafTriangles.size());
        std::vector<const NiOBBTreeNode*> kPath;
        ExpectBoxesHoldLeaves(kShape.pkTree->GetRoot(), kPath, kShape);
        // Root box axes orthonormal and right-handed; the root holds every vertex used.
        const NiOBBox& kRoot = kShape.pkTree->GetRoot()->m_kBox;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(kRoot.m_akModelAxis[k].Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(kRoot.m_akModelAxis[0].Cross(kRoot.m_akModelAxis[1]).Dot(kRoot.m_akModelAxis[2]),
                    1.0f, 1e-5f);
        for (uint32_t i = 0; i < 3u * c.usTriangles; ++i) {
            EXPECT_TRUE(BoxHolds(kRoot, STRIP_VERTICES[STRIP_LIST[i]]));
        }
        // A fresh tree: world boxes equal the model boxes, revision 0.
        ExpectNear(kRoot.m_kCenter, kRoot.m_kModelCenter);
        EXPECT_EQ(kShape.pkTree->GetRevision(), 0u);
        EXPECT_EQ(kRoot.m_pkTree, kShape.pkTree.get());
    }
}

TEST(NiOBBTreeTest, LeafBoxIsFlatAlongTheTriangleNormal) {
    TreeShape kShape(SQUARE_VERTICES, {0, 2, 3}, 1, 1);
    const NiOBBTreeNode* pkRoot = kShape.pkTree->GetRoot();
    ASSERT_TRUE(pkRoot && pkRoot->IsLeaf());
    const NiOBBox& kBox = pkRoot->m_kBox;
    ExpectNear(kBox.m_akModelAxis[2], {0, 0, 1});
    EXPECT_EQ(kBox.m_afModelExtent[2], 0.0f);
    // The diagonal (0,0)-(1,1) is axis 0: half its length; the far corner at half its
    // distance from the diagonal.
    EXPECT_NEAR(kBox.m_afModelExtent[0], std::sqrt(2.0f) / 2, 1e-5f);
    EXPECT_NEAR(kBox.m_afModelExtent[1], std::sqrt(2.0f) / 4, 1e-5f);
    ExpectNear(kBox.m_kModelCenter, {0.25f, 0.75f, 0});
    const auto* pkLeaf = static_cast<const NiOBBTreeLeaf*>(pkRoot);
    EXPECT_EQ(pkLeaf->m_apkVertex[1], &kShape.kWorld[2]);
}

TEST(NiOBBTreeTest, EqualTrianglesStillSplitDownToSingleLeaves) {
    // Four copies of one triangle (distinct vertex indices, equal positions): no axis
    // separates their centroids, yet every range splits into two non-empty parts.
    std::vector<NiVec3> kVertices;
    std::vector<uint16_t> kList;
    for (uint16_t t = 0; t < 4; ++t) {
        kVertices.insert(kVertices.end(), {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
        kList.insert(kList.end(), {uint16_t(3 * t), uint16_t(3 * t + 1), uint16_t(3 * t + 2)});
    }
    TreeShape kShape(kVertices, kList, 4, 1);
    const TreeCensus kCensus = Count(*kShape.pkTree);
    EXPECT_EQ(kCensus.iInner, 3);
    EXPECT_EQ(kCensus.iChildless, 0);
    EXPECT_EQ(kCensus.kLeafTriangles, (std::multiset<uint16_t>{0, 1, 2, 3}));
}

TEST(NiOBBTreeTest, TrianglesWithoutAreaStillGiveFiniteBoxes) {
    // Three needles along x: no area to weigh the fit by, so each counts once.
    const std::vector<NiVec3> kVertices{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    TreeShape kShape(kVertices, {0, 1, 2, 1, 2, 3, 2, 3, 4}, 3, 1);
    Walk(kShape.pkTree->GetRoot(), [&](const NiOBBTreeNode* pkNode) {
        const NiOBBox& kBox = pkNode->m_kBox;
        EXPECT_TRUE(std::isfinite(kBox.m_kModelCenter.x) && std::isfinite(kBox.m_kModelCenter.y) &&
                    std::isfinite(kBox.m_kModelCenter.z));
        for (float fExtent : kBox.m_afModelExtent) EXPECT_TRUE(std::isfinite(fExtent));
    });
    const NiOBBox& kRoot = kShape.pkTree->GetRoot()->m_kBox;
    for (const NiVec3& kVertex : kVertices) EXPECT_TRUE(BoxHolds(kRoot, kVertex));
    EXPECT_EQ(Count(*kShape.pkTree).iLeaves, 3);
}

TEST(NiOBBTreeTest, TrianglesNamingMissingVerticesGiveAnEmptyTree) {
    const std::vector<uint16_t> kBad{0, 1, 2, 0, 2, 9};
    TreeShape kShape(SQUARE_VERTICES, kBad, 2, 1);
    EXPECT_EQ(kShape.pkTree->GetRoot(), nullptr);
    TreeShape kOther(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
    EXPECT_FALSE(kOther.pkTree->TestCollision(kShape.pkTree.get(), -1, -1));
    NiPickQuery kQuery;
    bool bHit = false;
    EXPECT_EQ(kShape.pkTree->PickWithRay({0.5f, 0.5f, 1}, {0, 0, -1}, kQuery, bHit,
                                         kShape.spNode, 0),
              0);
    EXPECT_FALSE(bHit);
    // No triangle at all: the same.
    TreeShape kEmpty(SQUARE_VERTICES, SQUARE_LIST, 0, 1);
    EXPECT_EQ(kEmpty.pkTree->GetRoot(), nullptr);
}

TEST(NiOBBTreeTest, WorldBoxesFollowTheRevisionLazily) {
    TreeShape kA(STRIP_VERTICES, STRIP_LIST, 5, 1);
    TreeShape kB(STRIP_VERTICES, STRIP_LIST, 5, 1);
    NiOBBTree& kTree = *kA.pkTree;
    kA.Place({0, 0, 0});  // the stored values already
    EXPECT_EQ(kTree.GetRevision(), 0u);
    EXPECT_FALSE(kTree.m_bChanged);

    kA.Place({100, 0, 0});
    EXPECT_EQ(kTree.GetRevision(), 1u);
    EXPECT_TRUE(kTree.m_bChanged);
    kA.Place({100, 0, 0});  // exactly the same: nothing changes
    EXPECT_EQ(kTree.GetRevision(), 1u);

    // Far apart: only the root boxes are brought to the new revision.
    EXPECT_FALSE(kTree.TestCollision(kB.pkTree.get(), -1, -1));
    EXPECT_FALSE(kTree.m_bChanged);
    const NiOBBTreeNode* pkRoot = kTree.GetRoot();
    EXPECT_EQ(pkRoot->m_uiStamp, 1u);
    EXPECT_EQ(pkRoot->GetChildA()->m_uiStamp, 0u);
    ExpectNear(pkRoot->m_kBox.m_kCenter, pkRoot->m_kBox.m_kModelCenter + NiVec3(100, 0, 0));

    // Overlapping: the visited children follow.
    kA.Place({0, 0, 0.05f});
    EXPECT_TRUE(kTree.TestCollision(kB.pkTree.get(), -1, -1));
    EXPECT_EQ(pkRoot->GetChildA()->m_uiStamp, 2u);
    ExpectNear(pkRoot->GetChildA()->m_kBox.m_kCenter,
               pkRoot->GetChildA()->m_kBox.m_kModelCenter + NiVec3(0, 0, 0.05f));
}

TEST(NiOBBTreeTest, CollisionTestBetweenTrees) {
    struct Case {
        const char* pcName;
        NiVec3 kPlaceB, kVelocityB;
        int iDepthA, iDepthB;
        bool bCollide;
    };
    const Case akCases[] = {
        {"overlapping", {0.25f, 0.25f, 0}, {}, -1, -1, true},
        {"far apart", {9, 0, 0}, {}, -1, -1, false},
        {"falling onto A within the step", {0.25f, 0.25f, 1}, {0, 0, -4}, -1, -1, true},
        {"falling too slowly", {0.25f, 0.25f, 1}, {0, 0, -0.5f}, -1, -1, false},
        // B between A's two triangles: inside A's root box, clear of both leaves' boxes.
        {"between the triangles, no limit", {2, 0, 0}, {}, -1, -1, false},
        {"between the triangles, depth 0", {2, 0, 0}, {}, 0, -1, true},
        {"between the triangles, depth 0 on B", {2, 0, 0}, {}, -1, 0, true},
    };
    // A: two small triangles 3 apart along x.
    const std::vector<NiVec3> kIslands{{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                       {4, 0, 0}, {5, 0, 0}, {4, 1, 0}};
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        TreeShape kA(kIslands, {0, 1, 2, 3, 4, 5}, 2, 1);
        TreeShape kB(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
        kA.Place({});
        kB.Place(c.kPlaceB, c.kVelocityB);
        EXPECT_EQ(kA.pkTree->TestCollision(kB.pkTree.get(), c.iDepthA, c.iDepthB), c.bCollide);
    }
    TreeShape kSelf(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
    EXPECT_FALSE(kSelf.pkTree->TestCollision(kSelf.pkTree.get(), -1, -1));
}

TEST(NiOBBTreeTest, ContactSearchReportsToBothRoots) {
    TreeShape kA(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
    TreeShape kB(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
    NiRef<NiNode> spRootA = new NiNode, spRootB = new NiNode;
    spRootA->SetCollisionCallback(Collect);
    spRootB->SetCollisionCallback(Collect);
    auto Find = [&](int iDepthA, int iDepthB) {
        g_kReports.clear();
        return kA.pkTree->FindCollisions(kB.pkTree.get(), spRootA, spRootB, kA.spNode, kB.spNode,
                                         iDepthA, iDepthB);
    };

    // B falls onto A from 1 above at 4 per step: every triangle contact at T = 0.25 in
    // A's plane, with both triangles' normals.
    kA.Place({});
    kB.Place({0.25f, 0.25f, 1}, {0, 0, -4});
    EXPECT_EQ(Find(-1, -1), 0);
    ASSERT_FALSE(g_kReports.empty());
    ASSERT_EQ(g_kReports.size() % 2, 0u);
    for (size_t i = 0; i < g_kReports.size(); i += 2) {
        const NiCollisionRecord& kForA = g_kReports[i];
        const NiCollisionRecord& kForB = g_kReports[i + 1];
        EXPECT_EQ(kForA.rootA, spRootA);
        EXPECT_EQ(kForA.currentA, kA.spNode);
        EXPECT_EQ(kForA.currentB, kB.spNode);
        EXPECT_EQ(kForB.rootA, spRootB);  // B's callback sees the roots exchanged
        EXPECT_NEAR(kForA.time, 0.25f, 1e-5f);
        EXPECT_NEAR(kForA.point.z, 0.0f, 1e-5f);
        EXPECT_GE(kForA.point.x, 0.25f - 1e-5f);
        EXPECT_GE(kForA.point.y, 0.25f - 1e-5f);
        ExpectNear(kForA.normalA, {0, 0, 1});
        ExpectNear(kForA.normalB, {0, 0, 1});
    }

    // A callback that asks to stop ends the search at the first report.
    g_iStopAfter = 1;
    EXPECT_EQ(Find(-1, -1), 1);
    EXPECT_EQ(g_kReports.size(), 2u);  // both roots saw that one contact
    g_iStopAfter = 0;

    // Depth limit 0: one box-level report for the root pair, at the roots' entry time.
    EXPECT_EQ(Find(0, -1), 0);
    ASSERT_EQ(g_kReports.size(), 2u);
    EXPECT_NEAR(g_kReports[0].time, 0.25f, 1e-5f);

    // At rest and overlapping: box-level reports carry time 0 and the boxes' midpoint.
    kB.Place({0.5f, 0.5f, 0});
    EXPECT_EQ(Find(0, 0), 0);
    ASSERT_EQ(g_kReports.size(), 2u);
    EXPECT_EQ(g_kReports[0].time, 0.0f);
    const NiOBBox& kRootA = kA.pkTree->GetRoot()->m_kBox;
    const NiOBBox& kRootB = kB.pkTree->GetRoot()->m_kBox;
    ExpectNear(g_kReports[0].point, (kRootA.m_kCenter + kRootB.m_kCenter) * 0.5f);

    // Moving apart: nothing. The same tree on both sides: nothing.
    kB.Place({0.25f, 0.25f, 1}, {0, 0, 4});
    EXPECT_EQ(Find(-1, -1), 0);
    EXPECT_TRUE(g_kReports.empty());
    EXPECT_EQ(kA.pkTree->FindCollisions(kA.pkTree.get(), spRootA, spRootB, kA.spNode, kA.spNode,
                                        -1, -1),
              0);
    EXPECT_TRUE(g_kReports.empty());
}

TEST(NiOBBTreeTest, ChildlessRootStandsForTheWholeShape) {
    TreeShape kA(STRIP_VERTICES, STRIP_LIST, 5, 5);
    TreeShape kB(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
    NiRef<NiNode> spRootA = new NiNode;
    spRootA->SetCollisionCallback(Collect);
    kA.Place({});
    kB.Place({0.2f, 0.2f, 0.05f});
    EXPECT_TRUE(kA.pkTree->TestCollision(kB.pkTree.get(), -1, -1));
    g_kReports.clear();
    EXPECT_EQ(kA.pkTree->FindCollisions(kB.pkTree.get(), spRootA, nullptr, kA.spNode, kB.spNode,
                                        -1, -1),
              0);
    // A's childless root stops the descent: one box-level report for the two roots.
    EXPECT_EQ(g_kReports.size(), 1u);
    for (const NiCollisionRecord& kRecord : g_kReports) EXPECT_EQ(kRecord.time, 0.0f);
    // Picks find nothing below a childless box.
    NiPickQuery kQuery;
    bool bHit = false;
    kA.pkTree->PickWithRay({0.3f, 0.3f, 5}, {0, 0, -1}, kQuery, bHit, kA.spNode, 0);
    EXPECT_FALSE(bHit);
    EXPECT_EQ(kQuery.results.GetUsed(), 0u);
}

TEST(NiOBBTreeTest, PicksThroughAMovedAndScaledShape) {
    TreeShape kShape(SQUARE_VERTICES, SQUARE_LIST, 2, 1);
    kShape.Place({10, 0, 0}, {}, 1.0f, 2.0f);  // the square spans x 10..12, y 0..2
    NiOBBTree& kTree = *kShape.pkTree;
    struct Case {
        const char* pcName;
        NiVec3 kOrigin, kDirection;
        bool bCallerHit;
        bool bHit;
        uint16_t usTriangle;
        NiVec3 kPoint;
        float fDistance;
    };
    const Case akCases[] = {
        {"down onto the first triangle", {11.5f, 0.5f, 5}, {0, 0, -1}, false, true, 0,
         {11.5f, 0.5f, 0}, 5.0f},
        {"down onto the second triangle", {10.5f, 1.5f, 2}, {0, 0, -2}, false, true, 1,
         {10.5f, 1.5f, 0}, 1.0f},
        // Starting in the root box (on the plane), through a triangle from inside.
        {"from inside the box", {11.5f, 0.5f, 0}, {0, 0, -1}, false, true, 0,
         {11.5f, 0.5f, 0}, 0.0f},
        {"where the model square was", {0.5f, 0.5f, 5}, {0, 0, -1}, false, false, 0, {}, 0},
        {"pointing away", {11.5f, 0.5f, 5}, {0, 0, 1}, false, false, 0, {}, 0},
        {"pointing away, hit flag already set", {11.5f, 0.5f, 5}, {0, 0, 1}, true, true, 0, {},
         -1},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        NiPickQuery kQuery;
        kQuery.wantNormal = 1;
        bool bHit = c.bCallerHit;
        EXPECT_EQ(kTree.PickWithRay(c.kOrigin, c.kDirection, kQuery, bHit, kShape.spNode,
                                    kTree.GetRevision()),
                  0);
        EXPECT_EQ(bHit, c.bHit);
        if (!c.bHit || c.fDistance < 0) {
            EXPECT_EQ(kQuery.results.GetUsed(), 0u);
            continue;
        }
        ASSERT_EQ(kQuery.results.GetUsed(), 1u);
        const NiPickRecord* pkRecord = kQuery.results.GetAt(0);
        EXPECT_EQ(kQuery.lastRecord, pkRecord);
        EXPECT_EQ(pkRecord->object, kShape.spNode);
        EXPECT_EQ(pkRecord->triangle, c.usTriangle);
        ExpectNear(pkRecord->point, c.kPoint);
        EXPECT_NEAR(pkRecord->distance, c.fDistance, 1e-5f);
        ExpectNear(pkRecord->normal, {0, 0, 1});
    }
}
