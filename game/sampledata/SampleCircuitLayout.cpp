#include "game/sampledata/SampleCircuitLayout.h"

#include <algorithm>
#include <cmath>

#include "game/career/CTrackInfo.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float SECTOR_LENGTH = 15.0f;  // metres of track per sector
// Length of each of the two straights of the 250cc layouts, short and long (m).
constexpr float SHORT_STRAIGHT = 340.0f;
constexpr float LONG_STRAIGHT = 360.0f;
// The stadium's long layout, raced in 100cc and 125cc, gets two shorter ones: its wiggles
// leave no stretch where a 125cc kart reaches its speed.
constexpr float STADIUM_LONG_STRAIGHT = 120.0f;
constexpr int STADIUM_SITE = 9;

NiVec3 CatmullRom(const NiVec3& p0, const NiVec3& p1, const NiVec3& p2, const NiVec3& p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) * 0.5f;
}

float Height(const CircuitParams& p, float s, float L)
{
    const float f = 2.0f * PI * s / L;
    const float a = 0.7f + 0.37f * p.m_iSite, b = 1.3f + 0.61f * p.m_iSite;
    return p.m_fElevation * (0.6f * std::sin(f + a) + 0.4f * std::sin(2.0f * f + b));
}

}  // namespace

CircuitLayout MakeCircuitLayout(const CircuitParams& p)
{
    CircuitLayout kLayout;
    // A dense polyline along the closed spline through the control points.
    std::vector<NiVec3> kControl;
    for (const auto& [x, z] : p.m_kControl)
        kControl.emplace_back(x, 0.0f, z);
    const size_t m = kControl.size();
    std::vector<NiVec3> kDense;
    std::vector<float> kLength{0.0f};
    for (size_t i = 0; i < m; ++i) {
        for (int j = 0; j < 32; ++j) {
            kDense.push_back(CatmullRom(kControl[(i + m - 1) % m], kControl[i], kControl[(i + 1) % m],
                                        kControl[(i + 2) % m], j / 32.0f));
        }
    }
    kDense.push_back(kDense.front());
    for (size_t i = 1; i < kDense.size(); ++i)
        kLength.push_back(kLength.back() + (kDense[i] - kDense[i - 1]).Length());
    const float L = kLength.back();
    const int N = std::max(16, static_cast<int>(std::lround(L / CIRCUIT_SECTION_STEP)));
    const float ds = L / static_cast<float>(N);
    kLayout.m_fLength = L;

    // Even spacing along the line.
    std::vector<NiVec3> kPoints(N);
    size_t uiAt = 0;
    for (int i = 0; i < N; ++i) {
        const float s = i * ds;
        while (uiAt + 1 < kLength.size() && kLength[uiAt + 1] < s)
            ++uiAt;
        const float fSpan = std::max(kLength[uiAt + 1] - kLength[uiAt], 1e-6f);
        const float t = (s - kLength[uiAt]) / fSpan;
        kPoints[i] = kDense[uiAt] + (kDense[uiAt + 1] - kDense[uiAt]) * t;
    }

    // Direction, lateral and curvature (smoothed over a few cross-sections).
    std::vector<CrossSection>& kSections = kLayout.m_kSections;
    kSections.resize(N);
    std::vector<float> kRaw(N);
    for (int i = 0; i < N; ++i) {
        const NiVec3& a = kPoints[(i + N - 1) % N];
        const NiVec3& b = kPoints[i];
        const NiVec3& c = kPoints[(i + 1) % N];
        NiVec3 d = c - a;
        d.y = 0.0f;
        d.NormalizeInPlace();
        NiVec3 u = b - a, v = c - b;
        u.NormalizeInPlace();
        v.NormalizeInPlace();
        kRaw[i] = std::atan2(u.z * v.x - u.x * v.z, u.Dot(v)) / ds;
        CrossSection& k = kSections[i];
        k.d = d;
        k.n = NiVec3(d.z, 0.0f, -d.x);
        k.s = i * ds;
    }
    const float fSlopeMax = std::tan(p.m_fBanking);
    for (int i = 0; i < N; ++i) {
        float fSum = 0.0f;
        for (int j = -3; j <= 3; ++j)
            fSum += kRaw[(i + j + N) % N];
        CrossSection& k = kSections[i];
        k.k = fSum / 7.0f;
        k.slope = std::clamp(k.k * 30.0f, -1.0f, 1.0f) * fSlopeMax;
        k.c = kPoints[i];
        k.c.y = Height(p, k.s, L);
    }

    // Sectors of about SECTOR_LENGTH metres, in whole cross-sections.
    const int iPer = std::max(2, static_cast<int>(std::lround(SECTOR_LENGTH / ds)));
    kLayout.m_iSectors = std::max(4, N / iPer);
    for (int i = 0; i < N; ++i)
        kSections[i].sector = std::min(kLayout.m_iSectors - 1, i * kLayout.m_iSectors / N);

    kLayout.m_fMinY = 1e9f;
    kLayout.m_kMin = NiVec3(1e9f, 1e9f, 1e9f);
    kLayout.m_kMax = NiVec3(-1e9f, -1e9f, -1e9f);
    const float fReach = p.m_fWidth * 0.5f + p.m_fVerge;
    for (const CrossSection& k : kSections) {
        kLayout.m_fMinY = std::min(kLayout.m_fMinY, k.c.y - fReach * std::fabs(k.slope));
        for (float u : {-fReach, fReach}) {
            const NiVec3 q = k.c + k.n * u;
            kLayout.m_kMin = NiVec3(std::min(kLayout.m_kMin.x, q.x), 0, std::min(kLayout.m_kMin.z, q.z));
            kLayout.m_kMax = NiVec3(std::max(kLayout.m_kMax.x, q.x), 0, std::max(kLayout.m_kMax.z, q.z));
        }
        kLayout.m_kCentre += k.c;
    }
    kLayout.m_kCentre = kLayout.m_kCentre * (1.0f / N);
    kLayout.m_kCentre.y = kLayout.m_fMinY;
    return kLayout;
}

