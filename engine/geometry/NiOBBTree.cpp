// NiOBBTree: building the box tree (area-weighted fit, partition by centroids), lazy world
// boxes by revision, the collision test, the contact search and ray picking.
#include "engine/geometry/NiOBBTree.h"

#include <new>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/geometry/NiPickQuery.h"
#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTriTriIntersector.h"

namespace {
constexpr float ONE_THIRD = 0.33333334f;
constexpr float MIN_AXIS_LENGTH = 1e-6f;

NiVec3 Centroid(const NiVec3& v0, const NiVec3& v1, const NiVec3& v2) {
    return (v0 + v1 + v2) * ONE_THIRD;
}

// Normalised, or the zero vector when not longer than 1e-6.
NiVec3 UnitOrZero(const NiVec3& kV) {
    const float fLength = kV.Length();
    return fLength > MIN_AXIS_LENGTH ? kV / fLength : NiVec3::Zero;
}

float Component(const NiVec3& kV, int i) { return i == 0 ? kV.x : (i == 1 ? kV.y : kV.z); }

// Fits the box's extents and centre to the points around the origin kMean along its axes;
// minima and maxima start at 0, so the mean always lies in the box.
void FitExtents(NiOBBox& kBox, const NiVec3& kMean, const NiVec3* const* ppkPoints, int iCount) {
    float afMin[3] = {0.0f, 0.0f, 0.0f}, afMax[3] = {0.0f, 0.0f, 0.0f};
    for (int p = 0; p < iCount; ++p) {
        const NiVec3 kQ = *ppkPoints[p] - kMean;
        for (int k = 0; k < 3; ++k) {
            const float f = kQ.Dot(kBox.m_akModelAxis[k]);
            if (f < afMin[k]) afMin[k] = f;
            if (f > afMax[k]) afMax[k] = f;
        }
    }
    kBox.m_kModelCenter = kMean;
    for (int k = 0; k < 3; ++k) {
        kBox.m_afModelExtent[k] = (afMax[k] - afMin[k]) * 0.5f;
        kBox.m_kModelCenter += kBox.m_akModelAxis[k] * ((afMin[k] + afMax[k]) * 0.5f);
    }
}

// The world box equals the model box until the first transform is stored.
void CopyModelToWorld(NiOBBox& kBox) {
    kBox.m_kCenter = kBox.m_kModelCenter;
    for (int k = 0; k < 3; ++k) {
        kBox.m_akAxis[k] = kBox.m_akModelAxis[k];
        kBox.m_afExtent[k] = kBox.m_afModelExtent[k];
    }
}

int Report(NiAVObject* pkRootA, NiAVObject* pkRootB, NiAVObject* pkCurrentA,
           NiAVObject* pkCurrentB, float fTime, const NiVec3& kPoint, const NiVec3& kNormalA,
           const NiVec3& kNormalB) {
    NiCollisionRecord kRecord;
    kRecord.rootA = pkRootA;
    kRecord.rootB = pkRootB;
    kRecord.currentA = pkCurrentA;
    kRecord.currentB = pkCurrentB;
    kRecord.time = fTime;
    kRecord.point = kPoint;
    kRecord.normalA = kNormalA;
    kRecord.normalB = kNormalB;
    return NiAVObject::ReportCollision(kRecord);
}
}  // namespace

// ------------------------------------------------------------------------------ building

NiOBBTreeNode::NiOBBTreeNode(uint16_t usTriangles, const uint16_t* pusTriList,
                             const NiVec3* pkModel, NiVec3* pkWorld, int iBuildParameter,
                             NiOBBTree* pkTree) {
    std::vector<float> kWeight(usTriangles);
    std::vector<NiVec3> kCentroid(usTriangles);
    std::vector<uint16_t> kIndex(usTriangles), kScratch(usTriangles);
    for (uint16_t t = 0; t < usTriangles; ++t) {
        const NiVec3& v0 = pkModel[pusTriList[3 * t]];
        const NiVec3& v1 = pkModel[pusTriList[3 * t + 1]];
        const NiVec3& v2 = pkModel[pusTriList[3 * t + 2]];
        kWeight[t] = 0.5f * (v1 - v0).Cross(v2 - v0).Length();
        kCentroid[t] = Centroid(v0, v1, v2);
        kIndex[t] = t;
    }
    const BuildData kData{pusTriList, pkModel,         pkWorld,        kWeight.data(),
                          kCentroid.data(), iBuildParameter, pkTree};
    Build(kData, kIndex.data(), kScratch.data(), 0, usTriangles - 1);
}

