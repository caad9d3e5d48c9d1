// Writes the starting corpus of the scene-file fuzz target and its dictionary:
//   nif_stream_fuzz_seeds <folder>
// writes <folder>/*.nif and <folder>.dict. Seeds: one file per registered class (its
// smallest record, found by reading the class's record from zeros of growing length, then
// written by the engine's writer); a node tree with properties, lights, an effect, extra
// data, a camera and a triangle shape under a controller; a file without objects; scenes
// whose keyframe manager names keyframe files given in the same input (one that loads,
// one that names the scene itself, two that name each other). The dictionary holds every
// registered class name, the file's markers and header, and the input's file separator
// and file names.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeData.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/animation/NiVisController.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiBone.h"
#include "engine/core/NiRawImageData.h"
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
#include "engine/geometry/NiClodSkinController.h"
#include "engine/geometry/NiTriShapeSkinController.h"
#include "engine/render/NiCamera.h"
#include "engine/sound/NiListener.h"
#include "engine/sound/NiSoundRegistration.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"
#include "tools/fuzz/AnimationSeedWriter.h"
#include "tools/fuzz/SurfaceSeedWriter.h"
#include "platform/win32/Win32Debug.h"
#include "tools/fuzz/NifFuzzFiles.h"
#include "tools/fuzz/SeedObjects.h"

namespace {

bool WriteBytes(const std::string& kPath, const std::vector<uint8_t>& kBytes) {
    FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    if (!pkFile) return false;
    bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    return std::fclose(pkFile) == 0 && bOk;
}

std::vector<uint8_t> Save(NiObject* pkTop) {
    NiStream kStream;
    if (pkTop) kStream.AddTopLevelObject(pkTop);
    std::vector<uint8_t> kBytes;
    kStream.SaveToMemory(kBytes);
    return kBytes;
}

bool Write(const std::string& kPath, NiStream& kStream) {
    std::vector<uint8_t> kBytes;
    if (!kStream.SaveToMemory(kBytes)) return false;
    return WriteBytes(kPath, kBytes);
}

// The class's smallest record (see SmallestObject), written again by the engine's writer;
// empty when no length up to the limit loads.
std::vector<uint8_t> SmallestRecordFile(const char* pcClass) {
    NiRef<NiObject> spObject = seed_objects::SmallestObject(pcClass);
    return spObject ? Save(spObject) : std::vector<uint8_t>{};
}

// Files the seeder's own loads read from memory (the keyframe files of the nested seeds).
std::map<std::string, std::vector<uint8_t>> g_kFiles;
bool ServeFile(const char* pcName, const uint8_t*& rpucData, std::size_t& ruiBytes) {
    auto kIter = g_kFiles.find(pcName);
    if (kIter == g_kFiles.end()) return false;
    rpucData = kIter->second.data();
    ruiBytes = kIter->second.size();
    return true;
}

// A keyframe file: a helper whose controller animates the object named "root".
std::vector<uint8_t> KeyframeFile() {
    auto* pkHelper = new NiSequenceStreamHelper;
    pkHelper->AddExtraData(new NiStringExtraData("root"));
    auto* pkController = new NiKeyframeController;
    auto* pkData = new NiKeyframeData;
    NiPosKey** ppkKeys = new NiPosKey*[2]{new NiLinPosKey(0.0f, NiVec3(0, 0, 0)),
                                          new NiLinPosKey(1.0f, NiVec3(1, 2, 3))};
    pkData->SetPositionKeys(ppkKeys, 2, NiAnimationKey::KEY_LINEAR);
    pkController->SetKeyframeData(pkData);
    pkController->AttachToTarget(pkHelper);
    NiRef<NiObject> spKeep(pkHelper);
    return Save(pkHelper);
}

// A scene whose root's manager files the sequence "walk" of the named keyframe file, as
// the engine writes it (the file must be served while the manager loads it).
std::vector<uint8_t> SceneNaming(const char* pcFile) {
    auto* pkRoot = new NiNode;
    pkRoot->AssignName("root");
    auto* pkManager = new NiKeyframeManager(pkRoot);
    pkManager->AddSequence(pcFile, "walk", 0);
    NiRef<NiObject> spKeep(pkRoot);
    return Save(pkRoot);
}

// The dictionary: each entry a quoted string with its bytes escaped.
bool WriteDictionary(const std::string& kPath, const std::set<std::string>& kEntries) {
    FILE* pkFile = std::fopen(kPath.c_str(), "w");
    if (!pkFile) return false;
    for (const std::string& kEntry : kEntries) {
        std::fputc('"', pkFile);
        for (unsigned char c : kEntry) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') std::fputc(c, pkFile);
            else std::fprintf(pkFile, "\\x%02X", c);
        }
        std::fputs("\"\n", pkFile);
    }
    return std::fclose(pkFile) == 0;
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
    KartSetDebugOutputSink([](const char*) {});
    NiRegisterAllEngineClasses();
    NiRegisterSoundClasses();
    NiStream::SetFileSource(&ServeFile);
    bool bOk = true;

