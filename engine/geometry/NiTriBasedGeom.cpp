// NiTriBasedGeom: ray-triangle test, ray picking down to triangles, and the collision-tree
// queries between shapes and against nodes.
#include "engine/geometry/NiTriBasedGeom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/NiBoundingVolume.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPlaneEq.h"
#include "engine/geometry/NiOBBTree.h"
#include "engine/geometry/NiTriTriIntersector.h"

NI_IMPLEMENT_CLASS(NiTriBasedGeom, NiGeometry)
NI_IMPLEMENT_ABSTRACT_LOADER(NiTriBasedGeom)

namespace {
constexpr float RAY_EPSILON = 0.00001f;
void PrepareTriangles(NiTriBasedGeom* pkShape);
constexpr float NORMAL_MIN_LENGTH = 1e-6f;
}  // namespace

bool NiRayTriangleIntersect(const NiVec3& kOrigin, const NiVec3& kDir, const NiVec3& kV0,
                            const NiVec3& kV1, const NiVec3& kV2, bool bCull, NiVec3& kPoint,
                            float& fT, float& fU, float& fV) {
    NiPlaneEq kPlane;
    kPlane.FromPoints(kV0, kV1, kV2);
    float fD = kPlane.normal.Dot(kDir);
    if (bCull && fD > RAY_EPSILON) return false;  // met from behind
    if (std::fabs(fD) <= RAY_EPSILON) return false;  // parallel, or degenerate
    fT = -(kPlane.normal.Dot(kOrigin) - kPlane.constant) / fD;
    if (fT < 0.0f) return false;
    kPoint = kOrigin + kDir * fT;

    NiVec3 kE1 = kV1 - kV0;
    NiVec3 kE2 = kV2 - kV0;
    NiVec3 kQ = kPoint - kV0;
    float fA = kE1.Dot(kE1);
    float fB = kE1.Dot(kE2);
    float fS = kE2.Dot(kE2);
    float fE = std::fabs(1.0f - (fB / fS) * (fB / fA));
    if (fE < RAY_EPSILON) return false;  // needle-thin
    float fE1Q = kE1.Dot(kQ);
    float fE2Q = kE2.Dot(kQ);
    fU = (fE1Q * fS - fB * fE2Q) / (fA * fS);
    fV = (fE2Q * fA - fB * fE1Q) / (fA * fS);
    if (fU < 0.0f || fV < 0.0f) return false;
    if (fU + fV > fE) return false;  // on the edge is a hit
    fU /= fE;
    fV /= fE;
    return true;
}

NiTriBasedGeom::~NiTriBasedGeom() { DestroyCollisionTree(); }

void NiTriBasedGeom::TriangleIndices(uint16_t, uint16_t&, uint16_t&, uint16_t&) const {}

void NiTriBasedGeom::DestroyCollisionTree() {
    delete m_pOBBRoot;
    m_pOBBRoot = nullptr;
}

void NiTriBasedGeom::BuildCollisionTree(const uint16_t* pusTriList, uint16_t usTriangles,
                                        uint32_t uiBuildParameter) {
    if (m_pOBBRoot) return;
    NiGeometryData* pkData = ModelData();
    if (!pkData || !pkData->m_pVertex) return;
    AllocWorldVertexArray();
    TransformWorldVertices();  // brings a too small array to the data's size
    if (!m_pWorldVertex) return;
    const uint16_t usVertices = std::min(pkData->m_usVertices, GetWorldVertexCount());
    const int iBuild = static_cast<int>(std::min<uint32_t>(uiBuildParameter, INT32_MAX));
    m_pOBBRoot = new NiOBBTree(usTriangles, pusTriList, pkData->m_pVertex, m_pWorldVertex,
                               usVertices, iBuild);
}

void NiTriBasedGeom::ReplaceModelData(NiGeometryData* pkData) {
    NiGeometry::ReplaceModelData(pkData);
    DestroyCollisionTree();
}

void NiTriBasedGeom::FreeWorldVertexArray() {
    DestroyCollisionTree();
    NiGeometry::FreeWorldVertexArray();
}

