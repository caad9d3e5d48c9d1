// Writes small valid scene files as the starting corpus of the scene-file fuzz target:
//   nif_stream_fuzz_seeds <folder>
// A node tree with properties, lights, an effect, extra data, a camera and a triangle
// shape under a controller; and a file without objects.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiVisController.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/render/NiCamera.h"
#include "engine/sound/NiListener.h"
#include "engine/sound/NiSoundRegistration.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"
#include "tools/fuzz/AnimationSeedWriter.h"
#include "tools/fuzz/SurfaceSeedWriter.h"

namespace {

bool Write(const std::string& kPath, NiStream& kStream) {
    std::vector<uint8_t> kBytes;
    if (!kStream.SaveToMemory(kBytes)) return false;
    FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    if (!pkFile) return false;
    bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    return std::fclose(pkFile) == 0 && bOk;
}

NiNode* MakeTree() {
    auto* pkRoot = new NiNode;
    pkRoot->AssignName("root");
    pkRoot->AttachProperty(new NiAlphaProperty);
    pkRoot->AttachProperty(new NiZBufferProperty);
    auto* pkLight = new NiPointLight;
    pkLight->AssignName("lamp");
    pkRoot->InsertChild(pkLight);
    pkRoot->AttachEffect(pkLight);
    auto* pkSpot = new NiSpotLight;
    pkRoot->InsertChild(pkSpot);
    pkRoot->AttachEffect(pkSpot);
    auto* pkAmbient = new NiAmbientLight;
    pkRoot->InsertChild(pkAmbient);
    auto* pkSwitch = new NiSwitchNode;
    pkSwitch->AssignName("switch");
    auto* pkLeaf = new NiNode;
    pkLeaf->AttachProperty(new NiMaterialProperty);
    pkLeaf->AddExtraData(new NiStringExtraData("note"));
    pkSwitch->InsertChild(pkLeaf);
    pkSwitch->InsertChild(new NiNode);
    pkRoot->InsertChild(pkSwitch);
    pkRoot->InsertChild(new NiTextureEffect);
    pkRoot->InsertChild(new NiCamera);

    // One triangle with normals, under a controller.
    auto* pkVertex = new NiVec3[3]{NiVec3(0, 0, 0), NiVec3(1, 0, 0), NiVec3(0, 1, 0)};
    auto* pkNormal = new NiVec3[3]{NiVec3(0, 0, 1), NiVec3(0, 0, 1), NiVec3(0, 0, 1)};
    auto* pusList = new uint16_t[3]{0, 1, 2};
    auto* pkShape =
        new NiTriShape(new NiTriShapeData(3, pkVertex, pkNormal, nullptr, nullptr, 1, pusList));
    auto* pkVis = new NiVisController;
    pkVis->SetVisData(new NiVisData);
    pkShape->AddController(pkVis);
    pkLeaf->InsertChild(pkShape);
    return pkRoot;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 64;
    }
    const std::string kFolder = argv[1];
    NiRegisterAllEngineClasses();
    bool bOk = true;

    NiStream kTree;
    kTree.AddTopLevelObject(MakeTree());
    bOk = Write(kFolder + "/scene-tree.nif", kTree) && bOk;

    // Sound objects: a stream source under a node, and the listener with the sound system.
    NiRegisterSoundClasses();
    NiRef<NiNode> spSoundRoot = new NiNode;
    NiSource* pkSource = new NiSource(NiSource::STREAM);
    pkSource->SetFile("data/music/menu.wav", nullptr, true);
    spSoundRoot->InsertChild(pkSource);
    NiStream kSound;
    kSound.AddTopLevelObject(spSoundRoot);
    kSound.AddTopLevelObject(NiSoundSystem::GetSoundSystem()->GetListener());
    bOk = Write(kFolder + "/sound-objects.nif", kSound) && bOk;

    NiStream kEmpty;
    bOk = Write(kFolder + "/no-objects.nif", kEmpty) && bOk;

    bOk = WriteAnimationSeeds(kFolder) && bOk;
    bOk = WriteSurfaceSeeds(kFolder) && bOk;

    if (!bOk) std::fprintf(stderr, "%s: cannot write the seeds in %s\n", argv[0], argv[1]);
    return bOk ? 0 : 1;
}
