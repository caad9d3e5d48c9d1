#include "game/scene/SceneGraphHelpers.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/animation/NiPathController.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriBasedGeomData.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

NiNode* AsNode(NiObject* pkObject)
{
    return pkObject && pkObject->DerivesFrom(&NiNode::ms_kTypeRecord)
               ? static_cast<NiNode*>(pkObject)
               : nullptr;
}

bool NameContains(const NiObjectNET* pkObject, const char* pcPart)
{
    const char* pcName = pkObject->GetNameText();
    return pcName && std::strstr(pcName, pcPart);
}

void CollectByName(NiAVObject* pkObject, const char* pcPart, ObjectArray& kOut, bool bAnyClass)
{
    if (!pkObject)
        return;
    NiNode* pkNode = AsNode(pkObject);
    if (!bAnyClass && !pkNode)
        return;
    if (NameContains(pkObject, pcPart)) {
        kOut.Add(pkObject);
        return;
    }
    if (!pkNode)
        return;
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
        CollectByName(pkNode->GetChildAt(i), pcPart, kOut, bAnyClass);
}

NiPathController* FirstPathController(const NiObjectNET* pkObject)
{
    for (NiTimeController* pkController = pkObject->FirstController(); pkController;
         pkController = pkController->GetNext()) {
        if (pkController->IsExactly(&NiPathController::ms_kTypeRecord))
            return static_cast<NiPathController*>(pkController);
    }
    return nullptr;
}

void ReportLoadError(const NiStream& kStream, const char* pcFileName)
{
    std::string kLine = "LOAD ERROR: ";
    if (NiStreamErrorText[0])
        kLine += NiStreamErrorText;
    else
        kLine += std::string(pcFileName ? pcFileName : "") + " cannot load file";
    kLine += "\n";
    OutputDebugStringA(kLine.c_str());
    (void)kStream;
}

NiAVObject* AsAVObject(NiObject* pkObject)
{
    return pkObject && pkObject->DerivesFrom(&NiAVObject::ms_kTypeRecord)
               ? static_cast<NiAVObject*>(pkObject)
               : nullptr;
}

// Texture file names compare ignoring case only: "Data\\kart\\a.tga" is "data\\KART\\A.TGA" but
// not "data/kart/a.tga" (the race models and the menu models each name their textures in
// their own form, and the callers ask by that form).
bool SameImageName(const NiImage* pkImage, const char* pcFileName)
{
    const char* pcA = pkImage ? pkImage->GetFileName() : nullptr;
    const char* pcB = pcFileName;
    if (!pcA || !pcB)
        return false;
    auto Fold = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (; *pcA && *pcB; ++pcA, ++pcB) {
        if (Fold(*pcA) != Fold(*pcB))
            return false;
    }
    return *pcA == *pcB;
}

}  // namespace

NiAVObject* FindNodeByName(NiAVObject* pkRoot, const char* pcName)
{
    if (!pkRoot || !pcName)
        return nullptr;
    const char* pcOwn = pkRoot->GetNameText();
    if (pcOwn && std::strcmp(pcOwn, pcName) == 0)
        return pkRoot;
    if (NiNode* pkNode = AsNode(pkRoot)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
            if (NiAVObject* pkHit = FindNodeByName(pkNode->GetChildAt(i), pcName))
                return pkHit;
        }
    }
    return nullptr;
}

void CollectNodesByName(NiAVObject* pkRoot, const char* pcPart, ObjectArray& kOut)
{
    CollectByName(pkRoot, pcPart, kOut, false);
}

void CollectObjectsByName(NiAVObject* pkRoot, const char* pcPart, ObjectArray& kOut)
{
    CollectByName(pkRoot, pcPart, kOut, true);
}

void CollectLights(NiAVObject* pkRoot, NiPtrArray<NiLight>& kOut)
{
    if (!pkRoot)
        return;
    if (pkRoot->DerivesFrom(&NiLight::ms_kTypeRecord))
        kOut.Add(static_cast<NiLight*>(pkRoot));
    if (NiNode* pkNode = AsNode(pkRoot)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            CollectLights(pkNode->GetChildAt(i), kOut);
    }
}

NiRef<NiAVObject> LoadNifFile(const char* pcFileName)
{
    NiStream kStream;
    if (!pcFileName || !kStream.LoadFile(pcFileName)) {
        ReportLoadError(kStream, pcFileName);
        return nullptr;
    }
    if (kStream.GetTopLevelCount() == 0)
        return nullptr;
    return NiRef<NiAVObject>(AsAVObject(kStream.TopLevelObject(0)));
}

NiRef<NiAVObject> LoadNifIntoNode(const char* pcFileName, NiNode* pkParent)
{
    NiStream kStream;
    if (!pcFileName || !kStream.LoadFile(pcFileName)) {
        ReportLoadError(kStream, pcFileName);
        return nullptr;
    }
    NiRef<NiAVObject> spFirst;
    if (kStream.GetTopLevelCount() > 0)
        spFirst = AsAVObject(kStream.TopLevelObject(0));
    for (uint32_t i = 0; i < kStream.GetTopLevelCount(); ++i) {
        NiAVObject* pkObject = AsAVObject(kStream.TopLevelObject(i));
        if (pkObject && pkParent)
            pkParent->InsertChild(pkObject);
    }
    return spFirst;
}