void NiTriBasedGeom::TransformWorldVertices() {
    NiGeometryData* pkData = ModelData();
    if (m_pWorldVertex && pkData && GetWorldVertexCount() < pkData->m_usVertices) {
        DestroyCollisionTree();  // the array is about to be made again
    }
    NiGeometry::TransformWorldVertices();
}

void NiTriBasedGeom::CopyMembers(NiTriBasedGeom* pkCopy) {
    NiGeometry::CopyMembers(pkCopy);
    if (m_pOBBRoot) pkCopy->CreateCollisionTree(1);
}

// ------------------------------------------------------------------------------ picking

bool NiTriBasedGeom::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection,
                                 NiPickQuery& kQuery) {
    if (kQuery.skipAppCulled && GetAppCulledFlag()) return false;
    if (!RayHitsBound(kOrigin, kDirection)) return false;

    if (kQuery.triangleMode == 0) {
        NiPickRecord* pkRecord = new NiPickRecord;
        pkRecord->object = this;
        kQuery.AddRecord(pkRecord);
        return true;
    }

    if (kQuery.useCollisionTrees && GetPropagationMode() == USE_OBBS) {
        // The leaves test the current world vertices; they are made current before the
        // tree is used (making a grown array again destroys the tree).
        PrepareTriangles(this);
        CreateCollisionTree(1);
        if (!m_pOBBRoot) return false;
        m_pOBBRoot->SetWorldTransform(m_worldRotate, m_worldTranslate, m_worldScale);
        bool bHit = false;
        m_pOBBRoot->PickWithRay(kOrigin, kDirection, kQuery, bHit, this,
                                m_pOBBRoot->GetRevision());
        return bHit;
    }

    // The drawn data and the accessors' arrays: a shape that draws other data than its
    // model data (a level-of-detail shape) is picked on what it shows.
    NiTriBasedGeomData* pkData = DrawnTriData();
    const NiVec3* pkV = VertexArray();
    if (!pkData || !pkV || m_worldScale == 0.0f) return false;

    // The ray in model space; the direction is scaled like the origin, so t means the
    // same in both spaces.
    const NiMat3 kInvRotate = m_worldRotate.Transpose();
    const NiVec3 kO = kInvRotate * (kOrigin - m_worldTranslate) / m_worldScale;
    const NiVec3 kD = kInvRotate * kDirection / m_worldScale;

    uint32_t uiTriangles = pkData->ActiveTriangleCount();
    if (uiTriangles > pkData->m_usTriangles) uiTriangles = pkData->m_usTriangles;
    const uint16_t usVertices = pkData->m_usVertices;
    const NiVec3* pkN = NormalArray();
    const NiRgba* pkC = ColorArray();
    const NiVec2* pkT = TexCoordArray();

    bool bHit = false;
    for (uint32_t i = 0; i < uiTriangles; ++i) {
        uint16_t i0 = 0, i1 = 0, i2 = 0;
        TriangleIndices(static_cast<uint16_t>(i), i0, i1, i2);
        if (i0 >= usVertices || i1 >= usVertices || i2 >= usVertices) continue;
        NiVec3 kP;
        float fT = 0.0f, fU = 0.0f, fV = 0.0f;
        if (!NiRayTriangleIntersect(kO, kD, pkV[i0], pkV[i1], pkV[i2], kQuery.cullBackFaces != 0,
                                    kP, fT, fU, fV)) {
            continue;
        }
        bHit = true;
        NiPickRecord* pkRecord = new NiPickRecord;
        pkRecord->object = this;
        float fW = 1.0f - (fU + fV);
        pkRecord->point = kQuery.worldResults == 1
                              ? m_worldRotate * kP * m_worldScale + m_worldTranslate
                              : kP;
        pkRecord->distance = fT;
        pkRecord->triangle = static_cast<uint16_t>(i);
        pkRecord->vertex0 = i0;
        pkRecord->vertex1 = i1;
        pkRecord->vertex2 = i2;
        pkRecord->texCoord = kQuery.wantTexCoord && pkT
                                 ? pkT[i0] * fW + pkT[i1] * fU + pkT[i2] * fV
                                 : NiVec2::Zero;
        if (kQuery.wantNormal) {
            NiVec3 kNormal = kQuery.interpolateNormal && pkN
                                 ? pkN[i0] * fW + pkN[i1] * fU + pkN[i2] * fV
                                 : (pkV[i1] - pkV[i0]).Cross(pkV[i2] - pkV[i0]);
            float fLength = kNormal.Length();
            kNormal = fLength > NORMAL_MIN_LENGTH ? kNormal / fLength : NiVec3::Zero;
            if (kQuery.worldResults == 1) kNormal = m_worldRotate * kNormal;
            pkRecord->normal = kNormal;
        } else {
            pkRecord->normal = NiVec3::Zero;
        }
        pkRecord->color = kQuery.wantColor && pkC ? pkC[i0] * fW + pkC[i1] * fU + pkC[i2] * fV
                                                  : NiRgba::White;
        kQuery.AddRecord(pkRecord);
        if (kQuery.firstHitMode == 1 && kQuery.orderMode == 1) return true;
    }
    return bHit;
}

