// Objects the scene-file seed writers put in their seeds: a class's smallest record read
// back as an object, and a skin of one bone for the skin controllers, whose records cannot
// be all zeros.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/NiBone.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiSkinController.h"

namespace seed_objects {

// Little-endian record bytes.
inline void PutU32(std::vector<uint8_t>& rkBytes, uint32_t uiValue)
{
    for (int i = 0; i < 4; ++i)
        rkBytes.push_back(static_cast<uint8_t>(uiValue >> (8 * i)));
}

inline void PutString(std::vector<uint8_t>& rkBytes, const char* pcText)
{
    PutU32(rkBytes, static_cast<uint32_t>(std::strlen(pcText)));
    rkBytes.insert(rkBytes.end(), pcText, pcText + std::strlen(pcText));
}

// The class's smallest record as an object: a top-level record of the class whose body is
// zero bytes, for the first length that loads. Null when no length up to the limit loads.
inline NiRef<NiObject> SmallestObject(const char* pcClass)
{
    std::vector<uint8_t> kHeader;
    {
        NiStream kEmpty;
        kEmpty.SaveToMemory(kHeader);
        // The header lines alone: the end marker goes.
        kHeader.resize(kHeader.size() - 4 - std::strlen("End Of File"));
    }
    for (uint32_t uiZeros = 0; uiZeros <= 1024; ++uiZeros) {
        std::vector<uint8_t> kBytes = kHeader;
        PutString(kBytes, "Top Level Object");
        PutString(kBytes, pcClass);
        PutU32(kBytes, 1);
        kBytes.insert(kBytes.end(), uiZeros, 0);
        PutString(kBytes, "End Of File");
        NiStream kStream;
        if (kStream.LoadFromMemory(kBytes.data(), kBytes.size()) && kStream.GetTopLevelCount() == 1)
            return NiRef<NiObject>(kStream.TopLevelObject(0));
    }
    return nullptr;
}

// A node holding a bone and a skin of one bone: on a small shape beside it, or (without
// a shape) in the node's own controller list.
inline NiNode* MakeSkinHolder(NiSkinController* pkSkin, bool bWithShape)
{
    auto* pkHolder = new NiNode;
    auto* pkBone = new NiBone;
    pkHolder->InsertChild(pkBone);
    NiBone* apkBones[1] = {pkBone};
    const NiSkinRecord akRecords[1] = {{0, 0, 0, 1}};
    const NiSkinRecord* apkRecords[1] = {bWithShape ? akRecords : nullptr};
    const uint16_t ausVertices[1] = {0};
    const uint16_t* apusVertices[1] = {bWithShape ? ausVertices : nullptr};
    const uint32_t auiCounts[1] = {bWithShape ? 1u : 0u};
    pkSkin->SetSkin(1, apkBones, auiCounts, apkRecords, apusVertices);
    if (bWithShape) {
        auto* pkVertex = new NiVec3[3]{NiVec3(0, 0, 0), NiVec3(1, 0, 0), NiVec3(0, 1, 0)};
        auto* pusList = new uint16_t[3]{0, 1, 2};
        auto* pkShape = new NiTriShape(new NiTriShapeData(3, pkVertex, nullptr, nullptr, nullptr, 1, pusList));
        pkHolder->InsertChild(pkShape);
        pkSkin->AttachToTarget(pkShape);
    } else {
        pkHolder->AddController(pkSkin);
    }
    return pkHolder;
}

}  // namespace seed_objects
