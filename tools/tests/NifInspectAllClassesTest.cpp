// nifinspect loads a scene file written by the engine's writer that holds one object of
// every registered concrete engine class.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/animation/NiAlphaController.h"
#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiColorData.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiFlipController.h"
#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiGravity.h"
#include "engine/animation/NiIKCCDSolver.h"
#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKJtSolver.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeData.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiLightColorController.h"
#include "engine/animation/NiLookAtController.h"
#include "engine/animation/NiMaterialColorController.h"
#include "engine/animation/NiMorphData.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/animation/NiParticleBomb.h"
#include "engine/animation/NiParticleSystemController.h"
#include "engine/animation/NiPathController.h"
#include "engine/animation/NiPlanarCollider.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiRollController.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/animation/NiSphericalCollider.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiVisController.h"
#include "engine/animation/NiVisData.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiBSPNode.h"
#include "engine/core/NiBillboardNode.h"
#include "engine/core/NiBone.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiCollisionSwitch.h"
#include "engine/core/NiCorrectionProperty.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiFltAnimationNode.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiLODNode.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiShadeProperty.h"
#include "engine/core/NiSortAdjustNode.h"
#include "engine/core/NiSpecularProperty.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiTransparentProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiEnvMappedTriShape.h"
#include "engine/geometry/NiEnvMappedTriShapeData.h"
#include "engine/geometry/NiLines.h"
#include "engine/geometry/NiLinesData.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/NiParticlesData.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiTriShapeDynamicData.h"
#include "engine/geometry/NiTriShapeSkinController.h"
#include "engine/geometry/NiTriStrip.h"
#include "engine/geometry/NiTriStripData.h"
#include "engine/geometry/NiTriStrips.h"
#include "engine/geometry/NiTriStripsData.h"
#include "engine/geometry/NiTriangles.h"
#include "engine/geometry/NiTrianglesData.h"
#include "engine/geometry/NiVertWeightsExtraData.h"
#include "engine/render/NiAlphaAccumulator.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiClusterAccumulator.h"
#include "engine/render/NiScreenPolygon.h"
#include "engine/surface/NiBezierCylinder.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiBezierTriangle.h"