// ------------------------------------------------------------------------------ collision

namespace {
// Mode 3 of the propagation bits matches no row or column of the choice.
constexpr int MODE_UNUSED = 3;

// World triangles read by the helpers need the world vertex array: it is made when
// missing, then brought up to date.
void PrepareTriangles(NiTriBasedGeom* pkShape) {
    pkShape->AllocWorldVertexArray();
    pkShape->TransformWorldVertices();
}

// Gives the object a volume made from its model vertices when it has none; true when it
// took a new one.
bool TakeNewVolume(NiTriBasedGeom* pkShape) {
    if (pkShape->GetModelCollisionVolume()) return false;
    NiGeometryData* pkData = pkShape->ModelData();
    if (!pkData || !pkData->m_pVertex) return false;
    NiBoundingVolume* pkVolume =
        NiBoundingVolume::CreateFromPoints(pkData->m_usVertices, pkData->m_pVertex);
    if (!pkVolume) return false;
    pkShape->SetCollisionData(pkVolume);
    return true;
}

uint32_t BuildParameterOf(const NiCollisionSide& kSide) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(kSide.data1));
}

// The third word of a side: how many levels its tree may descend (negative: no limit).
int DepthLimitOf(const NiCollisionSide& kSide) {
    return static_cast<int>(reinterpret_cast<intptr_t>(kSide.data0));
}

// Both shapes' world vertices made current and their trees built and placed for the step.
// The vertices come first: making a grown world array again destroys a tree.
bool PrepareTrees(NiTriBasedGeom* pkA, const NiCollisionSide& kSideA, NiTriBasedGeom* pkB,
                  const NiCollisionSide& kSideB, float fTime) {
    PrepareTriangles(pkA);
    PrepareTriangles(pkB);
    pkA->CreateCollisionTree(BuildParameterOf(kSideA));
    pkB->CreateCollisionTree(BuildParameterOf(kSideB));
    for (NiTriBasedGeom* pkShape : {pkA, pkB}) {
        NiOBBTree* pkTree = pkShape->GetCollisionTree();
        if (!pkTree) return false;
        pkTree->m_fTimeStep = fTime;
        pkTree->m_kWorldVelocity = pkShape->GetWorldVelocity();
        pkTree->SetWorldTransform(pkShape->m_worldRotate, pkShape->m_worldTranslate,
                                  pkShape->m_worldScale);
    }
    return true;
}
}  // namespace

