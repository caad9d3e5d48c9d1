// Scene-graph walks of the kart code.
#include "game/scene/KartNodeTools.h"

#include "game/scene/SceneGraphHelpers.h"

#include <cctype>
#include <cstring>

#include "engine/core/NiImage.h"
#include "engine/core/NiTextureProperty.h"

namespace kartnodes {

void ForEachObject(NiAVObject* pkRoot, const std::function<void(NiAVObject*)>& kVisit) {
    if (!pkRoot) return;
    // An explicit stack: loaded models may be deep.
    std::vector<NiAVObject*> kStack{pkRoot};
    while (!kStack.empty()) {
        NiAVObject* pkObject = kStack.back();
        kStack.pop_back();
        kVisit(pkObject);
        if (auto* pkNode = dynamic_cast<NiNode*>(pkObject)) {
            for (uint32_t i = pkNode->GetChildCount(); i-- > 0;) {
                if (NiAVObject* pkChild = pkNode->GetChildAt(i)) kStack.push_back(pkChild);
            }
        }
    }
}

NiAVObject* Find(NiAVObject* pkRoot, const char* pcName) {
    return FindNodeByName(pkRoot, pcName);
}

NiNode* FindNode(NiAVObject* pkRoot, const char* pcName) {
    return dynamic_cast<NiNode*>(Find(pkRoot, pcName));
}

NiRef<NiAVObject> Detach(NiAVObject* pkObject) {
    NiRef<NiAVObject> spHeld = pkObject;
    if (pkObject && pkObject->GetParent()) pkObject->GetParent()->RemoveChild(pkObject);
    return spHeld;
}

void ReplacePropertyInSubtree(NiAVObject* pkRoot, NiProperty* pkProperty) {
    ::ReplacePropertyInSubtree(pkRoot, pkProperty, nullptr);
}

void DetachPropertyTypeFromSubtree(NiAVObject* pkRoot, int iType) {
    ::DetachPropertyTypeFromSubtree(pkRoot, iType);
}

namespace {
bool SameTextureName(const char* pcA, const char* pcB) {
    if (!pcA || !pcB) return false;
    for (; *pcA && *pcB; ++pcA, ++pcB) {
        char a = *pcA == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*pcA)));
        char b = *pcB == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*pcB)));
        if (a != b) return false;
    }
    return *pcA == *pcB;
}
}  // namespace

std::vector<NiTextureProperty*> CollectTextureUses(NiAVObject* pkRoot, const char* pcFileName) {
    std::vector<NiTextureProperty*> kUses;
    ForEachObject(pkRoot, [&](NiAVObject* pkObject) {
        auto* pkTexture =
            static_cast<NiTextureProperty*>(pkObject->FindPropertyOfType(NiProperty::TEXTURE));
        if (pkTexture && pkTexture->GetImage() &&
            SameTextureName(pkTexture->GetImage()->GetFileName(), pcFileName)) {
            kUses.push_back(pkTexture);
        }
    });
    return kUses;
}

void ReplaceTextureImages(const std::vector<NiTextureProperty*>& kUses, NiImage* pkImage) {
    if (!pkImage) return;
    for (NiTextureProperty* pkUse : kUses) pkUse->SetImage(pkImage);
}

}  // namespace kartnodes