NiOBBTreeNode::NiOBBTreeNode(const BuildData& kData, uint16_t* pusIndex, uint16_t* pusScratch,
                             int s, int e) {
    Build(kData, pusIndex, pusScratch, s, e);
}

NiOBBTreeNode::~NiOBBTreeNode() {
    m_pkChildA.reset();  // children go first to last
    m_pkChildB.reset();
}

void NiOBBTreeNode::Build(const BuildData& kData, uint16_t* pusIndex, uint16_t* pusScratch, int s,
                          int e) {
    FitBox(kData, pusIndex, s, e);
    if (e - s < kData.iBuildParameter) return;  // few enough triangles: a childless box
    int l = s, r = e;
    Partition(kData, pusIndex, pusScratch, s, e, l, r);
    // The children read the partitioned order; the two arrays swap roles.
    m_pkChildA = MakeChild(kData, pusScratch, pusIndex, s, l);
    m_pkChildB = MakeChild(kData, pusScratch, pusIndex, r, e);
}

std::unique_ptr<NiOBBTreeNode> NiOBBTreeNode::MakeChild(const BuildData& kData,
                                                        uint16_t* pusIndex, uint16_t* pusScratch,
                                                        int s, int e) {
    if (s == e) {
        return std::unique_ptr<NiOBBTreeNode>(new (std::nothrow) NiOBBTreeLeaf(
            pusIndex[s], kData.pusTriList, kData.pkModel, kData.pkWorld, kData.pkTree));
    }
    return std::unique_ptr<NiOBBTreeNode>(new (std::nothrow)
                                              NiOBBTreeNode(kData, pusIndex, pusScratch, s, e));
}

void NiOBBTreeNode::ComputeCovariance(const BuildData& kData, const uint16_t* pusIndex, int s,
                                      int e, NiVec3& kMean, NiMat3& kCovariance) {
    float fTotal = 0.0f;
    for (int i = s; i <= e; ++i) fTotal += kData.pfWeight[pusIndex[i]];
    // A range of degenerate triangles only has no area to weigh by: every triangle then
    // counts once, so the fit stays finite.
    const bool bUnweighted = !(fTotal > 0.0f);
    if (bUnweighted) fTotal = static_cast<float>(e - s + 1);
    auto Weight = [&](uint16_t t) { return bUnweighted ? 1.0f : kData.pfWeight[t]; };

    NiVec3 kSum = NiVec3::Zero;
    for (int i = s; i <= e; ++i) kSum += kData.pkCentroid[pusIndex[i]] * Weight(pusIndex[i]);
    kMean = kSum / fTotal;

    float afSum[3][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int i = s; i <= e; ++i) {
        const uint16_t t = pusIndex[i];
        const float w = Weight(t);
        const NiVec3 akP[4] = {kData.pkModel[kData.pusTriList[3 * t]],
                               kData.pkModel[kData.pusTriList[3 * t + 1]],
                               kData.pkModel[kData.pusTriList[3 * t + 2]], kData.pkCentroid[t]};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                float f = 0.0f;
                for (const NiVec3& kP : akP) f += Component(kP, r) * Component(kP, c);
                afSum[r][c] += w * f;
            }
        }
    }
    const float fScale = 1.0f / (4.0f * fTotal);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            kCovariance.m[r][c] = fScale * afSum[r][c] - Component(kMean, r) * Component(kMean, c);
        }
    }
}

