// Part models: a few boxes and turned shapes per kind, shaded per facet; worn parts are
// darker and browner than new ones.
#include "game/sampledata/SamplePartModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/geometry/NiTriShape.h"
#include "game/sampledata/SampleFacetMesh.h"
#include "game/career/CKartPart.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr int FACETS = 20;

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
    sampledata::FacetMesh kMesh;
    float afColour[3];
    if (Has(kName, "pneu")) {
        // A tyre: tread and walls round a rim; rain tyres bluish, soft ones reddish.
        Colour(Has(kName, "pluie") ? 0.15f : Has(kName, "luxe") ? 0.3f : 0.16f, 0.16f,
               Has(kName, "pluie") ? 0.3f : 0.16f, bWorn, afColour);
        kMesh.AddLatheAboutX({{0.2f, -0.12f}, {0.4f, -0.12f}, {0.45f, -0.08f}, {0.45f, 0.08f}, {0.4f, 0.12f},
                        {0.2f, 0.12f}},
                       afColour, FACETS);
        float afRim[3];
        Colour(0.75f, 0.75f, 0.78f, bWorn, afRim);
        kMesh.AddLatheAboutX({{0.0f, -0.1f}, {0.2f, -0.1f}, {0.2f, 0.1f}, {0.0f, 0.1f}}, afRim, FACETS);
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
        kMesh.AddLatheAboutX({{0.0f, -0.02f}, {0.4f, -0.02f}, {0.4f, 0.02f}, {0.0f, 0.02f}}, afColour, FACETS);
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
        kMesh.AddLatheAboutX({{0.0f, -0.02f}, {0.35f, -0.02f}, {0.35f, 0.02f}, {0.0f, 0.02f}}, afColour, FACETS);
        for (int t = 0; t < 16; ++t) {
            float a = 2 * PI * t / 16;
            float y = 0.38f * std::cos(a);
            float z = 0.38f * std::sin(a);
            kMesh.AddBox(NiVec3(-0.02f, y - 0.03f, z - 0.03f), NiVec3(0.02f, y + 0.03f, z + 0.03f), afColour);
        }
    } else if (Has(kName, "barre")) {
        Colour(0.3f, 0.35f, 0.8f, false, afColour);
        kMesh.AddLatheAboutX({{0.0f, -0.6f}, {0.05f, -0.6f}, {0.05f, 0.6f}, {0.0f, 0.6f}}, afColour, 10);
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