NiPathController* FindPathController(NiObjectNET* pkRoot)
{
    if (!pkRoot)
        return nullptr;
    if (NiPathController* pkHit = FirstPathController(pkRoot))
        return pkHit;
    if (!pkRoot->DerivesFrom(&NiAVObject::ms_kTypeRecord))
        return nullptr;
    auto* pkObject = static_cast<NiAVObject*>(pkRoot);
    for (const NiRefListNode<NiProperty>* pkEntry = &pkObject->GetPropertyList(); pkEntry;
         pkEntry = pkEntry->GetNext()) {
        if (pkEntry->GetItem()) {
            if (NiPathController* pkHit = FirstPathController(pkEntry->GetItem()))
                return pkHit;
        }
    }
    if (NiNode* pkNode = AsNode(pkObject)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
            if (NiPathController* pkHit = FindPathController(pkNode->GetChildAt(i)))
                return pkHit;
        }
    }
    return nullptr;
}

NiPlaneEq OrientedPlaneFromPoints(const NiVec3& kP1, const NiVec3& kP2, const NiVec3& kP3,
                                  const NiVec3& kReference)
{
    NiPlaneEq kPlane;
    kPlane.FromPoints(kP1, kP2, kP3);
    if (kPlane.Distance(kReference) > 0.0f)
        return kPlane;
    NiPlaneEq kFlipped;
    kFlipped.FromPoints(kP3, kP2, kP1);
    return kFlipped;
}

void DetachPropertyTypeFromSubtree(NiAVObject* pkRoot, int iType)
{
    if (!pkRoot)
        return;
    while (pkRoot->DetachPropertyOfType(iType)) {
    }
    if (NiNode* pkNode = AsNode(pkRoot)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            DetachPropertyTypeFromSubtree(pkNode->GetChildAt(i), iType);
    }
}

void DetachPropertyFromSubtree(NiAVObject* pkRoot, const NiProperty* pkProperty)
{
    if (pkProperty)
        DetachPropertyTypeFromSubtree(pkRoot, pkProperty->GetPropertyType());
}

void SetPropertyOnSubtree(NiAVObject* pkRoot, NiProperty* pkProperty)
{
    if (!pkRoot || !pkProperty)
        return;
    NiRef<NiProperty> spKeep = pkProperty;  // the root may hold the only reference
    DetachPropertyFromSubtree(pkRoot, pkProperty);
    pkRoot->AttachProperty(pkProperty);
}

void ReplacePropertyInSubtree(NiAVObject* pkRoot, NiProperty* pkProperty,
                              const NiPtrArray<NiAVObject>* pkExcluded)
{
    if (!pkRoot || !pkProperty)
        return;
    bool bExcluded = false;
    if (pkExcluded) {
        for (uint32_t i = 0; i < pkExcluded->GetSize(); ++i)
            bExcluded = bExcluded || pkExcluded->GetAt(i) == pkRoot;
    }
    const int iType = pkProperty->GetPropertyType();
    if (!bExcluded && pkRoot->FindPropertyOfType(iType)) {
        NiRef<NiProperty> spKeep = pkProperty;
        while (pkRoot->DetachPropertyOfType(iType)) {
        }
        pkRoot->AttachProperty(pkProperty);
    }
    if (NiNode* pkNode = AsNode(pkRoot)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            ReplacePropertyInSubtree(pkNode->GetChildAt(i), pkProperty, pkExcluded);
    }
}

NiProperty* FindPropertyInList(const NiAVObject* pkObject, int iType)
{
    return pkObject ? pkObject->FindPropertyOfType(iType) : nullptr;
}

uint32_t CountTriangles(NiAVObject* pkRoot)
{
    if (!pkRoot)
        return 0;
    if (pkRoot->DerivesFrom(&NiTriShape::ms_kTypeRecord)) {
        NiTriBasedGeomData* pkData = static_cast<NiTriShape*>(pkRoot)->TriData();
        return pkData ? pkData->GetTriangleCount() : 0;
    }
    uint32_t uiSum = 0;
    if (NiNode* pkNode = AsNode(pkRoot)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            uiSum += CountTriangles(pkNode->GetChildAt(i));
    }
    return uiSum;
}

void CollectTextureUses(NiNode* pkNode, const char* pcFileName, TextureUseList& kOut)
{
    if (!pkNode || !pcFileName)
        return;
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        NiAVObject* pkChild = pkNode->GetChildAt(i);
        if (!pkChild)
            continue;
        for (const NiRefListNode<NiProperty>* pkEntry = &pkChild->GetPropertyList(); pkEntry;
             pkEntry = pkEntry->GetNext()) {
            NiProperty* pkProperty = pkEntry->GetItem();
            if (!pkProperty)
                continue;
            if (pkProperty->GetPropertyType() == NiProperty::TEXTURE) {
                auto* pkTexture = static_cast<NiTextureProperty*>(pkProperty);
                if (SameImageName(pkTexture->GetImage(), pcFileName))
                    kOut.push_back({pkTexture, nullptr});
            } else if (pkProperty->GetPropertyType() == NiProperty::MULTI_TEXTURE) {
                auto* pkMulti = static_cast<NiMultiTextureProperty*>(pkProperty);
                for (uint32_t m = 4; m < pkMulti->GetMapCount(); ++m) {
                    NiMultiTextureMap* pkMap = pkMulti->GetMap(m);
                    if (pkMap && SameImageName(pkMap->m_spImage, pcFileName))
                        kOut.push_back({nullptr, pkMap});
                }
            }
        }
        if (NiNode* pkChildNode = AsNode(pkChild))
            CollectTextureUses(pkChildNode, pcFileName, kOut);
    }
}

void ReplaceTextureImages(const TextureUseList& kUses, NiImage* pkImage)
{
    if (!pkImage)
        return;
    for (const TextureUse& kUse : kUses) {
        if (kUse.m_pkProperty)
            kUse.m_pkProperty->SetImage(pkImage);
        else if (kUse.m_pkMap)
            kUse.m_pkMap->m_spImage = pkImage;
    }
}