void NiOBBTreeNode::FitBox(const BuildData& kData, const uint16_t* pusIndex, int s, int e) {
    NiVec3 kMean;
    NiMat3 kCovariance;
    ComputeCovariance(kData, pusIndex, s, e, kMean, kCovariance);
    float afValues[3];
    NiMat3 kVectors;
    kCovariance.ComputeEigenvectors(afValues, kVectors);
    for (int k = 0; k < 3; ++k) m_kBox.m_akModelAxis[k] = kVectors.GetRow(k);

    std::vector<const NiVec3*> kPoints;
    kPoints.reserve(3 * static_cast<size_t>(e - s + 1));
    for (int i = s; i <= e; ++i) {
        const uint16_t t = pusIndex[i];
        for (int v = 0; v < 3; ++v) kPoints.push_back(&kData.pkModel[kData.pusTriList[3 * t + v]]);
    }
    FitExtents(m_kBox, kMean, kPoints.data(), static_cast<int>(kPoints.size()));
    CopyModelToWorld(m_kBox);
    m_kBox.m_pkTree = kData.pkTree;
}

void NiOBBTreeNode::Partition(const BuildData& kData, const uint16_t* pusIndex,
                              uint16_t* pusScratch, int s, int e, int& l, int& r) const {
    const int iMid = (s + e) / 2;
    for (int k = 0; k < 3; ++k) {
        int iLeft = s, iRight = e;
        for (int i = s; i <= e; ++i) {
            const uint16_t t = pusIndex[i];
            const float d = (kData.pkCentroid[t] - m_kBox.m_kModelCenter).Dot(m_kBox.m_akModelAxis[k]);
            if (d > 0.0f || (d == 0.0f && i <= iMid)) {
                pusScratch[iLeft++] = t;
            } else {
                pusScratch[iRight--] = t;
            }
        }
        if (iLeft > s && iRight < e) {
            l = iLeft - 1;
            r = iRight + 1;
            return;
        }
    }
    // No axis separates the centroids: halve the range by position, keeping its order.
    for (int i = s; i <= e; ++i) pusScratch[i] = pusIndex[i];
    l = iMid;
    r = iMid + 1;
}

NiOBBTreeLeaf::NiOBBTreeLeaf(uint16_t usTriangle, const uint16_t* pusTriList,
                             const NiVec3* pkModel, NiVec3* pkWorld, NiOBBTree* pkTree) {
    m_usTriangle = usTriangle;
    for (int v = 0; v < 3; ++v) m_ausIndex[v] = pusTriList[3 * usTriangle + v];
    const NiVec3& v0 = pkModel[m_ausIndex[0]];
    const NiVec3& v1 = pkModel[m_ausIndex[1]];
    const NiVec3& v2 = pkModel[m_ausIndex[2]];
    const NiVec3 kG = Centroid(v0, v1, v2);

    NiVec3* akAxis = m_kBox.m_akModelAxis;
    akAxis[0] = UnitOrZero(v1 - v0);
    const NiVec3 kE = v2 - v0;
    akAxis[1] = UnitOrZero(kE - akAxis[0] * akAxis[0].Dot(kE));
    akAxis[2] = akAxis[0].Cross(akAxis[1]);

    const NiVec3* apkPoints[3] = {&v0, &v1, &v2};
    FitExtents(m_kBox, kG, apkPoints, 3);
    CopyModelToWorld(m_kBox);
    m_kBox.m_pkTree = pkTree;
    m_uiStamp = 0;
    for (int v = 0; v < 3; ++v) m_apkVertex[v] = pkWorld ? pkWorld + m_ausIndex[v] : nullptr;
}

NiOBBTree::NiOBBTree(uint16_t usTriangles, const uint16_t* pusTriList, const NiVec3* pkModel,
                     NiVec3* pkWorld, uint16_t usVertices, int iBuildParameter) {
    if (usTriangles == 0 || !pusTriList || !pkModel || !pkWorld) return;
    for (uint32_t i = 0; i < 3u * usTriangles; ++i) {
        if (pusTriList[i] >= usVertices) return;  // the leaves would point past the arrays
    }
    if (usTriangles == 1) {
        m_pkRoot.reset(new (std::nothrow) NiOBBTreeLeaf(0, pusTriList, pkModel, pkWorld, this));
    } else {
        m_pkRoot.reset(new (std::nothrow) NiOBBTreeNode(usTriangles, pusTriList, pkModel, pkWorld,
                                                        iBuildParameter, this));
    }
}

