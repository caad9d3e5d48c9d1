// NiOBBTree, NiOBBTreeNode, NiOBBTreeLeaf: a tree of oriented boxes over a shape's
// triangles, fitted once in model space and carried into world space lazily, answering
// collision tests, contact searches and ray picks.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/NiMat3.h"
#include "engine/core/NiVec3.h"
#include "engine/geometry/NiOBBox.h"

class NiAVObject;
class NiOBBTree;
class NiOBBTreeLeaf;
struct NiPickQuery;

// Inner node: a box over its triangles and two children (both present, or both absent
// for a childless box whose triangles are not subdivided further).
class NiOBBTreeNode {
public:
    // Scratch data of one build: per-triangle weights and centroids, the triangle list
    // and the two index arrays whose roles swap at each level.
    struct BuildData {
        const uint16_t* pusTriList;
        const NiVec3* pkModel;
        NiVec3* pkWorld;
        const float* pfWeight;
        const NiVec3* pkCentroid;
        int iBuildParameter;
        NiOBBTree* pkTree;
    };

    // The root over all triangles of the list (at least two).
    NiOBBTreeNode(uint16_t usTriangles, const uint16_t* pusTriList, const NiVec3* pkModel,
                  NiVec3* pkWorld, int iBuildParameter, NiOBBTree* pkTree);
    virtual ~NiOBBTreeNode();
    NiOBBTreeNode(const NiOBBTreeNode&) = delete;
    NiOBBTreeNode& operator=(const NiOBBTreeNode&) = delete;

    virtual bool IsLeaf() const { return false; }
    bool HasChildren() const { return m_pkChildA && m_pkChildB; }

    virtual bool TestCollision(NiOBBTreeNode* pkOther, int iDepthA, int iDepthB);
    virtual int FindCollisions(NiOBBTreeNode* pkOther, NiAVObject* pkRootA, NiAVObject* pkRootB,
                               NiAVObject* pkCurrentA, NiAVObject* pkCurrentB, int iDepthA,
                               int iDepthB, uint32_t uiRevisionA, uint32_t uiRevisionB);
    virtual int PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery,
                            bool& bHit, NiAVObject* pkShape, uint32_t uiRevision);

    // Brings the world box to the given revision from a shape's world transform.
    void Refresh(uint32_t uiRevision, const NiAVObject* pkShape);
    // The same from the transform stored in the box's tree.
    void RefreshFromTree();

    NiOBBTreeNode* GetChildA() const { return m_pkChildA.get(); }
    NiOBBTreeNode* GetChildB() const { return m_pkChildB.get(); }

    NiOBBox m_kBox;
    std::unique_ptr<NiOBBTreeNode> m_pkChildA;
    std::unique_ptr<NiOBBTreeNode> m_pkChildB;
    uint32_t m_uiStamp = 0;

protected:
    NiOBBTreeNode() = default;
    // A node over the inclusive range [s, e] of the index array.
    NiOBBTreeNode(const BuildData& kData, uint16_t* pusIndex, uint16_t* pusScratch, int s, int e);

    void Build(const BuildData& kData, uint16_t* pusIndex, uint16_t* pusScratch, int s, int e);
    void FitBox(const BuildData& kData, const uint16_t* pusIndex, int s, int e);
    // Sums of the box fit: total weight, weighted mean, covariance.
    static void ComputeCovariance(const BuildData& kData, const uint16_t* pusIndex, int s, int e,
                                  NiVec3& kMean, NiMat3& kCovariance);
    // Splits [s, e] into [s, l] and [r, e], written into the scratch array.
    void Partition(const BuildData& kData, const uint16_t* pusIndex, uint16_t* pusScratch, int s,
                   int e, int& l, int& r) const;
    static std::unique_ptr<NiOBBTreeNode> MakeChild(const BuildData& kData, uint16_t* pusIndex,
                                                    uint16_t* pusScratch, int s, int e);

    // A contact of this box (side A) and the other (side B), reported to the roots.
    int ReportBoxContact(NiOBBTreeNode* pkOther, NiAVObject* pkRootA, NiAVObject* pkRootB,
                         NiAVObject* pkCurrentA, NiAVObject* pkCurrentB);
};

// One triangle: its box, and the addresses of its vertices in the shape's world array.
class NiOBBTreeLeaf : public NiOBBTreeNode {
public:
    NiOBBTreeLeaf(uint16_t usTriangle, const uint16_t* pusTriList, const NiVec3* pkModel,
                  NiVec3* pkWorld, NiOBBTree* pkTree);

    bool IsLeaf() const override { return true; }
    bool TestCollision(NiOBBTreeNode* pkOther, int iDepthA, int iDepthB) override;
    int FindCollisions(NiOBBTreeNode* pkOther, NiAVObject* pkRootA, NiAVObject* pkRootB,
                       NiAVObject* pkCurrentA, NiAVObject* pkCurrentB, int iDepthA, int iDepthB,
                       uint32_t uiRevisionA, uint32_t uiRevisionB) override;
    int PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery,
                    bool& bHit, NiAVObject* pkShape, uint32_t uiRevision) override;

    NiVec3* m_apkVertex[3] = {nullptr, nullptr, nullptr};
    // The triangle's number and vertex indices, given to pick records.
    uint16_t m_usTriangle = 0;
    uint16_t m_ausIndex[3] = {0, 0, 0};
};

class NiOBBTree {
public:
    // A tree over usTriangles triangles of the list (three indices each) of a shape whose
    // model and world arrays hold usVertices vertices. A list that names a vertex beyond
    // the arrays, or no triangle at all, gives an empty tree: every query finds nothing.
    // Build parameter p: a range of at most p triangles stays a childless box.
    NiOBBTree(uint16_t usTriangles, const uint16_t* pusTriList, const NiVec3* pkModel,
              NiVec3* pkWorld, uint16_t usVertices, int iBuildParameter);
    virtual ~NiOBBTree();
    NiOBBTree(const NiOBBTree&) = delete;
    NiOBBTree& operator=(const NiOBBTree&) = delete;

    // Stores a new transform and bumps the revision, unless all three equal the stored ones.
    void SetWorldTransform(const NiMat3& kRotate, const NiVec3& kTranslate, float fScale);

    // Whether the two shapes collide during the step. A negative depth limit means no
    // limit for that side; 0 lets the boxes reached stand for their triangles.
    virtual bool TestCollision(NiOBBTree* pkOther, int iDepthA, int iDepthB);
    // Reports every contact to the roots' callbacks; 1 as soon as a callback asks to stop.
    virtual int FindCollisions(NiOBBTree* pkOther, NiAVObject* pkRootA, NiAVObject* pkRootB,
                               NiAVObject* pkCurrentA, NiAVObject* pkCurrentB, int iDepthA,
                               int iDepthB);
    // Appends a pick record for every triangle hit; bHit becomes true on a hit.
    virtual int PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery,
                            bool& bHit, NiAVObject* pkShape, uint32_t uiRevision);

    NiOBBTreeNode* GetRoot() const { return m_pkRoot.get(); }
    uint32_t GetRevision() const { return m_uiRevision; }

    float m_fTimeStep = 0.0f;
    std::unique_ptr<NiOBBTreeNode> m_pkRoot;
    bool m_bChanged = false;
    NiVec3 m_kWorldVelocity = NiVec3::Zero;
    NiMat3 m_kWorldRotate = NiMat3::Identity;
    NiVec3 m_kWorldTranslate = NiVec3::Zero;
    float m_fWorldScale = 1.0f;
    uint32_t m_uiRevision = 0;
};
