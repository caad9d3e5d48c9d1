// Scene-graph walks of the kart code.
#include "game/scene/KartNodeTools.h"

#include "game/scene/SceneGraphHelpers.h"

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

}  // namespace kartnodes
