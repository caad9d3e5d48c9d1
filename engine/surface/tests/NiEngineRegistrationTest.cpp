// Registration of every engine class: each registered name is an engine class, abstract
// classes file the empty create function, and nothing else is filed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "engine/surface/NiEngineRegistration.h"
#include "engine/core/NiClassLoaderMap.h"

namespace {

// The engine's abstract classes: registered with the empty create function.
constexpr const char* ABSTRACT_CLASSES[] = {
    "NiAccumulator", "NiAVObject",      "NiBezierPatch",      "NiBezierRectangle",
    "NiBezierTriangle", "NiDynamicEffect", "NiFloatController", "NiForce",
    "NiGeometry",    "NiGeometryData",  "NiIKSolver",         "NiLight",
    "NiObject",      "NiObjectNET",     "NiProperty",         "NiRender",
    "NiSkinController", "NiTimeController", "NiTriBasedGeom", "NiTriBasedGeomData",
};

// The engine's concrete classes: registered with a create function that reads a record.
constexpr const char* CONCRETE_CLASSES[] = {
    "NiAlphaAccumulator", "NiAlphaController", "NiAlphaProperty", "NiAmbientLight",
    "NiAnimBlender", "NiAutoNormalParticles", "NiAutoNormalParticlesData", "NiBezierCylinder",
    "NiBezierMesh", "NiBezierRectangle2", "NiBezierRectangle3", "NiBezierSkinController",
    "NiBezierTriangle2", "NiBezierTriangle3", "NiBezierTriangle4", "NiBillboardNode", "NiBone",
    "NiBSPNode", "NiCamera", "NiClod", "NiClodData", "NiClodSkinController",
    "NiClusterAccumulator", "NiCollisionSwitch", "NiColorData", "NiCorrectionProperty",
    "NiDirectionalLight", "NiDitherProperty", "NiEnvMappedTriShape", "NiEnvMappedTriShapeData",
    "NiExtraData", "NiFlipController", "NiFloatData", "NiFltAnimationNode", "NiFogProperty",
    "NiGravity", "NiIKCCDSolver", "NiIKController", "NiIKGoal", "NiIKJtSolver", "NiIKMaster",
    "NiImage", "NiKeyframeController", "NiKeyframeData", "NiKeyframeManager",
    "NiLightColorController", "NiLines", "NiLinesData", "NiListener", "NiLODNode",
    "NiLookAtController", "NiMaterialColorController", "NiMaterialProperty",
    "NiMorphController", "NiMorphData", "NiMorpherController", "NiMultiTextureProperty",
    "NiNode", "NiParticleBomb", "NiParticles", "NiParticlesData", "NiParticleSystemController",
    "NiPathController", "NiPlanarCollider", "NiPointLight", "NiPosData", "NiRawImageData",
    "NiRollController", "NiScreenPolygon", "NiSequenceStreamHelper", "NiShadeProperty",
    "NiSortAdjustNode", "NiSoundSystem", "NiSource", "NiSpecularProperty",
    "NiSphericalCollider", "NiSpotLight", "NiStencilProperty", "NiStringExtraData",
    "NiSwitchNode", "NiTextKeyExtraData", "NiTextureEffect", "NiTextureModeProperty",
    "NiTextureProperty", "NiTransparentProperty", "NiTriangles", "NiTrianglesData",
    "NiTriShape", "NiTriShapeData", "NiTriShapeDynamicData", "NiTriShapeSkinController",
    "NiTriStrip", "NiTriStripData", "NiTriStrips", "NiTriStripsData",
    "NiVertexColorProperty", "NiVertWeightsExtraData", "NiVisController", "NiVisData",
    "NiWireframeProperty", "NiZBufferProperty",
};

// The sound classes: their own library registers them, through a call of its own.
constexpr const char* LATER_CLASSES[] = {"NiListener", "NiSoundSystem", "NiSource"};

bool IsLaterClass(const char* pcName) {
    for (const char* pcLater : LATER_CLASSES) {
        if (std::strcmp(pcLater, pcName) == 0) return true;
    }
    return false;
}

TEST(NiEngineRegistration, TablesHoldEveryEngineClassOnce) {
    EXPECT_EQ(std::size(ABSTRACT_CLASSES), 20u);
    EXPECT_EQ(std::size(CONCRETE_CLASSES), 101u);
    std::set<std::string> kNames(std::begin(ABSTRACT_CLASSES), std::end(ABSTRACT_CLASSES));
    kNames.insert(std::begin(CONCRETE_CLASSES), std::end(CONCRETE_CLASSES));
    EXPECT_EQ(kNames.size(), 121u);
    for (const char* pcLater : LATER_CLASSES) EXPECT_EQ(kNames.count(pcLater), 1u) << pcLater;
}

// Registers everything in a fresh process (other tests of this program file test classes)
// and exits with 0 when the registry holds engine classes only, each abstract class with
// the empty create function and each concrete one with a real one.
void RegisterAndCheckInAFreshProcess() {
    NiRegisterAllEngineClasses();
    NiRegisterAllEngineClasses();  // a second call files nothing more
    uint32_t uiFound = 0;
    int iStatus = 0;
    std::string kMissing;
    // A class that is not registered fails unless a later library brings it; those are listed.
    auto Missing = [&](const char* pcName) {
        if (IsLaterClass(pcName)) {
            kMissing += std::string(" ") + pcName;
        } else {
            std::fprintf(stderr, "engine class not registered: %s\n", pcName);
            iStatus = 1;
        }
    };
    for (const char* pcName : ABSTRACT_CLASSES) {
        NiCreateFunction pfnCreate = NiClassLoaderMap::Find(pcName);
        if (!pfnCreate) { Missing(pcName); continue; }
        ++uiFound;
        if (pfnCreate != &NiCreateNothing) {
            std::fprintf(stderr, "abstract class with a create function: %s\n", pcName);
            iStatus = 1;
        }
    }
    for (const char* pcName : CONCRETE_CLASSES) {
        NiCreateFunction pfnCreate = NiClassLoaderMap::Find(pcName);
        if (!pfnCreate) { Missing(pcName); continue; }
        ++uiFound;
        if (pfnCreate == &NiCreateNothing) {
            std::fprintf(stderr, "concrete class without a create function: %s\n", pcName);
            iStatus = 1;
        }
    }
    // A class that is registered now has left the list of later subsystems' classes.
    for (const char* pcLater : LATER_CLASSES) {
        if (NiClassLoaderMap::Find(pcLater)) {
            std::fprintf(stderr, "registered, but still listed as a later class: %s\n", pcLater);
            iStatus = 1;
        }
    }
    if (NiClassLoaderMap::Find("NiCloneExtraData")) {
        std::fprintf(stderr, "the copy-map record is registered\n");
        iStatus = 1;
    }
    if (NiClassLoaderMap::GetCount() != uiFound) {
        std::fprintf(stderr, "%u names registered, %u of them engine classes\n",
                     NiClassLoaderMap::GetCount(), uiFound);
        iStatus = 1;
    }
    // Classes of later subsystems whose libraries do not exist yet are reported, not failed.
    std::fprintf(stderr, "registered %u of 121; later subsystems not yet registered:%s\n",
                 uiFound, kMissing.c_str());
    std::exit(iStatus);
}

TEST(NiEngineRegistration, RegistersEngineClassesOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RegisterAndCheckInAFreshProcess(), ::testing::ExitedWithCode(0), "registered");
}

}  // namespace
