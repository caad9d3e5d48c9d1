// Part models: a few boxes and turned shapes per kind, shaded per facet; worn parts are
// darker and browner than new ones.
#include "game/sampledata/SamplePartModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/geometry/NiTriShape.h"
#include "game/career/CKartPart.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr int FACETS = 20;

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
    std::vector<std::uint16_t> kTriangles;

    void AddQuad(const NiVec3& a, const NiVec3& b, const NiVec3& c, const NiVec3& d, const float* pfColour)
    {
        NiVec3 u(b.x - a.x, b.y - a.y, b.z - a.z);
        NiVec3 v(d.x - a.x, d.y - a.y, d.z - a.z);
        NiVec3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        float fLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (fLength > 0.0f)
            n = NiVec3(n.x / fLength, n.y / fLength, n.z / fLength);
        float fShade = Shade(n);
        std::uint16_t i = static_cast<std::uint16_t>(kPoints.size());
        for (const NiVec3& p : {a, b, c, d}) {
            kPoints.push_back(p);
            kColours.emplace_back(pfColour[0] * fShade, pfColour[1] * fShade, pfColour[2] * fShade, 1.0f);
        }
        kUv.insert(kUv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        kTriangles.insert(kTriangles.end(), {i, std::uint16_t(i + 1), std::uint16_t(i + 2), i, std::uint16_t(i + 2),
                                             std::uint16_t(i + 3)});
    }

    // A surface turned about the x axis from (radius, x) points.
    void AddLathe(const std::vector<NiVec2>& kProfile, const float* pfColour, int iFacets = FACETS)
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

bool Has(const std::string& kName, const char* pcPart)
{
    return kName.find(pcPart) != std::string::npos;
}

std::string Lower(std::string kText)
{
    std::transform(kText.begin(), kText.end(), kText.begin(), [](unsigned char c) { return std::tolower(c); });
    return kText;
}

// The colour of a kind, darkened and browned when worn.
void Colour(float r, float g, float b, bool bWorn, float* pfOut)
{
    pfOut[0] = bWorn ? r * 0.6f + 0.12f : r;
    pfOut[1] = bWorn ? g * 0.55f + 0.06f : g;
    pfOut[2] = bWorn ? b * 0.45f : b;
}

} // namespace

std::vector<std::string> PartModelFiles()
{
    std::set<std::string> kFiles;
    for (int i = 0; i < PART_TYPE_COUNT; ++i)
        if (const CKartPart* pkPart = GetPartPrototype(i)) {
            kFiles.insert(pkPart->GetNewModel());
            kFiles.insert(pkPart->GetWornModel());
        }
    kFiles.insert(PLACEHOLDER_PART_MODEL);
    return std::vector<std::string>(kFiles.begin(), kFiles.end());
}