NiOBBTree::~NiOBBTree() = default;

// ------------------------------------------------------------------------------ world boxes

void NiOBBTree::SetWorldTransform(const NiMat3& kRotate, const NiVec3& kTranslate, float fScale) {
    if (kTranslate == m_kWorldTranslate && fScale == m_fWorldScale && kRotate == m_kWorldRotate) {
        return;
    }
    m_kWorldRotate = kRotate;
    m_kWorldTranslate = kTranslate;
    m_fWorldScale = fScale;
    m_bChanged = true;
    ++m_uiRevision;
}

void NiOBBTreeNode::Refresh(uint32_t uiRevision, const NiAVObject* pkShape) {
    if (m_uiStamp == uiRevision) return;
    if (pkShape) {
        m_kBox.UpdateWorld(pkShape->m_worldRotate, pkShape->m_worldTranslate,
                           pkShape->m_worldScale);
    } else if (const NiOBBTree* pkTree = m_kBox.m_pkTree) {
        m_kBox.UpdateWorld(pkTree->m_kWorldRotate, pkTree->m_kWorldTranslate,
                           pkTree->m_fWorldScale);
    }
    m_uiStamp = uiRevision;
}

void NiOBBTreeNode::RefreshFromTree() {
    if (m_kBox.m_pkTree) Refresh(m_kBox.m_pkTree->m_uiRevision, nullptr);
}

// ------------------------------------------------------------------------------ collision test

bool NiOBBTree::TestCollision(NiOBBTree* pkOther, int iDepthA, int iDepthB) {
    if (!pkOther || pkOther == this) return false;
    for (NiOBBTree* pkTree : {pkOther, this}) {
        if (pkTree->m_bChanged) {
            pkTree->m_bChanged = false;
            if (NiOBBTreeNode* pkRoot = pkTree->m_pkRoot.get()) {
                pkRoot->m_kBox.UpdateWorld(pkTree->m_kWorldRotate, pkTree->m_kWorldTranslate,
                                           pkTree->m_fWorldScale);
                pkRoot->m_uiStamp = pkTree->m_uiRevision;
            }
        }
    }
    if (!m_pkRoot || !pkOther->m_pkRoot) return false;
    return m_pkRoot->TestCollision(pkOther->m_pkRoot.get(), iDepthA, iDepthB);
}

bool NiOBBTreeNode::TestCollision(NiOBBTreeNode* pkOther, int iDepthA, int iDepthB) {
    if (!pkOther) return false;
    RefreshFromTree();
    pkOther->RefreshFromTree();
    if (!m_kBox.TestOverlap(pkOther->m_kBox)) return false;
    if (iDepthA == 0 || iDepthB == 0) return true;
    if (!HasChildren()) return true;
    if (pkOther->IsLeaf()) {
        return m_pkChildA->TestCollision(pkOther, iDepthA - 1, iDepthB) ||
               m_pkChildB->TestCollision(pkOther, iDepthA - 1, iDepthB);
    }
    if (!pkOther->HasChildren()) return true;
    for (NiOBBTreeNode* pkMine : {m_pkChildA.get(), m_pkChildB.get()}) {
        for (NiOBBTreeNode* pkTheirs : {pkOther->m_pkChildA.get(), pkOther->m_pkChildB.get()}) {
            if (pkMine->TestCollision(pkTheirs, iDepthA - 1, iDepthB - 1)) return true;
        }
    }
    return false;
}

bool NiOBBTreeLeaf::TestCollision(NiOBBTreeNode* pkOther, int iDepthA, int iDepthB) {
    if (!pkOther) return false;
    RefreshFromTree();
    pkOther->RefreshFromTree();
    if (!m_kBox.TestOverlap(pkOther->m_kBox)) return false;
    // Two leaves whose boxes overlap count as touching: triangles are not compared here.
    if (pkOther->IsLeaf() || iDepthB == 0 || !pkOther->HasChildren()) return true;
    return TestCollision(pkOther->m_pkChildA.get(), iDepthA, iDepthB - 1) ||
           TestCollision(pkOther->m_pkChildB.get(), iDepthA, iDepthB - 1);
}