// The point at lateral offset u (along n) and height above the road surface.
NiVec3 CircuitPoint(const CrossSection& k, float u, float fUp)
{
    NiVec3 q = k.c + k.n * u;
    q.y = k.c.y - u * k.slope + fUp;
    return q;
}

int CircuitWrap(int i, int n)
{
    return ((i % n) + n) % n;
}

// The cross-section nearest to arc length s (wrapping).
const CrossSection& CircuitSectionAt(const CircuitLayout& kLayout, float s)
{
    const int N = static_cast<int>(kLayout.m_kSections.size());
    const float ds = kLayout.m_fLength / N;
    return kLayout.m_kSections[CircuitWrap(static_cast<int>(std::lround(s / ds)), N)];
}

// Racing line: the centre line pulled towards the inside of the corners.
std::vector<NiVec3> CircuitRacingLine(const CircuitParams& p, const CircuitLayout& kLayout, int iNodes)
{
    const int N = static_cast<int>(kLayout.m_kSections.size());
    std::vector<float> kOffset(N);
    for (int i = 0; i < N; ++i) {
        float fSum = 0.0f;
        for (int j = -8; j <= 8; ++j)
            fSum += kLayout.m_kSections[CircuitWrap(i + j, N)].k;
        kOffset[i] = std::clamp(fSum / 17.0f * 250.0f, -0.3f, 0.3f) * p.m_fWidth;
    }
    // Between two corners that turn opposite ways the pull swings from one side of the road
    // to the other within a few metres; averaged over the metres round each point the line
    // crosses the road at a slant a kart follows at speed.
    {
        constexpr int R = 12;
        const std::vector<float> kRaw = kOffset;
        for (int i = 0; i < N; ++i) {
            float fSum = 0.0f;
            for (int j = -R; j <= R; ++j)
                fSum += kRaw[size_t(CircuitWrap(i + j, N))];
            kOffset[i] = fSum / static_cast<float>(2 * R + 1);
        }
    }
    std::vector<NiVec3> kNodes;
    const float fStep = kLayout.m_fLength / static_cast<float>(iNodes);
    const float ds = kLayout.m_fLength / N;
    for (int j = 0; j < iNodes; ++j) {
        // Between the two cross-sections round the node's arc length.
        const float f = j * fStep / ds;
        const int i0 = CircuitWrap(static_cast<int>(std::floor(f)), N), i1 = CircuitWrap(i0 + 1, N);
        float t = f - std::floor(f);
        // Sector boundaries run half-way between cross-sections: a node is kept off them,
        // where it would be in no sector.
        if (kLayout.m_kSections[i0].sector != kLayout.m_kSections[i1].sector && std::fabs(t - 0.5f) < 0.05f)
            t = 0.6f;
        const NiVec3 a = CircuitPoint(kLayout.m_kSections[i0], kOffset[i0]);
        const NiVec3 b = CircuitPoint(kLayout.m_kSections[i1], kOffset[i1]);
        kNodes.push_back(a + (b - a) * t);
    }
    return kNodes;
}

