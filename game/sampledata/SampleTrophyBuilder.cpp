// Trophy models: a turned profile (cup, stem, foot) over a square base, shaded per facet.
#include "game/sampledata/SampleTrophyBuilder.h"

#include <cmath>
#include <vector>

#include "engine/geometry/NiTriShape.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr int FACETS = 24;
constexpr const char* FILE_NAMES[3] = {"gold.nif", "silver.nif", "bronze.nif"};
constexpr float METALS[3][3] = {{0.95f, 0.75f, 0.2f}, {0.8f, 0.82f, 0.86f}, {0.72f, 0.45f, 0.2f}};

// Light from the upper left front: a facet facing it is drawn brightest.
float Shade(const NiVec3& kNormal)
{
    const NiVec3 kLight(-0.4f, 0.7f, 0.6f);
    float fLength = std::sqrt(kLight.x * kLight.x + kLight.y * kLight.y + kLight.z * kLight.z);
    float fDot = (kNormal.x * kLight.x + kNormal.y * kLight.y + kNormal.z * kLight.z) / fLength;
    return 0.45f + 0.55f * std::max(0.0f, fDot);
}

struct Mesh {
    std::vector<NiVec3> kPoints;
    std::vector<NiVec2> kUv;
    std::vector<NiRgba> kColours;
    std::vector<uint16_t> kTriangles;

    // A quad wound counter-clockwise seen from outside, in one shade of the colour.
    void AddQuad(const NiVec3& a, const NiVec3& b, const NiVec3& c, const NiVec3& d, const float* pfColour)
    {
        NiVec3 u(b.x - a.x, b.y - a.y, b.z - a.z);
        NiVec3 v(d.x - a.x, d.y - a.y, d.z - a.z);
        NiVec3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        float fLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (fLength > 0.0f)
            n = NiVec3(n.x / fLength, n.y / fLength, n.z / fLength);
        float fShade = Shade(n);
        uint16_t i = static_cast<uint16_t>(kPoints.size());
        for (const NiVec3& p : {a, b, c, d}) {
            kPoints.push_back(p);
            kColours.emplace_back(pfColour[0] * fShade, pfColour[1] * fShade, pfColour[2] * fShade, 1.0f);
        }
        kUv.insert(kUv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        kTriangles.insert(kTriangles.end(),
                          {i, uint16_t(i + 1), uint16_t(i + 2), i, uint16_t(i + 2), uint16_t(i + 3)});
    }

    // The surface turned from a profile of (radius, height) points, bottom to top; the
    // outside faces out.
    void AddLathe(const std::vector<NiVec2>& kProfile, const float* pfColour)
    {
        for (std::size_t s = 0; s + 1 < kProfile.size(); ++s)
            for (int f = 0; f < FACETS; ++f) {
                float a0 = 2 * PI * f / FACETS;
                float a1 = 2 * PI * (f + 1) / FACETS;
                auto At = [&](const NiVec2& p, float a) { return NiVec3(p.x * std::cos(a), p.y, p.x * std::sin(a)); };
                AddQuad(At(kProfile[s], a1), At(kProfile[s], a0), At(kProfile[s + 1], a0), At(kProfile[s + 1], a1),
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

} // namespace

const char* TrophyFileName(int iPlace)
{
    return FILE_NAMES[iPlace < 0 || iPlace > 2 ? 0 : iPlace];
}

NiRef<NiNode> BuildTrophyModel(int iPlace)
{
    const float* pfMetal = METALS[iPlace < 0 || iPlace > 2 ? 0 : iPlace];
    const float afBase[3] = {0.12f, 0.1f, 0.09f};
    Mesh kCup;
    // Foot, stem, knot, bowl (outside), rim and the inside of the bowl.
    kCup.AddLathe({{0.0f, 0.12f}, {0.16f, 0.12f}, {0.16f, 0.15f}, {0.05f, 0.2f}, {0.04f, 0.45f}, {0.07f, 0.5f},
                   {0.04f, 0.55f}, {0.12f, 0.62f}, {0.22f, 0.75f}, {0.27f, 0.92f}, {0.28f, 1.05f}, {0.25f, 1.05f},
                   {0.24f, 0.92f}, {0.0f, 0.7f}},
                  pfMetal);
    Mesh kBase;
    kBase.AddBox(NiVec3(-0.22f, 0.0f, -0.22f), NiVec3(0.22f, 0.12f, 0.22f), afBase);
    NiRef<NiNode> spTop = new NiNode();
    spTop->AssignName("trophy");
    spTop->InsertChild(MakeUnlitShape("cup", kCup.kPoints, kCup.kUv, kCup.kColours, kCup.kTriangles, nullptr), false);
    spTop->InsertChild(MakeUnlitShape("base", kBase.kPoints, kBase.kUv, kBase.kColours, kBase.kTriangles, nullptr), false);
    return spTop;
}

bool WriteSampleTrophies(const std::string& kFolder, std::string& kError)
{
    for (int iPlace = 0; iPlace < 3; ++iPlace) {
        NiRef<NiNode> spTrophy = BuildTrophyModel(iPlace);
        if (!WriteSceneIfChanged(spTrophy, kFolder + "/" + TrophyFileName(iPlace), kError))
            return false;
    }
    return true;
}
