// A small mesh of flat-shaded quads for the data builder's menu models (trophies, shop
// parts): boxes and turned shapes, each facet lit by one fixed light.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/geometry/NiTriShape.h"

namespace sampledata {

// Light from the upper left front: a facet facing it is drawn brightest.
inline float FacetShade(const NiVec3& kNormal)
{
    const NiVec3 kLight(-0.4f, 0.7f, 0.6f);
    float fLength = std::sqrt(kLight.x * kLight.x + kLight.y * kLight.y + kLight.z * kLight.z);
    float fDot = (kNormal.x * kLight.x + kNormal.y * kLight.y + kNormal.z * kLight.z) / fLength;
    return 0.45f + 0.55f * std::max(0.0f, fDot);
}

struct FacetMesh {
    static constexpr float PI = 3.14159265f;

    std::vector<NiVec3> kPoints;
    std::vector<NiVec2> kUv;
    std::vector<NiRgba> kColours;
    std::vector<std::uint16_t> kTriangles;

    // A quad wound counter-clockwise seen from outside, in one shade of the colour.
    void AddQuad(const NiVec3& a, const NiVec3& b, const NiVec3& c, const NiVec3& d, const float* pfColour)
    {
        NiVec3 u(b.x - a.x, b.y - a.y, b.z - a.z);
        NiVec3 v(d.x - a.x, d.y - a.y, d.z - a.z);
        NiVec3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        float fLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (fLength > 0.0f)
            n = NiVec3(n.x / fLength, n.y / fLength, n.z / fLength);
        float fShade = FacetShade(n);
        std::uint16_t i = static_cast<std::uint16_t>(kPoints.size());
        for (const NiVec3& p : {a, b, c, d}) {
            kPoints.push_back(p);
            kColours.emplace_back(pfColour[0] * fShade, pfColour[1] * fShade, pfColour[2] * fShade, 1.0f);
        }
        kUv.insert(kUv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        kTriangles.insert(kTriangles.end(), {i, std::uint16_t(i + 1), std::uint16_t(i + 2), i, std::uint16_t(i + 2),
                                             std::uint16_t(i + 3)});
    }

    // The surface turned about the y axis from a profile of (radius, height) points, bottom
    // to top; the outside faces out.
    void AddLatheAboutY(const std::vector<NiVec2>& kProfile, const float* pfColour, int iFacets)
    {
        for (std::size_t s = 0; s + 1 < kProfile.size(); ++s)
            for (int f = 0; f < iFacets; ++f) {
                float a0 = 2 * PI * f / iFacets;
                float a1 = 2 * PI * (f + 1) / iFacets;
                auto At = [](const NiVec2& p, float a) { return NiVec3(p.x * std::cos(a), p.y, p.x * std::sin(a)); };
                AddQuad(At(kProfile[s], a1), At(kProfile[s], a0), At(kProfile[s + 1], a0), At(kProfile[s + 1], a1),
                        pfColour);
            }
    }

    // The surface turned about the x axis from (radius, x) points.
    void AddLatheAboutX(const std::vector<NiVec2>& kProfile, const float* pfColour, int iFacets)
    {
        for (std::size_t s = 0; s + 1 < kProfile.size(); ++s)
            for (int f = 0; f < iFacets; ++f) {
                float a0 = 2 * PI * f / iFacets;
                float a1 = 2 * PI * (f + 1) / iFacets;
                auto At = [](const NiVec2& p, float a) { return NiVec3(p.y, p.x * std::cos(a), p.x * std::sin(a)); };
                AddQuad(At(kProfile[s], a0), At(kProfile[s], a1), At(kProfile[s + 1], a1), At(kProfile[s + 1], a0),
                        pfColour);
            }
    }

    void AddBox(const NiVec3& lo, const NiVec3& hi, const float* pfColour)
    {
        const NiVec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                             {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        const int f[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        for (const auto& q : f)
            AddQuad(c[q[0]], c[q[1]], c[q[2]], c[q[3]], pfColour);
    }
};

} // namespace sampledata
