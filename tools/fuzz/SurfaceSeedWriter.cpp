// Seeds of the scene-file fuzz target for Bezier surfaces.
#include "tools/fuzz/SurfaceSeedWriter.h"

#include <cstdio>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/surface/NiBezierBasis.h"
#include "engine/surface/NiBezierCylinder.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiBezierSkinController.h"
#include "engine/core/NiBone.h"
#include "engine/surface/NiBezierTriangle.h"

namespace {

bool WriteScene(const std::string& kPath, NiObject* pkRoot) {
    NiRef<NiObject> spRoot = pkRoot;
    NiStream kStream;
    kStream.AddTopLevelObject(pkRoot);
    std::vector<uint8_t> kBytes;
    if (!kStream.SaveToMemory(kBytes)) return false;
    FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    if (!pkFile) return false;
    const bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    return std::fclose(pkFile) == 0 && bOk;
}

template <class TPatch>
TPatch* Standalone(uint32_t uiCount, bool bExtras) {
    std::vector<NiVec3> kPoints(uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) kPoints[i] = NiVec3(float(i % 4), float(i / 4), float(i % 3));
    std::vector<NiVec2> kTexture(uiCount, NiVec2(0.5f, 0.5f));
    std::vector<NiRgba> kColors(uiCount, NiRgba(1, 1, 1, 1));
    auto* pkPatch = new TPatch;
    pkPatch->SetWantsNormals(bExtras);
    pkPatch->SetOwnControlPoints(static_cast<uint16_t>(uiCount), kPoints.data(),
                                 bExtras ? kTexture.data() : nullptr, bExtras ? kColors.data() : nullptr);
    pkPatch->SetTessellationLevel(1);
    return pkPatch;
}

NiNode* MeshScene() {
    auto* pkMesh = new NiBezierMesh;
    pkMesh->SetMaxLevel(3);
    std::vector<NiVec3> kPoints(16 + 3);
    for (uint32_t i = 0; i < 16; ++i) kPoints[i] = NiVec3(float(i % 4), float(i / 4), 0);
    pkMesh->SetControlData(kPoints, std::vector<NiVec2>(19), {}, {0, 1, 2, 3});
    std::vector<uint16_t> kIndex(16);
    for (uint16_t i = 0; i < 16; ++i) kIndex[i] = i;
    auto* pkRect = new NiBezierRectangle3;
    pkRect->SetControlIndices(16, kIndex.data());
    pkRect->m_asNeighbourEdge[0] = 2;
    pkMesh->InsertChild(pkRect);
    auto* pkTri = new NiBezierTriangle3;
    pkTri->SetControlIndices(10, kIndex.data());
    pkMesh->InsertChild(pkTri);
    auto* pkCylinder = new NiBezierCylinder;
    pkCylinder->m_usShapeParam = 1;
    pkCylinder->m_ucStations = 2;
    pkCylinder->SetControlIndices(4, kIndex.data());
    pkMesh->InsertChild(pkCylinder);
    pkMesh->SetTessellationLevel(2);
    pkMesh->BindPatches();
    pkMesh->SetAdaptive(true);

    // A bone skins the first points.
    auto* pkRoot = new NiNode;
    auto* pkBone = new NiBone;
    pkRoot->InsertChild(pkBone);
    pkRoot->InsertChild(pkMesh);
    auto* pkSkin = new NiBezierSkinController;
    pkSkin->AttachToTarget(pkMesh);
    NiSkinRecord akRecords[2] = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    const uint16_t ausVertices[2] = {0, 1};
    NiBone* apkBones[1] = {pkBone};
    const uint32_t auiCounts[1] = {2};
    const NiSkinRecord* apkRecords[1] = {akRecords};
    const uint16_t* apusVertices[1] = {ausVertices};
    pkSkin->SetSkin(1, apkBones, auiCounts, apkRecords, apusVertices);
    return pkRoot;
}

// A standalone cylinder whose curve degree is one above what a reader accepts: the
// record's points are all there, so only the degree check refuses it.
NiBezierCylinder* DegreeTooHighCylinder() {
    const uint32_t uiDegree = NiBezierCylinder::MAX_DEGREE + 1;
    std::vector<NiVec3> kPoints(2 * (uiDegree + 1));
    for (uint32_t i = 0; i < kPoints.size(); ++i) {
        kPoints[i] = NiVec3(float(i % (uiDegree + 1)), float(i % 3), float(i / (uiDegree + 1)));
    }
    auto* pkCylinder = new NiBezierCylinder;
    pkCylinder->m_usShapeParam = static_cast<uint16_t>(uiDegree);
    pkCylinder->m_ucStations = 1;
    pkCylinder->m_ucLevel = 2;
    pkCylinder->SetOwnControlPoints(static_cast<uint16_t>(kPoints.size()), kPoints.data(), nullptr, nullptr);
    return pkCylinder;
}

}  // namespace

bool WriteSurfaceSeeds(const std::string& kFolder) {
    bool bOk = WriteScene(kFolder + "/bezier-triangle2.nif", Standalone<NiBezierTriangle2>(6, true));
    bOk = WriteScene(kFolder + "/bezier-triangle3.nif", Standalone<NiBezierTriangle3>(10, false)) && bOk;
    bOk = WriteScene(kFolder + "/bezier-triangle4.nif", Standalone<NiBezierTriangle4>(15, true)) && bOk;
    bOk = WriteScene(kFolder + "/bezier-rectangle2.nif", Standalone<NiBezierRectangle2>(9, false)) && bOk;
    bOk = WriteScene(kFolder + "/bezier-rectangle3.nif", Standalone<NiBezierRectangle3>(16, true)) && bOk;
    bOk = WriteScene(kFolder + "/bezier-mesh.nif", MeshScene()) && bOk;
    bOk = WriteScene(kFolder + "/bezier-cylinder-degree.nif", DegreeTooHighCylinder()) && bOk;
    return bOk;
}
