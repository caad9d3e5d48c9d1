// Trophy models: a turned profile (cup, stem, foot) over a square base, shaded per facet.
#include "game/sampledata/SampleTrophyBuilder.h"

#include <cmath>
#include <vector>

#include "engine/geometry/NiTriShape.h"
#include "game/sampledata/SampleFacetMesh.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

constexpr int FACETS = 24;
constexpr const char* FILE_NAMES[3] = {"gold.nif", "silver.nif", "bronze.nif"};
constexpr float METALS[3][3] = {{0.95f, 0.75f, 0.2f}, {0.8f, 0.82f, 0.86f}, {0.72f, 0.45f, 0.2f}};

} // namespace

const char* TrophyFileName(int iPlace)
{
    return FILE_NAMES[iPlace < 0 || iPlace > 2 ? 0 : iPlace];
}

NiRef<NiNode> BuildTrophyModel(int iPlace)
{
    const float* pfMetal = METALS[iPlace < 0 || iPlace > 2 ? 0 : iPlace];
    const float afBase[3] = {0.12f, 0.1f, 0.09f};
    sampledata::FacetMesh kCup;
    // Foot, stem, knot, bowl (outside), rim and the inside of the bowl.
    kCup.AddLatheAboutY({{0.0f, 0.12f}, {0.16f, 0.12f}, {0.16f, 0.15f}, {0.05f, 0.2f}, {0.04f, 0.45f}, {0.07f, 0.5f},
                   {0.04f, 0.55f}, {0.12f, 0.62f}, {0.22f, 0.75f}, {0.27f, 0.92f}, {0.28f, 1.05f}, {0.25f, 1.05f},
                   {0.24f, 0.92f}, {0.0f, 0.7f}},
                  pfMetal, FACETS);
    sampledata::FacetMesh kBase;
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