// ------------------------------------------------------------------------------ contact search

int NiOBBTree::FindCollisions(NiOBBTree* pkOther, NiAVObject* pkRootA, NiAVObject* pkRootB,
                              NiAVObject* pkCurrentA, NiAVObject* pkCurrentB, int iDepthA,
                              int iDepthB) {
    if (!pkOther || pkOther == this || !m_pkRoot || !pkOther->m_pkRoot) return 0;
    return m_pkRoot->FindCollisions(pkOther->m_pkRoot.get(), pkRootA, pkRootB, pkCurrentA,
                                    pkCurrentB, iDepthA, iDepthB, m_uiRevision,
                                    pkOther->m_uiRevision);
}

int NiOBBTreeNode::FindCollisions(NiOBBTreeNode* pkOther, NiAVObject* pkRootA,
                                  NiAVObject* pkRootB, NiAVObject* pkCurrentA,
                                  NiAVObject* pkCurrentB, int iDepthA, int iDepthB,
                                  uint32_t uiRevisionA, uint32_t uiRevisionB) {
    if (!pkOther) return 0;
    Refresh(uiRevisionA, pkCurrentA);
    pkOther->Refresh(uiRevisionB, pkCurrentB);
    if (!m_kBox.TestOverlap(pkOther->m_kBox)) return 0;
    if (iDepthA == 0 || iDepthB == 0 || !HasChildren()) {
        return ReportBoxContact(pkOther, pkRootA, pkRootB, pkCurrentA, pkCurrentB);
    }
    // This side always descends first, whatever the other node is.
    for (NiOBBTreeNode* pkChild : {m_pkChildA.get(), m_pkChildB.get()}) {
        if (pkChild->FindCollisions(pkOther, pkRootA, pkRootB, pkCurrentA, pkCurrentB,
                                    iDepthA - 1, iDepthB, uiRevisionA, uiRevisionB) == 1) {
            return 1;
        }
    }
    return 0;
}

int NiOBBTreeLeaf::FindCollisions(NiOBBTreeNode* pkOther, NiAVObject* pkRootA,
                                  NiAVObject* pkRootB, NiAVObject* pkCurrentA,
                                  NiAVObject* pkCurrentB, int iDepthA, int iDepthB,
                                  uint32_t uiRevisionA, uint32_t uiRevisionB) {
    if (!pkOther) return 0;
    Refresh(uiRevisionA, pkCurrentA);
    pkOther->Refresh(uiRevisionB, pkCurrentB);
    if (!m_kBox.TestOverlap(pkOther->m_kBox)) return 0;
    if (pkOther->IsLeaf()) {
        if (iDepthA >= 0 || iDepthB >= 0) {
            return ReportBoxContact(pkOther, pkRootA, pkRootB, pkCurrentA, pkCurrentB);
        }
        float fTime = 0.0f;
        NiVec3 kPoint;
        if (!FindTriangleContact(*this, static_cast<const NiOBBTreeLeaf&>(*pkOther), fTime,
                                 kPoint)) {
            return 0;
        }
        NiVec3 kNormalA, kNormalB;
        m_kBox.ComputeNormal(kPoint, kNormalA);
        pkOther->m_kBox.ComputeNormal(kPoint, kNormalB);
        return Report(pkRootA, pkRootB, pkCurrentA, pkCurrentB, fTime, kPoint, kNormalA,
                      kNormalB);
    }
    if (pkOther->HasChildren() && iDepthB != 0) {
        for (NiOBBTreeNode* pkChild : {pkOther->m_pkChildA.get(), pkOther->m_pkChildB.get()}) {
            if (FindCollisions(pkChild, pkRootA, pkRootB, pkCurrentA, pkCurrentB, iDepthA,
                               iDepthB - 1, uiRevisionA, uiRevisionB) == 1) {
                return 1;
            }
        }
        return 0;
    }
    return ReportBoxContact(pkOther, pkRootA, pkRootB, pkCurrentA, pkCurrentB);
}