    // One seed per registered class, and every class name in the dictionary.
    std::set<std::string> kDictionary = {"Top Level Object", "End Of File",
                                         NiStream::HEADER_TEXT,
                                         std::string(nif_fuzz::SEPARATOR)};
    for (const char* pcName : nif_fuzz::FILE_NAMES) kDictionary.insert(pcName);
    std::vector<std::string> kMissing;
    NiClassLoaderMap::ForEach([&](const char* pcName, NiCreateFunction pfnCreate) {
        kDictionary.insert(pcName);
        // The name with its length before it, as records carry it.
        std::string kCounted(4, '\0');
        for (int i = 0; i < 4; ++i) kCounted[i] = static_cast<char>(std::strlen(pcName) >> (8 * i));
        kDictionary.insert(kCounted + pcName);
        if (pfnCreate == &NiCreateNothing) return;
        std::vector<uint8_t> kBytes = SmallestRecordFile(pcName);
        // Classes whose record cannot be all zeros.
        if (kBytes.empty() && std::strcmp(pcName, "NiTriShapeSkinController") == 0) {
            kBytes = Save(seed_objects::MakeSkinHolder(new NiTriShapeSkinController, true));
        }
        if (kBytes.empty() && std::strcmp(pcName, "NiClodSkinController") == 0) {
            kBytes = Save(seed_objects::MakeSkinHolder(new NiClodSkinController, false));
        }
        if (kBytes.empty() && std::strcmp(pcName, "NiRawImageData") == 0) {
            kBytes = Save(new NiRawImageData(NiRawImageData::FORMAT_RGBA, 2, 2));
        }
        if (kBytes.empty()) {
            kMissing.push_back(pcName);
            return;
        }
        bOk = WriteBytes(kFolder + "/class-" + pcName + ".nif", kBytes) && bOk;
    });
    for (const std::string& kName : kMissing) {
        std::fprintf(stderr, "%s: no seed for class %s\n", argv[0], kName.c_str());
    }

    NiStream kTree;
    kTree.AddTopLevelObject(MakeTree());
    bOk = Write(kFolder + "/scene-tree.nif", kTree) && bOk;

    // Sound objects: a stream source under a node, and the listener with the sound system.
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

    // Nested keyframe files: a scene naming a keyframe file that loads; a scene naming
    // itself; a scene and a second scene naming each other.
    const std::string kMain = nif_fuzz::FILE_NAMES[0];
    const std::string kA = nif_fuzz::FILE_NAMES[1];
    g_kFiles[kA] = KeyframeFile();
    bOk = WriteBytes(kFolder + "/nested-keyframes.nif",
                     nif_fuzz::JoinFiles({SceneNaming(kA.c_str()), g_kFiles[kA]})) && bOk;
    bOk = WriteBytes(kFolder + "/nested-self.nif",
                     nif_fuzz::JoinFiles({SceneNaming(kMain.c_str())})) && bOk;
    const std::string kD = nif_fuzz::FILE_NAMES[3];
    bOk = WriteBytes(kFolder + "/nested-each-other.nif",
                     nif_fuzz::JoinFiles({SceneNaming(kD.c_str()), {}, {},
                                          SceneNaming(kMain.c_str())})) && bOk;

    bOk = WriteDictionary(kFolder + ".dict", kDictionary) && bOk;
    if (!bOk) std::fprintf(stderr, "%s: cannot write the seeds in %s\n", argv[0], argv[1]);
    return bOk ? 0 : 1;
}
