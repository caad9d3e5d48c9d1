// The centre line of a generated circuit: the parameters of a layout (the sites' own
// shapes, sizes and colours), the closed spline through its control points sampled into
// cross-sections with banking and elevation, the sectors along it, the racing line and
// the grid slots.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/NiRgb.h"
#include "engine/core/NiVec3.h"

struct CircuitParams {
    std::string m_kStem;
    int m_iSite = 0;
    bool m_bLong = false;
    // Control points of the centre line in the ground plane (x, z), in racing order; the
    // line is a closed spline through them.
    std::vector<std::pair<float, float>> m_kControl;
    float m_fWidth = 10.0f;          // road width (m)
    float m_fVerge = 6.0f;           // off-track strip beyond each road edge (m)
    float m_fBanking = 0.08f;        // largest bank angle (radians) in the tightest corners
    float m_fElevation = 2.0f;       // amplitude of the hills (m)
    float m_fKerbCurvature = 0.018f; // curvature (1/m) from which kerbs line the road
    int m_iGroundKind = 6;           // off-track ground (6-11)
    NiRgb m_kRoad{0.35f, 0.35f, 0.37f};
    NiRgb m_kGround{0.3f, 0.55f, 0.2f};
    NiRgb m_kKerbA{0.85f, 0.1f, 0.1f};
    NiRgb m_kKerbB{0.95f, 0.95f, 0.95f};
    NiRgb m_kWall{0.2f, 0.2f, 0.8f};
    NiRgb m_kSkyTop{0.2f, 0.4f, 0.85f};
    NiRgb m_kSkyHorizon{0.75f, 0.85f, 0.95f};
    NiRgb m_kFog{0.7f, 0.75f, 0.8f};
    float m_fFogDepth = 1.0f;
    bool m_bLake = false;
    bool m_bWaterfall = false;
    // Racing-line node ranges (inclusive) under a roof, where the rain stops.
    std::vector<std::pair<int, int>> m_kCovered;
};

// The parameters of a site's layout: stem from the track table, shape, length and
// colours of its own.
CircuitParams MakeSiteCircuit(int iSite, bool bLong);

// Metres between two cross-sections (about: a whole number of them makes the lap).
constexpr float CIRCUIT_SECTION_STEP = 2.5f;

// One cross-section of the road, every CIRCUIT_SECTION_STEP metres along the centre line.
struct CrossSection {
    NiVec3 c;       // centre of the road
    NiVec3 d;       // unit direction of travel (horizontal)
    NiVec3 n;       // unit lateral direction (horizontal); +n is side "B"
    float k = 0.0f; // signed curvature: positive turns towards +n
    float slope = 0.0f;  // height change per metre across (+n side lower when positive)
    float s = 0.0f;
    int sector = 0;
};

struct CircuitLayout {
    std::vector<CrossSection> m_kSections;
    float m_fLength = 0.0f;
    int m_iSectors = 0;
    float m_fMinY = 0.0f;  // lowest point of the road and the strips beside it
    NiVec3 m_kCentre;
    NiVec3 m_kMin, m_kMax;  // ground-plane bounds (x, z) of the strips' outer edges
};

// The cross-sections, sectors and bounds of the layout.
CircuitLayout MakeCircuitLayout(const CircuitParams& kParams);
// The point at lateral offset u (along n, banked) and the height above the road.
NiVec3 CircuitPoint(const CrossSection& k, float u, float fUp = 0.0f);
// i modulo n, in 0..n-1 also for negative i.
int CircuitWrap(int i, int n);
// The cross-section nearest to arc length s (wrapping).
const CrossSection& CircuitSectionAt(const CircuitLayout& kLayout, float s);
// The racing line: iNodes points at even arc lengths, pulled towards the inside of the
// corners, kept off the sector boundaries.
std::vector<NiVec3> CircuitRacingLine(const CircuitParams& kParams, const CircuitLayout& kLayout, int iNodes);
// Grid slot n (1..8): staggered pairs behind the finish line, and the direction of travel.
void CircuitGridSlot(const CircuitParams& kParams, const CircuitLayout& kLayout, int n, NiVec3& kAt,
                     NiVec3& kDirection);
// The parameters of a site's layout: stem from the track table, shape, length and
// colours of its own.
CircuitParams MakeSiteCircuit(int iSite, bool bLong);