bool NiTriBasedGeom::TestCollisionTree(float fTime, NiCollisionSide& kSideA,
                                       NiCollisionSide& kSideB) {
    NiAVObject* pkB = kSideB.current;
    if (!pkB || !TestCollision(fTime, pkB)) return false;
    const int iModeA = GetPropagationMode();

    if (NiNode* pkNode = NiCastTo<NiNode>(pkB)) {
        if (pkNode->GetPropagationMode() != NONE) {
            return pkNode->TestCollisionTree(fTime, kSideB, kSideA);
        }
        switch (iModeA) {
            case NONE: return true;
            case USE_TRIANGLES:
                PrepareTriangles(this);
                return TestTrianglesAgainstVolume(this, fTime, pkB);
            case USE_OBBS:
                return TakeNewVolume(this) ? TestCollision(fTime, pkB) : true;
            default: return true;
        }
    }

    NiTriBasedGeom* pkShapeB = NiCastTo<NiTriBasedGeom>(pkB);
    if (!pkShapeB) return true;  // the bound test decided
    const int iModeB = pkShapeB->GetPropagationMode();
    if (iModeA == MODE_UNUSED || iModeB == MODE_UNUSED) return true;

    if (iModeA == NONE) {
        if (iModeB == NONE) return true;
        if (iModeB == USE_TRIANGLES) {
            PrepareTriangles(pkShapeB);
            return TestTrianglesAgainstVolume(pkShapeB, fTime, this);
        }
        return TakeNewVolume(pkShapeB) ? TestCollision(fTime, pkB) : true;
    }
    if (iModeA == USE_TRIANGLES) {
        PrepareTriangles(this);
        if (iModeB == NONE) return TestTrianglesAgainstVolume(this, fTime, pkB);
        if (iModeB == USE_TRIANGLES) {
            PrepareTriangles(pkShapeB);
            return TestTrianglesAgainstShape(this, fTime, pkShapeB);
        }
        TakeNewVolume(pkShapeB);
        return TestTrianglesAgainstVolume(this, fTime, pkB);
    }
    // A uses its collision tree.
    if (iModeB == NONE) return TakeNewVolume(this) ? TestCollision(fTime, pkB) : true;
    if (iModeB == USE_TRIANGLES) {
        PrepareTriangles(pkShapeB);
        TakeNewVolume(this);
        return TestTrianglesAgainstVolume(pkShapeB, fTime, this);
    }
    if (!PrepareTrees(this, kSideA, pkShapeB, kSideB, fTime)) return false;
    return m_pOBBRoot->TestCollision(pkShapeB->GetCollisionTree(), DepthLimitOf(kSideA),
                                     DepthLimitOf(kSideB));
}