namespace {

struct ClassMaker {
    const char* pcName;
    NiObject* (*pfnMake)();
};

#define MAKER(classname) {#classname, []() -> NiObject* { return new classname; }}

// A skin needs a bone: a node holds the bone and, in its controller list, the skin.
NiObject* MakeSkinHolder() {
    auto* pkHolder = new NiNode;
    auto* pkBone = new NiBone;
    pkHolder->InsertChild(pkBone);
    auto* pkSkin = new NiTriShapeSkinController;
    NiBone* apkBones[1] = {pkBone};
    const uint32_t auiCounts[1] = {0};
    const NiSkinRecord* apkRecords[1] = {nullptr};
    const uint16_t* apusVertices[1] = {nullptr};
    pkSkin->SetSkin(1, apkBones, auiCounts, apkRecords, apusVertices);
    pkHolder->AddController(pkSkin);
    return pkHolder;
}

// A standalone patch of the kind with its own control points.
template <class TPatch>
NiObject* MakePatch() {
    auto* pkPatch = new TPatch;
    pkPatch->m_usShapeParam = 1;  // a cylinder's curve degree; other kinds only keep it
    std::vector<NiVec3> kPoints(pkPatch->ExpectedCtrlPoints(), NiVec3(1, 2, 3));
    pkPatch->SetOwnControlPoints(static_cast<uint16_t>(kPoints.size()), kPoints.data(), nullptr,
                                 nullptr);
    return pkPatch;
}

// One default object of each concrete engine class that exists.
const ClassMaker kMakers[] = {
    MAKER(NiAlphaAccumulator), MAKER(NiAlphaController), MAKER(NiAlphaProperty),
    MAKER(NiAmbientLight), MAKER(NiAutoNormalParticles), MAKER(NiAutoNormalParticlesData),
    MAKER(NiBillboardNode), MAKER(NiBone), MAKER(NiBSPNode), MAKER(NiCamera),
    MAKER(NiClusterAccumulator), MAKER(NiCollisionSwitch), MAKER(NiColorData),
    MAKER(NiCorrectionProperty), MAKER(NiDirectionalLight), MAKER(NiDitherProperty),
    MAKER(NiEnvMappedTriShape), MAKER(NiEnvMappedTriShapeData), MAKER(NiExtraData),
    MAKER(NiFlipController), MAKER(NiFloatData), MAKER(NiFltAnimationNode),
    MAKER(NiFogProperty), MAKER(NiImage), MAKER(NiKeyframeController), MAKER(NiKeyframeData),
    MAKER(NiKeyframeManager), MAKER(NiLightColorController), MAKER(NiLines),
    MAKER(NiLinesData), MAKER(NiLODNode), MAKER(NiLookAtController),
    MAKER(NiMaterialColorController), MAKER(NiMaterialProperty),
    MAKER(NiMultiTextureProperty), MAKER(NiNode), MAKER(NiParticles), MAKER(NiParticlesData),
    MAKER(NiPathController), MAKER(NiPointLight), MAKER(NiPosData), MAKER(NiRawImageData),
    MAKER(NiRollController), MAKER(NiScreenPolygon), MAKER(NiSequenceStreamHelper),
    MAKER(NiShadeProperty), MAKER(NiSortAdjustNode), MAKER(NiSpecularProperty),
    MAKER(NiSpotLight), MAKER(NiStencilProperty), MAKER(NiStringExtraData),
    MAKER(NiSwitchNode), MAKER(NiTextKeyExtraData), MAKER(NiTextureEffect),
    MAKER(NiTextureModeProperty), MAKER(NiTextureProperty), MAKER(NiTransparentProperty),
    MAKER(NiTriangles), MAKER(NiTrianglesData), MAKER(NiTriShape), MAKER(NiTriShapeData),
    MAKER(NiTriShapeDynamicData), {"NiTriShapeSkinController", &MakeSkinHolder}, MAKER(NiTriStrip),
    MAKER(NiTriStripData), MAKER(NiTriStrips), MAKER(NiTriStripsData),
    MAKER(NiVertexColorProperty), MAKER(NiVertWeightsExtraData), MAKER(NiVisController),
    MAKER(NiVisData), MAKER(NiWireframeProperty), MAKER(NiZBufferProperty),
    // Animation periphery (the older morph record is read only: it becomes a morpher).
    MAKER(NiAnimBlender), MAKER(NiGravity), MAKER(NiIKCCDSolver), MAKER(NiIKController),
    MAKER(NiIKGoal), MAKER(NiIKJtSolver), MAKER(NiIKMaster), MAKER(NiMorphData),
    MAKER(NiMorpherController), MAKER(NiParticleBomb), MAKER(NiParticleSystemController),
    MAKER(NiPlanarCollider), MAKER(NiSphericalCollider),
    // Bezier surfaces.
    MAKER(NiBezierMesh), {"NiBezierTriangle2", &MakePatch<NiBezierTriangle2>},
    {"NiBezierTriangle3", &MakePatch<NiBezierTriangle3>},
    {"NiBezierTriangle4", &MakePatch<NiBezierTriangle4>},
    {"NiBezierRectangle2", &MakePatch<NiBezierRectangle2>},
    {"NiBezierRectangle3", &MakePatch<NiBezierRectangle3>},
    {"NiBezierCylinder", &MakePatch<NiBezierCylinder>},
};

#undef MAKER

// Runs nifinspect on the file: exit status (-1 for a crash) and everything it printed.
std::pair<int, std::string> Inspect(const std::string& kPath) {
    std::string kCommand = std::string(NIFINSPECT_PATH) + " --brief " + kPath + " 2>&1";
    std::string kOutput;
    FILE* pkPipe = popen(kCommand.c_str(), "r");
    if (!pkPipe) return {-1, kOutput};
    char acBuffer[4096];
    std::size_t uiRead;
    while ((uiRead = std::fread(acBuffer, 1, sizeof(acBuffer), pkPipe)) > 0)
        kOutput.append(acBuffer, uiRead);
    int iWait = pclose(pkPipe);
    return {WIFEXITED(iWait) ? WEXITSTATUS(iWait) : -1, kOutput};
}

TEST(NifInspectAllClasses, LoadsOneObjectOfEveryRegisteredConcreteClass) {
    NiRegisterAllEngineClasses();
    NiStream kWriter;
    std::vector<std::string> kWritten;
    for (const ClassMaker& m : kMakers) {
        // A class whose registration has not been added yet cannot be loaded by anyone.
        NiCreateFunction pfnCreate = NiClassLoaderMap::Find(m.pcName);
        if (!pfnCreate || pfnCreate == &NiCreateNothing) continue;
        NiObject* pkObject = m.pfnMake();
        kWriter.AddTopLevelObject(pkObject);
        kWritten.push_back(m.pcName);
    }
    ASSERT_GE(kWritten.size(), 60u);  // the core, geometry, render and animation classes

    char acPath[] = "/tmp/nifinspect-all-XXXXXX";
    int iFile = mkstemp(acPath);
    ASSERT_GE(iFile, 0);
    close(iFile);
    ASSERT_TRUE(kWriter.SaveFile(acPath)) << NiStreamErrorText;

    // The engine reads its own file back before the tool does.
    NiStream kReader;
    ASSERT_TRUE(kReader.LoadFile(acPath)) << NiStreamErrorText;
    EXPECT_EQ(kReader.GetTopLevelCount(), kWritten.size());

    auto [iStatus, kOutput] = Inspect(acPath);
    std::remove(acPath);
    ASSERT_EQ(iStatus, 0) << kOutput.substr(0, 4000);
    for (const std::string& kName : kWritten) {
        EXPECT_NE(kOutput.find(" " + kName + " (file id"), std::string::npos) << kName;
    }
}

}  // namespace