NiRef<NiNode> BuildPartModel(const std::string& kFile)
{
    const std::string kName = Lower(kFile);
    const bool bWorn = Has(kName, "usee") || Has(kName, "sale") || Has(kName, "vieux");
    Mesh kMesh;
    float afColour[3];
    if (Has(kName, "pneu")) {
        // A tyre: tread and walls round a rim; rain tyres bluish, soft ones reddish.
        Colour(Has(kName, "pluie") ? 0.15f : Has(kName, "luxe") ? 0.3f : 0.16f, 0.16f,
               Has(kName, "pluie") ? 0.3f : 0.16f, bWorn, afColour);
        kMesh.AddLathe({{0.2f, -0.12f}, {0.4f, -0.12f}, {0.45f, -0.08f}, {0.45f, 0.08f}, {0.4f, 0.12f},
                        {0.2f, 0.12f}},
                       afColour);
        float afRim[3];
        Colour(0.75f, 0.75f, 0.78f, bWorn, afRim);
        kMesh.AddLathe({{0.0f, -0.1f}, {0.2f, -0.1f}, {0.2f, 0.1f}, {0.0f, 0.1f}}, afRim);
    } else if (Has(kName, "moteur")) {
        // An engine block with its cylinder, bigger with the class.
        float fSize = Has(kName, "250") ? 1.2f : Has(kName, "125") ? 1.0f : 0.85f;
        Colour(0.55f, 0.55f, 0.6f, bWorn, afColour);
        kMesh.AddBox(NiVec3(-0.3f * fSize, 0.0f, -0.25f * fSize), NiVec3(0.3f * fSize, 0.35f * fSize, 0.25f * fSize),
                     afColour);
        float afHead[3];
        Colour(0.7f, 0.3f, 0.2f, bWorn, afHead);
        kMesh.AddBox(NiVec3(-0.15f * fSize, 0.35f * fSize, -0.15f * fSize),
                     NiVec3(0.15f * fSize, 0.65f * fSize, 0.15f * fSize), afHead);
    } else if (Has(kName, "brake")) {
        Colour(0.7f, 0.7f, 0.72f, bWorn, afColour);
        kMesh.AddLathe({{0.0f, -0.02f}, {0.4f, -0.02f}, {0.4f, 0.02f}, {0.0f, 0.02f}}, afColour);
        float afCaliper[3];
        Colour(0.8f, 0.15f, 0.1f, bWorn, afCaliper);
        kMesh.AddBox(NiVec3(-0.08f, 0.25f, -0.1f), NiVec3(0.08f, 0.45f, 0.1f), afCaliper);
    } else if (Has(kName, "chassis")) {
        // Two side rails and three cross tubes.
        Colour(0.85f, 0.6f, 0.1f, bWorn, afColour);
        for (float z : {-0.3f, 0.3f})
            kMesh.AddBox(NiVec3(-0.7f, 0.0f, z - 0.03f), NiVec3(0.7f, 0.06f, z + 0.03f), afColour);
        for (float x : {-0.6f, 0.0f, 0.6f})
            kMesh.AddBox(NiVec3(x - 0.03f, 0.0f, -0.33f), NiVec3(x + 0.03f, 0.06f, 0.33f), afColour);
    } else if (Has(kName, "couronne")) {
        // A gear: a disc with teeth round it.
        Colour(0.8f, 0.8f, 0.82f, false, afColour);
        kMesh.AddLathe({{0.0f, -0.02f}, {0.35f, -0.02f}, {0.35f, 0.02f}, {0.0f, 0.02f}}, afColour);
        for (int t = 0; t < 16; ++t) {
            float a = 2 * PI * t / 16;
            float y = 0.38f * std::cos(a);
            float z = 0.38f * std::sin(a);
            kMesh.AddBox(NiVec3(-0.02f, y - 0.03f, z - 0.03f), NiVec3(0.02f, y + 0.03f, z + 0.03f), afColour);
        }
    } else if (Has(kName, "barre")) {
        Colour(0.3f, 0.35f, 0.8f, false, afColour);
        kMesh.AddLathe({{0.0f, -0.6f}, {0.05f, -0.6f}, {0.05f, 0.6f}, {0.0f, 0.6f}}, afColour, 10);
    } else {
        // The placeholder: a plain grey crate.
        Colour(0.5f, 0.5f, 0.5f, false, afColour);
        kMesh.AddBox(NiVec3(-0.2f, 0.0f, -0.2f), NiVec3(0.2f, 0.4f, 0.2f), afColour);
    }
    NiRef<NiNode> spTop = new NiNode();
    spTop->AssignName("part");
    spTop->InsertChild(MakeUnlitShape("shape", kMesh.kPoints, kMesh.kUv, kMesh.kColours, kMesh.kTriangles, nullptr),
                       false);
    return spTop;
}

bool WriteSamplePartModels(const std::string& kFolder, std::string& kError)
{
    InitPartCatalogue();
    for (const std::string& kFile : PartModelFiles()) {
        // Written in lower case; the game's file lookup finds "X.NIF" as "x.nif".
        std::string kBase = Lower(kFile.substr(kFile.find_last_of("/\\") + 1));
        if (!WriteSceneIfChanged(BuildPartModel(kFile), kFolder + "/" + kBase, kError))
            return false;
    }
    return true;
}