int NiTriBasedGeom::FindCollisionsTree(float fTime, NiCollisionSide& kSideA,
                                       NiCollisionSide& kSideB) {
    NiAVObject* pkB = kSideB.current;
    if (!pkB || !TestCollision(fTime, pkB)) return 0;
    NiCollisionRecord kRecord;
    kRecord.rootA = kSideA.root;
    kRecord.rootB = kSideB.root;
    kRecord.currentA = this;
    kRecord.currentB = pkB;
    const bool bWantNormals = true;
    // What the bound-level cells do: find the contact and report it.
    auto FindAndReport = [&]() -> int {
        if (!FindCollisions(fTime, pkB, kRecord.time, kRecord.point, bWantNormals,
                            kRecord.normalA, kRecord.normalB)) {
            return 0;
        }
        return NiAVObject::ReportCollision(kRecord);
    };
    const int iModeA = GetPropagationMode();

    if (NiNode* pkNode = NiCastTo<NiNode>(pkB)) {
        if (pkNode->GetPropagationMode() != NONE) {
            return pkNode->FindCollisionsTree(fTime, kSideB, kSideA);
        }
        switch (iModeA) {
            case NONE: return FindAndReport();
            case USE_TRIANGLES:
                PrepareTriangles(this);
                return FindTrianglesAgainstVolume(this, fTime, pkB, kRecord, bWantNormals);
            case USE_OBBS:
                TakeNewVolume(this);
                return FindAndReport();
            default: return 0;
        }
    }

    NiTriBasedGeom* pkShapeB = NiCastTo<NiTriBasedGeom>(pkB);
    if (!pkShapeB) return 0;
    const int iModeB = pkShapeB->GetPropagationMode();
    if (iModeA == MODE_UNUSED || iModeB == MODE_UNUSED) return 0;

    if (iModeA == NONE) {
        if (iModeB == NONE) return FindAndReport();
        if (iModeB == USE_TRIANGLES) {
            PrepareTriangles(pkShapeB);
            // B's triangles are the triangle side: the record's sides are exchanged.
            NiCollisionRecord kSwapped = kRecord;
            kSwapped.rootA = kRecord.rootB;
            kSwapped.rootB = kRecord.rootA;
            kSwapped.currentA = pkShapeB;
            kSwapped.currentB = this;
            return FindTrianglesAgainstVolume(pkShapeB, fTime, this, kSwapped, bWantNormals);
        }
        TakeNewVolume(pkShapeB);
        return FindAndReport();
    }
    if (iModeA == USE_TRIANGLES) {
        PrepareTriangles(this);
        if (iModeB == NONE) {
            return FindTrianglesAgainstVolume(this, fTime, pkB, kRecord, bWantNormals);
        }
        if (iModeB == USE_TRIANGLES) {
            PrepareTriangles(pkShapeB);
            return FindTrianglesAgainstShape(this, fTime, pkShapeB, kRecord, bWantNormals);
        }
        TakeNewVolume(pkShapeB);
        return FindTrianglesAgainstVolume(this, fTime, pkB, kRecord, bWantNormals);
    }
    if (iModeB == NONE) {
        TakeNewVolume(this);
        return FindAndReport();
    }
    if (iModeB == USE_TRIANGLES) {
        PrepareTriangles(pkShapeB);
        TakeNewVolume(this);
        NiCollisionRecord kSwapped = kRecord;
        kSwapped.rootA = kRecord.rootB;
        kSwapped.rootB = kRecord.rootA;
        kSwapped.currentA = pkShapeB;
        kSwapped.currentB = this;
        return FindTrianglesAgainstVolume(pkShapeB, fTime, this, kSwapped, bWantNormals);
    }
    if (!PrepareTrees(this, kSideA, pkShapeB, kSideB, fTime)) return 0;
    return m_pOBBRoot->FindCollisions(pkShapeB->GetCollisionTree(), kSideA.root, kSideB.root, this,
                                      pkShapeB, DepthLimitOf(kSideA), DepthLimitOf(kSideB)) == 1
               ? 1
               : 0;
}

// ------------------------------------------------------------------------------ triangle helpers

namespace {
// kVisit(p0, p1, p2) on each triangle of the shape's data whose three world vertices
// exist, until it returns true; true then. The shape has data.
template <class TVisit>
bool AnyWorldTriangle(const NiTriBasedGeom* pkShape, TVisit kVisit) {
    for (uint32_t i = 0; i < pkShape->TriData()->m_usTriangles; ++i) {
        NiVec3 *p0, *p1, *p2;
        pkShape->WorldTriangle(static_cast<uint16_t>(i), p0, p1, p2);
        if (!p0 || !p1 || !p2) continue;
        if (kVisit(p0, p1, p2)) return true;
    }
    return false;
}

// kPair(intersector) on each pair of world triangles of the two shapes (moving with their
// world velocities), until it returns true; true then. False when a shape has no data.
template <class TPair>
bool AnyTrianglePair(NiTriBasedGeom* pkA, NiTriBasedGeom* pkB, TPair kPair) {
    if (!pkA->TriData() || !pkB->TriData()) return false;
    return AnyWorldTriangle(pkA, [&](NiVec3* pA0, NiVec3* pA1, NiVec3* pA2) {
        return AnyWorldTriangle(pkB, [&](NiVec3* pB0, NiVec3* pB1, NiVec3* pB2) {
            NiTriTriIntersector kIntersector(pA0, pA1, pA2, &pkA->GetWorldVelocity(), pB0, pB1, pB2,
                                             &pkB->GetWorldVelocity());
            return kPair(kIntersector);
        });
    });
}
}  // namespace

bool NiTriBasedGeom::TestTrianglesAgainstShape(NiTriBasedGeom* pkA, float fTime,
                                               NiTriBasedGeom* pkB) {
    return AnyTrianglePair(pkA, pkB, [&](NiTriTriIntersector& kPair) { return kPair.Test(fTime); });
}