// The grid slot n (1..8): staggered pairs behind the finish line.
void CircuitGridSlot(const CircuitParams& p, const CircuitLayout& kLayout, int n, NiVec3& kAt, NiVec3& kDirection)
{
    const float s = kLayout.m_fLength - (10.0f + 4.5f * (n - 1));
    const CrossSection& k = CircuitSectionAt(kLayout, s);
    const float u = ((n % 2) ? -0.22f : 0.22f) * p.m_fWidth;
    kAt = CircuitPoint(k, u);
    kDirection = k.d;
}

CircuitParams MakeSiteCircuit(int iSite, bool bLong)
{
    struct Site {
        float fRadius;
        float a2, a3, a4, a5;
        float fWidth, fBank, fElevation;
        NiRgb kRoad, kGround, kKerbA, kKerbB, kWall, kSkyTop, kSkyHorizon, kFog;
        bool bLake;
    };
    static const Site SITES[10] = {
        // 0 classic: green hills, red and white kerbs
        {95, 0.10f, 0.12f, 0.00f, 0.04f, 10, 0.06f, 2.5f, {0.38f, 0.38f, 0.40f}, {0.45f, 0.35f, 0.22f},
         {0.85f, 0.1f, 0.1f}, {0.95f, 0.95f, 0.95f}, {0.2f, 0.3f, 0.85f}, {0.2f, 0.45f, 0.9f},
         {0.75f, 0.85f, 0.95f}, {0.7f, 0.75f, 0.8f}, true},
        // 1 autumn: leaves, orange trees, the waterfall
        {100, 0.16f, 0.06f, 0.05f, 0.00f, 9, 0.05f, 3.5f, {0.33f, 0.32f, 0.32f}, {0.6f, 0.4f, 0.15f},
         {0.9f, 0.5f, 0.05f}, {0.95f, 0.9f, 0.8f}, {0.5f, 0.25f, 0.1f}, {0.35f, 0.45f, 0.7f},
         {0.85f, 0.75f, 0.6f}, {0.6f, 0.55f, 0.5f}, true},
        // 2 desert: sand and a pale sky
        {115, 0.05f, 0.14f, 0.05f, 0.02f, 12, 0.04f, 1.0f, {0.5f, 0.45f, 0.38f}, {0.9f, 0.75f, 0.45f},
         {0.9f, 0.85f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.8f, 0.55f, 0.3f}, {0.35f, 0.6f, 0.95f},
         {0.95f, 0.9f, 0.75f}, {0.9f, 0.85f, 0.7f}, false},
        // 3 old city: grey stones, no off-track ground
        {85, 0.18f, 0.00f, 0.08f, 0.00f, 9, 0.02f, 1.5f, {0.3f, 0.3f, 0.32f}, {0.55f, 0.52f, 0.48f},
         {0.2f, 0.2f, 0.8f}, {0.95f, 0.95f, 0.95f}, {0.6f, 0.55f, 0.5f}, {0.3f, 0.45f, 0.75f},
         {0.8f, 0.8f, 0.85f}, {0.65f, 0.65f, 0.7f}, false},
        // 4 seacoast: grass by the sea
        {120, 0.08f, 0.05f, 0.06f, 0.03f, 12, 0.08f, 4.0f, {0.36f, 0.37f, 0.4f}, {0.35f, 0.6f, 0.25f},
         {0.1f, 0.5f, 0.9f}, {0.95f, 0.95f, 0.95f}, {0.9f, 0.9f, 0.9f}, {0.1f, 0.45f, 0.95f},
         {0.7f, 0.9f, 1.0f}, {0.75f, 0.8f, 0.9f}, true},
        // 5 tokyo: dark asphalt, neon kerbs, a night-blue sky
        {90, 0.12f, 0.10f, 0.00f, 0.05f, 10, 0.03f, 1.0f, {0.22f, 0.22f, 0.25f}, {0.3f, 0.3f, 0.35f},
         {0.9f, 0.1f, 0.6f}, {0.1f, 0.9f, 0.9f}, {0.3f, 0.3f, 0.4f}, {0.1f, 0.15f, 0.4f},
         {0.5f, 0.45f, 0.65f}, {0.3f, 0.3f, 0.45f}, false},
        // 6 egypt: golden sand
        {105, 0.00f, 0.15f, 0.00f, 0.06f, 11, 0.04f, 1.5f, {0.55f, 0.48f, 0.35f}, {0.95f, 0.8f, 0.5f},
         {0.2f, 0.3f, 0.7f}, {0.95f, 0.85f, 0.4f}, {0.85f, 0.7f, 0.4f}, {0.3f, 0.55f, 0.95f},
         {1.0f, 0.9f, 0.7f}, {0.95f, 0.85f, 0.65f}, false},
        // 7 road course: long and fast
        {135, 0.12f, 0.05f, 0.03f, 0.02f, 13, 0.07f, 3.0f, {0.34f, 0.34f, 0.36f}, {0.8f, 0.65f, 0.4f},
         {0.85f, 0.1f, 0.1f}, {0.95f, 0.95f, 0.95f}, {0.95f, 0.6f, 0.1f}, {0.25f, 0.5f, 0.9f},
         {0.8f, 0.85f, 0.9f}, {0.75f, 0.75f, 0.75f}, true},
        // 8 switzerland: snow and mountains
        {95, 0.07f, 0.08f, 0.07f, 0.00f, 10, 0.06f, 5.0f, {0.4f, 0.4f, 0.43f}, {0.92f, 0.94f, 0.98f},
         {0.85f, 0.1f, 0.1f}, {0.95f, 0.95f, 0.95f}, {0.6f, 0.1f, 0.1f}, {0.3f, 0.5f, 0.85f},
         {0.85f, 0.9f, 0.95f}, {0.85f, 0.88f, 0.92f}, true},
        // 9 stadium: tight and flat
        {70, 0.25f, 0.00f, 0.04f, 0.00f, 9, 0.10f, 0.5f, {0.3f, 0.3f, 0.3f}, {0.4f, 0.3f, 0.25f},
         {0.95f, 0.8f, 0.1f}, {0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.2f, 0.35f, 0.7f},
         {0.7f, 0.75f, 0.85f}, {0.6f, 0.6f, 0.65f}, false},
    };
    const Site& kSite = SITES[std::clamp(iSite, 0, 9)];
    CircuitParams p;
    p.m_iSite = std::clamp(iSite, 0, 9);
    p.m_bLong = bLong;
    const CTrackInfo* pkInfo = GetTrackInfo(p.m_iSite);
    p.m_kStem = pkInfo ? (bLong ? pkInfo->LongStem : pkInfo->ShortStem) : "";
    p.m_iGroundKind = pkInfo ? pkInfo->GroundKind : 11;
    p.m_fWidth = static_cast<float>(kSite.fWidth);
    p.m_fBanking = kSite.fBank;
    p.m_fElevation = kSite.fElevation * (bLong ? 1.3f : 1.0f);
    p.m_kRoad = kSite.kRoad;
    p.m_kGround = kSite.kGround;
    p.m_kKerbA = kSite.kKerbA;
    p.m_kKerbB = kSite.kKerbB;
    p.m_kWall = kSite.kWall;
    p.m_kSkyTop = kSite.kSkyTop;
    p.m_kSkyHorizon = kSite.kSkyHorizon;
    p.m_kFog = kSite.kFog;
    p.m_fFogDepth = 1.0f + 0.05f * p.m_iSite;
    p.m_bLake = kSite.bLake;
    p.m_bWaterfall = p.m_iSite == 1;

    // The centre line: a closed curve r(θ) round the origin made of a few harmonics; the
    // long layout is larger and gains a wiggle of its own.
    const float R = kSite.fRadius * (bLong ? 1.4f : 1.0f);
    const int iControls = bLong ? 24 : 16;
    const float fPhase = 0.9f * p.m_iSite;
    // The 250cc layouts are split across the middle by two straights: their rounds have no
    // stretch long enough for those karts to reach their speed between bends.
    float fStraight = pkInfo && pkInfo->InCategory[2] ? (bLong ? LONG_STRAIGHT : SHORT_STRAIGHT) : 0.0f;
    if (p.m_iSite == STADIUM_SITE && bLong)
        fStraight = STADIUM_LONG_STRAIGHT;
    // The wiggles are softened until no corner is tighter than the walls and the sector
    // boundaries allow (their inner ends would fold over).
    const float fTightest = 1.0f / (p.m_fWidth * 0.5f + p.m_fVerge + 8.0f);
    for (float fSoften = 1.0f; fSoften > 0.1f; fSoften *= 0.85f) {
        p.m_kControl.clear();
        for (int j = 0; j < iControls; ++j) {
            const float t = 2.0f * PI * j / iControls;
            float r = kSite.a2 * std::cos(2 * t + fPhase) + kSite.a3 * std::cos(3 * t + 2 * fPhase) +
                      kSite.a4 * std::cos(4 * t + 0.5f * fPhase) + kSite.a5 * std::cos(5 * t + 1.5f * fPhase);
            if (bLong)
                r += 0.06f * std::cos(6 * t + fPhase);
            r = 1.0f + fSoften * r;
            const float x = R * r * std::cos(t), z = R * r * std::sin(t);
            if (fStraight <= 0.0f) {
                p.m_kControl.emplace_back(x, z);
            } else if (j % (iControls / 2) == iControls / 4) {
                // The top and the bottom of the round: a straight along x, its points
                // evenly spaced so that the spline runs straight between them.
                const int iSpans = std::max(2, static_cast<int>(std::lround(fStraight / (2.0f * PI * R / iControls))));
                for (int k = 0; k <= iSpans; ++k)
                    p.m_kControl.emplace_back(x + std::sin(t) * fStraight * (0.5f - static_cast<float>(k) / iSpans), z);
            } else {
                // The two halves of the round move apart by the straights' length.
                p.m_kControl.emplace_back(x + (std::cos(t) > 0.0f ? 0.5f : -0.5f) * fStraight, z);
            }
        }
        const CircuitLayout kLayout = MakeCircuitLayout(p);
        float fMax = 0.0f;
        for (const CrossSection& k : kLayout.m_kSections)
            fMax = std::max(fMax, std::fabs(k.k));
        if (fMax <= fTightest)
            break;
    }

    // The covered stretches, where the rain stops, by racing-line node.
    switch (p.m_iSite) {
    case 1: if (bLong) p.m_kCovered = {{44, 47}}; break;
    case 2: p.m_kCovered = bLong ? std::vector<std::pair<int, int>>{{62, 63}, {69, 69}}
                                 : std::vector<std::pair<int, int>>{{37, 37}}; break;
    case 4: if (bLong) p.m_kCovered = {{47, 54}}; break;
    case 5: p.m_kCovered = bLong ? std::vector<std::pair<int, int>>{{136, 146}}
                                 : std::vector<std::pair<int, int>>{{96, 105}}; break;
    case 8: if (!bLong) p.m_kCovered = {{41, 52}}; break;
    default: break;
    }
    return p;
}