int NiOBBTreeNode::ReportBoxContact(NiOBBTreeNode* pkOther, NiAVObject* pkRootA,
                                    NiAVObject* pkRootB, NiAVObject* pkCurrentA,
                                    NiAVObject* pkCurrentB) {
    const NiOBBox& kP = m_kBox;
    const NiOBBox& kQ = pkOther->m_kBox;
    const NiVec3 kMidpoint = (kP.m_kCenter + kQ.m_kCenter) * 0.5f;
    float fTime = 0.0f;
    NiVec3 kPoint = kMidpoint;
    if (!(kP.Velocity() == NiVec3::Zero && kQ.Velocity() == NiVec3::Zero)) {
        // Boxes that overlap from the start give no contact feature: the midpoint of the
        // two centres stands for the point then, as for boxes at rest.
        if (!kP.FindContact(kQ, fTime, kPoint)) return 0;
    }
    NiVec3 kNormalA, kNormalB;
    kP.ComputeNormal(kPoint, kNormalA);
    kQ.ComputeNormal(kPoint, kNormalB);
    return Report(pkRootA, pkRootB, pkCurrentA, pkCurrentB, fTime, kPoint, kNormalA, kNormalB);
}

// ------------------------------------------------------------------------------ picking

int NiOBBTree::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery,
                           bool& bHit, NiAVObject* pkShape, uint32_t uiRevision) {
    if (!m_pkRoot) return 0;
    return m_pkRoot->PickWithRay(kOrigin, kDirection, kQuery, bHit, pkShape, uiRevision);
}

int NiOBBTreeNode::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection,
                               NiPickQuery& kQuery, bool& bHit, NiAVObject* pkShape,
                               uint32_t uiRevision) {
    Refresh(uiRevision, pkShape);
    if (!m_kBox.TestRay(kOrigin, kDirection)) return 0;
    if (!HasChildren()) return 0;  // a childless box has no triangles to hit
    for (NiOBBTreeNode* pkChild : {m_pkChildA.get(), m_pkChildB.get()}) {
        if (pkChild->PickWithRay(kOrigin, kDirection, kQuery, bHit, pkShape, uiRevision) == 1) {
            return 1;
        }
    }
    return 0;
}

int NiOBBTreeLeaf::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection,
                               NiPickQuery& kQuery, bool& bHit, NiAVObject* pkShape,
                               uint32_t uiRevision) {
    Refresh(uiRevision, pkShape);
    if (!m_apkVertex[0] || !m_apkVertex[1] || !m_apkVertex[2]) return 0;
    const NiVec3& v0 = *m_apkVertex[0];
    const NiVec3& v1 = *m_apkVertex[1];
    const NiVec3& v2 = *m_apkVertex[2];
    NiVec3 kPoint;
    float fT = 0.0f, fU = 0.0f, fV = 0.0f;
    if (!NiRayTriangleIntersect(kOrigin, kDirection, v0, v1, v2, kQuery.cullBackFaces != 0, kPoint,
                                fT, fU, fV)) {
        return 0;
    }
    bHit = true;
    NiPickRecord* pkRecord = new NiPickRecord;
    pkRecord->object = pkShape;
    pkRecord->point = kPoint;
    pkRecord->distance = fT;
    pkRecord->triangle = m_usTriangle;
    pkRecord->vertex0 = m_ausIndex[0];
    pkRecord->vertex1 = m_ausIndex[1];
    pkRecord->vertex2 = m_ausIndex[2];
    if (kQuery.wantNormal) {
        NiVec3 kNormal = (v1 - v0).Cross(v2 - v0);
        kNormal.NormalizeInPlace();
        pkRecord->normal = kNormal;
    }
    kQuery.AddRecord(pkRecord);
    return 0;  // every leaf the ray reaches is tested
}