int NiTriBasedGeom::FindTrianglesAgainstShape(NiTriBasedGeom* pkA, float fTime,
                                              NiTriBasedGeom* pkB, NiCollisionRecord& kRecord,
                                              bool bWantNormals) {
    const bool bStopped = AnyTrianglePair(pkA, pkB, [&](NiTriTriIntersector& kPair) {
        return kPair.Find(fTime, kRecord.time, kRecord.point, bWantNormals, kRecord.normalA,
                          kRecord.normalB) &&
               NiAVObject::ReportCollision(kRecord) == 1;
    });
    return bStopped ? 1 : 0;
}

bool NiTriBasedGeom::TestTrianglesAgainstVolume(NiTriBasedGeom* pkT, float fTime, NiAVObject* pkO) {
    NiBoundingVolume* pkModel = pkO->GetModelCollisionVolume();
    NiBoundingVolume* pkWorld = pkO->GetWorldCollisionVolume();
    if (!pkModel || !pkWorld || !pkT->TriData()) return false;
    pkWorld->UpdateWorld(*pkModel, pkO->m_worldRotate, pkO->m_worldTranslate, pkO->m_worldScale);
    return AnyWorldTriangle(pkT, [&](NiVec3* p0, NiVec3* p1, NiVec3* p2) {
        return NiBoundingVolume::TestTriangle(fTime, *pkWorld, pkO->GetWorldVelocity(), *p0, *p1, *p2,
                                              pkT->GetWorldVelocity());
    });
}

int NiTriBasedGeom::FindTrianglesAgainstVolume(NiTriBasedGeom* pkT, float fTime, NiAVObject* pkO,
                                               NiCollisionRecord& kRecord, bool bWantNormals) {
    NiBoundingVolume* pkModel = pkO->GetModelCollisionVolume();
    NiBoundingVolume* pkWorld = pkO->GetWorldCollisionVolume();
    if (!pkModel || !pkWorld || !pkT->TriData()) return 0;
    pkWorld->UpdateWorld(*pkModel, pkO->m_worldRotate, pkO->m_worldTranslate, pkO->m_worldScale);
    const bool bStopped = AnyWorldTriangle(pkT, [&](NiVec3* p0, NiVec3* p1, NiVec3* p2) {
        // The record's A side is the triangle side.
        return NiBoundingVolume::FindTriangle(fTime, *pkWorld, pkO->GetWorldVelocity(), *p0, *p1, *p2,
                                              pkT->GetWorldVelocity(), kRecord.time, kRecord.point,
                                              bWantNormals, kRecord.normalB, kRecord.normalA) &&
               NiAVObject::ReportCollision(kRecord) == 1;
    });
    return bStopped ? 1 : 0;
}

void NiTriBasedGeom::AppendDebugStrings(NiDebugLines& kLines) const {
    NiGeometry::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriBasedGeom"));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pOBBRoot", m_pOBBRoot));
}

namespace {
void VertexRun(NiVec3* pkArray, uint16_t usCount, uint32_t uiFirst, NiVec3*& rpkP0,
               NiVec3*& rpkP1, NiVec3*& rpkP2) {
    if (!pkArray || uiFirst + 2 >= usCount) {
        rpkP0 = rpkP1 = rpkP2 = nullptr;
        return;
    }
    rpkP0 = pkArray + uiFirst;
    rpkP1 = pkArray + uiFirst + 1;
    rpkP2 = pkArray + uiFirst + 2;
}
}  // namespace

void NiTriBasedGeom::ModelVertexRun(uint32_t uiFirst, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                    NiVec3*& rpkP2) const {
    NiGeometryData* pkData = m_pModelData;
    VertexRun(pkData ? pkData->m_pVertex : nullptr, pkData ? pkData->m_usVertices : 0, uiFirst,
              rpkP0, rpkP1, rpkP2);
}

void NiTriBasedGeom::WorldVertexRun(uint32_t uiFirst, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                    NiVec3*& rpkP2) const {
    VertexRun(m_pWorldVertex, GetWorldVertexCount(), uiFirst, rpkP0, rpkP1, rpkP2);
}
