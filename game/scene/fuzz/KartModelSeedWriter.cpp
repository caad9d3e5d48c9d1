// Writes the starting corpus of kart_model_fuzz into the folder given:
//  - the data builder's kart models of every class and resolution and its menu models;
//  - for every registered class, the class-0 kart with one object of that class where the
//    kart code meets it: a scene object in the chassis, a property on the chassis, a
//    controller on the pilot's head, extra data on "Scene Root", anything else as a second
//    top-level object (the object is the class's smallest record, read from zeros);
//  - the class-0 kart with its chassis under a multi-material node whose parent is a
//    switch node, and one under a plain node (the kart set dissolves the latter);
//  - small light maps (the target reads the same bytes as one).
// The kart models are larger than the runner's usual input limit: the corpus gets a limit
// of its own (<corpus folder>.max_len) that holds the largest.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiOptimize.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiBone.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/core/NiTimeController.h"
#include "engine/geometry/NiClodSkinController.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiTriShapeSkinController.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/scene/KartNodeTools.h"
#include "platform/win32/Win32Debug.h"
#include "tools/fuzz/SeedObjects.h"

namespace {

using seed_objects::MakeSkinHolder;
using seed_objects::SmallestObject;

constexpr size_t MAX_SEED_BYTES = 131072;

std::vector<uint8_t> Save(const std::vector<NiObject*>& kTops)
{
    NiStream kStream;
    for (NiObject* pkTop : kTops)
        kStream.AddTopLevelObject(pkTop);
    std::vector<uint8_t> kBytes;
    kStream.SaveToMemory(kBytes);
    return kBytes;
}

bool Write(const std::string& kPath, const std::vector<uint8_t>& kBytes)
{
    if (kBytes.empty() || kBytes.size() > MAX_SEED_BYTES)
        return false;
    std::FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    if (!pkFile)
        return false;
    const bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    return std::fclose(pkFile) == 0 && bOk;
}

// Objects of the classes whose record cannot be all zeros.
NiRef<NiObject> MadeObject(const char* pcClass)
{
    const std::string kClass = pcClass;
    if (kClass == "NiStringExtraData")
        return NiRef<NiObject>(new NiStringExtraData("kart"));
    if (kClass == "NiRawImageData")
        return NiRef<NiObject>(new NiRawImageData(NiRawImageData::FORMAT_RGB, 2, 2));
    if (kClass == "NiTriShapeSkinController")
        return NiRef<NiObject>(MakeSkinHolder(new NiTriShapeSkinController, true));
    if (kClass == "NiClodSkinController")
        return NiRef<NiObject>(MakeSkinHolder(new NiClodSkinController, false));
    return nullptr;
}

// The class-0 kart with the object placed where the kart code meets one of its kind.
std::vector<uint8_t> KartWith(NiObject* pkObject)
{
    NiRef<NiNode> spKart = BuildKartModel(0, 0);
    NiNode* pkChassis = kartnodes::FindNode(spKart, "chassis");
    NiNode* pkHead = kartnodes::FindNode(spKart, "Bip01 Head");
    NiNode* pkRoot = kartnodes::FindNode(spKart, "Scene Root");
    if (auto* pkAv = dynamic_cast<NiAVObject*>(pkObject)) {
        pkChassis->InsertChild(pkAv);
    } else if (auto* pkProperty = dynamic_cast<NiProperty*>(pkObject)) {
        pkChassis->DetachPropertyOfType(pkProperty->GetPropertyType());
        pkChassis->AttachProperty(pkProperty);
    } else if (auto* pkController = dynamic_cast<NiTimeController*>(pkObject)) {
        pkController->AttachToTarget(pkHead);
    } else if (auto* pkExtra = dynamic_cast<NiExtraData*>(pkObject)) {
        pkRoot->AddExtraData(pkExtra);
    } else {
        return Save({spKart, pkObject});
    }
    return Save({spKart});
}

// The class-0 kart whose chassis sits under a multi-material node, itself under a node of
// the given kind.
std::vector<uint8_t> KartWithMultiMaterial(NiNode* pkHolder)
{
    NiRef<NiNode> spKart = BuildKartModel(0, 0);
    NiNode* pkRoot = kartnodes::FindNode(spKart, "Scene Root");
    NiRef<NiAVObject> spChassis = kartnodes::Detach(kartnodes::Find(spKart, "chassis"));
    auto* pkMulti = new NiNode();
    pkMulti->AssignName(SG_MULTI_MATERIAL_NODE_NAME);
    pkMulti->InsertChild(spChassis);
    pkHolder->InsertChild(pkMulti);
    pkRoot->InsertChild(pkHolder);
    return Save({spKart});
}

}  // namespace

int main(int iArgc, char** ppcArgv)
{
    if (iArgc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", ppcArgv[0]);
        return 1;
    }
    const std::string kFolder = ppcArgv[1];
    KartSetDebugOutputSink([](const char*) {});
    NiRegisterAllEngineClasses();
    int iWritten = 0;
    for (int iClass = 0; iClass < 3; ++iClass) {
        for (int iResolution = 0; iResolution < 3; ++iResolution) {
            const std::string kName = "ckart_" + std::to_string(iClass) + "_" + std::to_string(iResolution) + ".nif";
            iWritten += Write(kFolder + "/" + kName, Save({BuildKartModel(iClass, iResolution)}));
        }
        iWritten += Write(kFolder + "/menu_kart_" + std::to_string(iClass) + ".nif", Save({BuildMenuKartModel(iClass)}));
    }
    iWritten += Write(kFolder + "/menu_pilot.nif", Save({BuildMenuPilotModel()}));

    std::vector<std::string> kMissing;
    NiClassLoaderMap::ForEach([&](const char* pcName, NiCreateFunction pfnCreate) {
        if (pfnCreate == &NiCreateNothing)
            return;
        const std::string kFile = kFolder + "/kart_with_" + pcName + ".nif";
        NiRef<NiObject> spObject = SmallestObject(pcName);
        if (spObject && Write(kFile, KartWith(spObject))) {
            ++iWritten;
            return;
        }
        spObject = MadeObject(pcName);
        if (spObject && Write(kFile, KartWith(spObject)))
            ++iWritten;
        else
            kMissing.push_back(pcName);
    });
    for (const std::string& kName : kMissing)
        std::fprintf(stderr, "%s: no kart seed with class %s\n", ppcArgv[0], kName.c_str());

    iWritten += Write(kFolder + "/multi_material_in_switch.nif", KartWithMultiMaterial(new NiSwitchNode()));
    iWritten += Write(kFolder + "/multi_material_in_node.nif", KartWithMultiMaterial(new NiNode()));

    for (uint32_t uiSize : {2u, 64u}) {
        NiRef<NiRawImageData> spImage = new NiRawImageData(NiRawImageData::FORMAT_RGB, uiSize, uiSize);
        if (uint8_t* pucPixels = spImage->GetPixels())
            for (uint32_t i = 0; i < uiSize * uiSize * 3; ++i)
                pucPixels[i] = static_cast<uint8_t>(i * 7);
        iWritten += Write(kFolder + "/light_" + std::to_string(uiSize) + ".nif", Save({spImage}));
    }
    if (std::FILE* pkLimit = std::fopen((kFolder + ".max_len").c_str(), "w")) {
        std::fprintf(pkLimit, "%zu\n", MAX_SEED_BYTES);
        std::fclose(pkLimit);
    }
    std::printf("%s: %d seeds\n", ppcArgv[0], iWritten);
    return 0;
}
