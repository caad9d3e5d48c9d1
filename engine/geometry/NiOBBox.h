// NiOBBox: the oriented box of an OBB tree node, in model and world space, with the tests
// on world boxes that translate during a time step: overlap, first contact, contact
// normal, and the ray slab test used by picking.
#pragma once

#include "engine/core/NiMat3.h"
#include "engine/core/NiVec3.h"

class NiOBBTree;

class NiOBBox {
public:
    // world = scale × (rotation · model) + translation for the centre; axes are rotated,
    // half-extents scaled.
    void UpdateWorld(const NiMat3& kRotate, const NiVec3& kTranslate, float fScale);

    // 1 when the boxes may touch during the step (this box's tree gives the step; each
    // tree gives its box's velocity), 0 when an axis separates them for the whole step.
    int TestOverlap(const NiOBBox& kOther) const;

    // 0 when an axis separates the boxes for the whole step; else 1 with the latest entry
    // time over the fifteen axes. The point is written only when an axis gave an entry
    // time; otherwise it is left as it was and the time is 0.
    int FindContact(const NiOBBox& kOther, float& fTime, NiVec3& kPoint) const;
    // FindContact, also giving the axis number (1-15, 0 for none) and the side (+1, -1).
    int FindContactAxis(const NiOBBox& kOther, float& fTime, NiVec3& kPoint, int& iAxis,
                        int& iSide) const;

    // Normal of the box at a point: a flat axis itself, else the normalised gradient of
    // the box's inscribed ellipsoid (zero when too short).
    void ComputeNormal(const NiVec3& kPoint, NiVec3& kNormal) const;

    // Slab test of the ray origin + t·direction, t ≥ 0, against the world box.
    bool TestRay(const NiVec3& kOrigin, const NiVec3& kDirection) const;

    // The step length and velocity a box moves with: its tree's, or none without a tree.
    float TimeStep() const;
    NiVec3 Velocity() const;

    NiVec3 m_kModelCenter;
    NiVec3 m_akModelAxis[3] = {NiVec3(1.0f, 0.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f),
                               NiVec3(0.0f, 0.0f, 1.0f)};
    float m_afModelExtent[3] = {0.0f, 0.0f, 0.0f};
    NiVec3 m_kCenter;
    NiVec3 m_akAxis[3] = {NiVec3(1.0f, 0.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f),
                          NiVec3(0.0f, 0.0f, 1.0f)};
    float m_afExtent[3] = {0.0f, 0.0f, 0.0f};
    NiOBBTree* m_pkTree = nullptr;  // not owned
};
