// NiTriTriIntersector: separating-axis test and first contact of two triangles that
// translate during a time step. FindTriangleContact: the edge sweep used at the leaves of
// two OBB trees, with the plane-event and barycentric helpers it is made of.
#pragma once

#include <cstdint>

#include "engine/core/NiVec3.h"

class NiOBBTreeLeaf;

class NiTriTriIntersector {
public:
    // Axis identifiers recorded by Find.
    enum Axis : uint32_t {
        AXIS_NONE = 0,
        AXIS_N = 1,
        AXIS_M = 2,
        AXIS_E0F0 = 4,      // the nine edge pairs E_i × F_j, i major: 4, 8, ... 1024
        AXIS_NE0 = 2048,    // in-plane axes of parallel planes: N × E0, N × E1, N × E2
        AXIS_MF0 = 16384,   // M × F0, M × F1, M × F2
    };

    // Keeps pointers to the vertices and velocities: they must outlive the record.
    NiTriTriIntersector(const NiVec3* pkU0, const NiVec3* pkU1, const NiVec3* pkU2,
                        const NiVec3* pkVelocityA, const NiVec3* pkV0, const NiVec3* pkV1,
                        const NiVec3* pkV2, const NiVec3* pkVelocityB);

    // True when no axis separates the triangles for the whole step.
    bool Test(float fStep);
    // False when an axis separates them for the whole step; else true with the first
    // contact time and point and, when asked, both unit normals.
    bool Find(float fStep, float& fTime, NiVec3& kPoint, bool bWantNormals, NiVec3& kNormalA,
              NiVec3& kNormalB);

    // The axis that gave the contact time of the last Find (AXIS_NONE when none did).
    uint32_t GetContactAxis() const { return m_uiContactAxis; }

    // Sorts three values ascending, giving the original place of each sorted value.
    static void SortThree(const float afIn[3], float afOut[3], int aiOrder[3]);

private:
    // Runs every axis in order; the visitor answers false to stop (separated).
    template <class Visit> bool ForEachAxis(Visit&& kVisit);
    void Project(const NiVec3& kAxis, float afA[3], float afB[3], float& fSpeed) const;
    static bool IntervalsMeet(const float afA[3], const float afB[3], float fSpeed, float fStep);
    bool RecordFirstContact(const NiVec3& kAxis, uint32_t uiAxis);
    void ComputeContactPoint();

    // Vertex k of each triangle at time 0; B's placed relative to A at the contact time.
    const NiVec3& A(int k) const { return *m_apkU[k]; }
    const NiVec3& B(int k) const { return *m_apkV[k]; }
    NiVec3 BOffset(int k) const;  // vertex k of B minus V0
    NiVec3 BRelative(int k) const;
    NiVec3 AAtContact(int k) const;
    NiVec3 BAtContact(int k) const;
    bool InsideA(const NiVec3& kP) const;
    bool InsideB(const NiVec3& kP) const;

    NiVec3 EdgeEdgeContact(int iP0, int iP1, int iQ0, int iQ1) const;
    NiVec3 EdgeFaceContact(int iP0, int iP1) const;
    NiVec3 FaceEdgeContact(int iQ0, int iQ1) const;
    NiVec3 FaceFaceContact() const;

    const NiVec3* m_apkU[3];
    const NiVec3* m_pkVelocityA;
    const NiVec3* m_apkV[3];
    const NiVec3* m_pkVelocityB;
    NiVec3 m_kD;  // V0 − U0 (moved when parallel planes are brought together)
    NiVec3 m_kW;  // vB − vA (zero once they are)
    // D and W as set up: each Test or Find starts from them, so a record can run both.
    NiVec3 m_kStartD, m_kStartW;
    NiVec3 m_kN, m_kM;
    float m_fNN = 0.0f, m_fMM = 0.0f;
    NiVec3 m_kE0, m_kE1, m_kF0, m_kF1;
    uint32_t m_uiContactAxis = AXIS_NONE;
    float m_afA[3] = {0.0f, 0.0f, 0.0f}, m_afB[3] = {0.0f, 0.0f, 0.0f};
    int m_aiA[3] = {0, 1, 2}, m_aiB[3] = {0, 1, 2};
    float m_fStep = 0.0f;
    float m_fT = 0.0f;
    NiVec3 m_kPoint;
};

// The earliest contact of two OBB-tree leaves' world triangles during A's tree's step:
// each triangle's edges swept against the other held still. 1 with time and point, or 0.
int FindTriangleContact(const NiOBBTreeLeaf& kA, const NiOBBTreeLeaf& kB, float& fTime,
                        NiVec3& kPoint);

// The helpers of FindTriangleContact.
// Events where the segment P0P1, moving by u over [0, step], meets the plane n·x = k: two
// (time, point) pairs ordered by time, or false when it never does.
bool SweepSegmentAgainstPlane(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kU, float fStep,
                              const NiVec3& kN, float fK, float& fT0, NiVec3& kQ0, float& fT1,
                              NiVec3& kQ1);
// Weights of the point with respect to Y0, Y1, Y2; false for a triangle of no area.
bool ComputeBarycentric(const NiVec3& kY0, const NiVec3& kY1, const NiVec3& kY2,
                        const NiVec3& kP, float afWeight[3]);
// One moving edge against the still triangle Y: 1 when it hits during the step; an
// earlier hit replaces fBestTime and kBestPoint.
int SweepEdgeAgainstTriangle(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kU, float fStep,
                             const NiVec3 akY[3], const NiVec3& kN, float fK, float& fBestTime,
                             NiVec3& kBestPoint);
// The three edges of the moving triangle X against Y.
int SweepEdgesAgainstTriangle(const NiVec3 akX[3], const NiVec3& kU, float fStep,
                              const NiVec3 akY[3], float& fBestTime, NiVec3& kBestPoint);
