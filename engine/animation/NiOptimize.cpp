// Scene optimiser: collapsing single-child chains, multi-material markers, geometry clean-up.
#include "engine/animation/NiOptimize.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiMorphController.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRefArray.h"
#include "engine/core/NiTimeController.h"
#include "engine/geometry/NiTriShape.h"

namespace {

// The kinds of controller of which an object keeps at most one when controllers move
// down. Matched by class name along the type-record chain (the same test as DerivesFrom),
// so that kinds whose classes live in libraries above this one still count.
constexpr const char* CONTROLLER_KINDS[] = {
    "NiAlphaController",      "NiAnimBlender",          "NiFlipController",
    "NiFloatController",      "NiKeyframeController",   "NiKeyframeManager",
    "NiLightColorController", "NiLookAtController",     "NiMorphController",
    "NiMorpherController",    "NiMaterialColorController", "NiPathController",
    "NiParticleSystemController", "NiRollController",   "NiVisController",
    "NiIKController",         "NiTriShapeSkinController", "NiBezierSkinController",
};

bool DerivesFromClassNamed(const NiObject* pkObject, const char* pcClassName) {
    for (const NiTypeRecord* p = pkObject->GetTypeRecord(); p; p = p->GetBase()) {
        if (std::strcmp(p->GetClassName(), pcClassName) == 0) return true;
    }
    return false;
}

bool ControllersConflict(const NiTimeController* pkA, const NiTimeController* pkB) {
    for (const char* pcKind : CONTROLLER_KINDS) {
        if (DerivesFromClassNamed(pkA, pcKind) && DerivesFromClassNamed(pkB, pcKind))
            return true;
    }
    return false;
}

bool ConflictsWithAnyOf(const NiTimeController* pkController, const NiObjectNET* pkObject) {
    for (const NiTimeController* q = pkObject->FirstController(); q; q = q->GetNext()) {
        if (ControllersConflict(pkController, q)) return true;
    }
    return false;
}

// A plain NiExtraData record whose bytes up to the first zero (or the end of the record)
// are "fiducial".
bool IsFiducialRecord(const NiExtraData* pkRecord) {
    if (!pkRecord->IsExactly(&NiExtraData::ms_kTypeRecord) || !pkRecord->GetData()) return false;
    const uint32_t uiLength = sizeof(SG_FIDUCIAL_TEXT) - 1;
    if (pkRecord->GetSize() < uiLength) return false;
    const uint8_t* pucBytes = pkRecord->GetData();
    return std::memcmp(pucBytes, SG_FIDUCIAL_TEXT, uiLength) == 0 &&
           (pkRecord->GetSize() == uiLength || pucBytes[uiLength] == 0);
}

bool HasFiducialMarker(const NiObjectNET* pkObject) {
    for (const NiExtraData* p = pkObject->FirstExtraData(); p; p = p->GetNext()) {
        if (IsFiducialRecord(p)) return true;
    }
    return false;
}

bool HasEffects(const NiNode* pkNode) { return !pkNode->GetEffectList().IsEmpty(); }

// Controllers that write their target's local transform. Moved onto a child, they
// overwrite the child's own offset: a node carrying one is dissolved only when its child's
// local transform is the identity (and nothing animates the child's).
constexpr const char* TRANSFORM_KINDS[] = {
    "NiKeyframeController", "NiPathController", "NiLookAtController",
    "NiRollController",     "NiAnimBlender",    "NiIKController",
};

bool HasTransformController(const NiObjectNET* pkObject) {
    for (const NiTimeController* p = pkObject->FirstController(); p; p = p->GetNext()) {
        for (const char* pcKind : TRANSFORM_KINDS) {
            if (DerivesFromClassNamed(p, pcKind)) return true;
        }
    }
    return false;
}

bool HasIdentityTransform(const NiAVObject* pkObject) {
    constexpr float EPSILON = 1e-6f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float fWanted = r == c ? 1.0f : 0.0f;
            if (std::fabs(pkObject->m_localRotate.GetEntry(r, c) - fWanted) > EPSILON) return false;
        }
    }
    const NiVec3& kT = pkObject->m_localTranslate;
    return std::fabs(kT.x) <= EPSILON && std::fabs(kT.y) <= EPSILON && std::fabs(kT.z) <= EPSILON &&
           std::fabs(pkObject->m_fLocalScale - 1.0f) <= EPSILON;
}

// What other objects of the scene hold of its nodes without owning them: objects read
// through plain pointers (a look-at controller's object, a skin's bones) and the object
// names keyframe sequences attach their controllers to. Such a node must not be freed or
// lose its name.
struct SceneLinks {
    std::unordered_set<const NiObject*> kObjects;
    std::unordered_set<std::string> kNames;

    bool Pins(const NiNode* pkNode) const {
        if (kObjects.count(pkNode)) return true;
        const char* pcName = pkNode->GetNameText();
        return pcName && kNames.count(pcName);
    }

    void CollectFrom(NiObjectNET* pkObject) {
        // Iterative walk: scene trees may be deep.
        std::vector<NiObjectNET*> kPending{pkObject};
        while (!kPending.empty()) {
            NiObjectNET* pkNext = kPending.back();
            kPending.pop_back();
            for (const NiTimeController* p = pkNext->FirstController(); p; p = p->GetNext()) {
                p->ForEachUnownedLink([this](const NiObject* pkLinked) { kObjects.insert(pkLinked); });
                if (const auto* pkManager = NiCastTo<NiKeyframeManager>(p)) {
                    pkManager->ForEachSequence([this](NiKeyframeSequence* pkSequence) {
                        for (uint32_t i = 0; i < pkSequence->GetNumObjects(); ++i) {
                            if (const char* pcName = pkSequence->GetObjectName(i)) kNames.insert(pcName);
                        }
                    });
                }
            }
            pkNext->ForEachSubtreeMember([&kPending](NiObjectNET* pkMember) {
                if (pkMember) kPending.push_back(pkMember);
            });
        }
    }
};

// The links of the whole scene holding the node: the walk starts at its topmost ancestor,
// so links from outside the collapsed subtree count too.
SceneLinks CollectSceneLinks(NiNode* pkNode) {
    NiNode* pkTop = pkNode;
    while (pkTop->GetParent()) pkTop = pkTop->GetParent();
    SceneLinks kLinks;
    kLinks.CollectFrom(pkTop);
    return kLinks;
}

bool CanFoldScales(float fNodeScale, float fChildScale) { return fNodeScale * fChildScale > 0.0f; }

// Empties a node's child array, high-water count included. NiNode offers no public
// operation for it; the member is reached through a pointer to member of a derived class,
// which names the NiNode member itself.
class ChildArrayAccess : public NiNode {
public:
    static NiRefArray<NiAVObject>& Of(NiNode* pkNode) {
        return pkNode->*(&ChildArrayAccess::m_kChildren);
    }
};

}  // namespace

void SgCollectSingleChildNodes(NiNode* pkNode, NiPtrArray<NiNode>& kNodes) {
    if (!pkNode) return;
    if (pkNode->GetUsedChildCount() == 1) kNodes.PutAtGrowing(kNodes.GetSize(), pkNode);
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        if (NiNode* pkChild = NiCastTo<NiNode>(pkNode->GetChildAt(i)))
            SgCollectSingleChildNodes(pkChild, kNodes);
    }
}

namespace {

bool CollapseNode(NiNode* pkNode, const SceneLinks& kLinks);

// A node of a derived class gives its child slots a meaning (a switch index, a level of
// detail, a side of a plane): each dissolved child is replaced by its own child in the
// same slot, and empty slots stay.
void CollapseChildrenInPlace(NiNode* pkNode, const SceneLinks& kLinks) {
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        NiNode* pkChildNode = NiCastTo<NiNode>(pkNode->GetChildAt(i));
        if (!pkChildNode || !CollapseNode(pkChildNode, kLinks)) continue;
        NiRef<NiAVObject> spGrandChild;
        for (uint32_t j = 0; j < pkChildNode->GetChildCount() && !spGrandChild; ++j)
            spGrandChild = pkChildNode->RemoveChildAt(j);
        pkNode->ReplaceChildAt(i, spGrandChild);  // the pass-through node is released here
    }
}

// A plain node: children and the children of dissolved children are taken out in order
// and appended again, without holes.
void CollapseChildrenInOrder(NiNode* pkNode, const SceneLinks& kLinks) {
    NiRefArray<NiAVObject> kKept(1, 1);
    // Removing the last entry lowers the child count, which ends the walk.
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        NiAVObject* pkChild = pkNode->GetChildAt(i);
        if (!pkChild) continue;
        NiNode* pkChildNode = NiCastTo<NiNode>(pkChild);
        if (pkChildNode && CollapseNode(pkChildNode, kLinks)) {
            for (uint32_t j = 0; j < pkChildNode->GetChildCount(); ++j) {
                if (NiRef<NiAVObject> spGrandChild = pkChildNode->RemoveChildAt(j))
                    kKept.Add(spGrandChild);
            }
            pkNode->RemoveChildAt(i);  // the pass-through node is released here
        } else {
            kKept.Add(pkNode->RemoveChildAt(i));
        }
    }
    ChildArrayAccess::Of(pkNode).RemoveAll();
    for (uint32_t i = 0; i < kKept.GetSize(); ++i) pkNode->InsertChild(kKept.GetAt(i), false);
    kKept.RemoveAll();
}

bool CollapseNode(NiNode* pkNode, const SceneLinks& kLinks) {
    if (pkNode->IsExactly(&NiNode::ms_kTypeRecord)) CollapseChildrenInOrder(pkNode, kLinks);
    else CollapseChildrenInPlace(pkNode, kLinks);

    if (pkNode->GetUsedChildCount() != 1 || HasFiducialMarker(pkNode) ||
        !pkNode->IsExactly(&NiNode::ms_kTypeRecord) || HasEffects(pkNode) || kLinks.Pins(pkNode))
        return false;
    NiAVObject* pkOnlyChild = nullptr;
    for (uint32_t i = 0; i < pkNode->GetChildCount() && !pkOnlyChild; ++i)
        pkOnlyChild = pkNode->GetChildAt(i);
    if (!CanFoldScales(pkNode->m_fLocalScale, pkOnlyChild->m_fLocalScale)) return false;
    if (HasTransformController(pkNode) &&
        (!HasIdentityTransform(pkOnlyChild) || HasTransformController(pkOnlyChild)))
        return false;
    SgPushPropertiesDown(pkNode, pkOnlyChild);
    SgFoldTransform(pkNode, pkOnlyChild);
    SgMoveControllers(pkNode, pkOnlyChild);
    return true;
}

}  // namespace

bool SgCollapseNode(NiNode* pkNode) {
    if (!pkNode) return false;
    return CollapseNode(pkNode, CollectSceneLinks(pkNode));
}

void SgPushPropertiesDown(NiNode* pkNode, NiAVObject* pkChild) {
    if (!pkNode || !pkChild) return;
    for (int iType = 0; iType < NiProperty::MAX_TYPES; ++iType) {
        NiProperty* pkProperty = pkNode->FindPropertyOfType(iType);
        if (pkProperty && !pkChild->FindPropertyOfType(iType)) pkChild->AttachProperty(pkProperty);
    }
}

void SgFoldTransform(NiNode* pkNode, NiAVObject* pkChild) {
    if (!pkNode || !pkChild) return;
    const float fScale = pkNode->m_fLocalScale * pkChild->m_fLocalScale;
    if (!CanFoldScales(pkNode->m_fLocalScale, pkChild->m_fLocalScale)) return;
    const NiMat3& kRn = pkNode->m_localRotate;
    pkChild->m_localTranslate =
        pkNode->m_localTranslate + kRn.TimesVector(pkChild->m_localTranslate) * pkNode->m_fLocalScale;
    pkChild->m_localRotate = kRn * pkChild->m_localRotate;
    pkChild->m_fLocalScale = fScale;
}

void SgMoveControllers(NiNode* pkNode, NiAVObject* pkChild) {
    if (!pkNode || !pkChild) return;
    NiTimeController* pkNext = nullptr;
    for (NiTimeController* v = pkNode->FirstController(); v; v = pkNext) {
        pkNext = v->GetNext();
        if (ConflictsWithAnyOf(v, pkChild)) continue;
        // The node's list may hold the only reference: keep the controller alive between
        // leaving that list and joining the child's.
        NiRef<NiTimeController> spKeep(v);
        pkNode->UnlinkController(v);
        pkChild->AddController(v);
        if (v->GetTarget() == pkNode) v->AttachToTarget(pkChild);
    }
}

namespace {

bool DissolveMultiMaterialNodes(NiNode* pkNode, const SceneLinks& kLinks) {
    const char* pcName = pkNode->GetNameText();
    if (pcName && std::strcmp(pcName, SG_MULTI_MATERIAL_NODE_NAME) == 0) {
        NiNode* pkParent = pkNode->GetParent();
        // Effects attached to the marker would stop reaching its children at the parent. A
        // parent of a derived class gives its slots a meaning (and a BSP node refuses a
        // third child): the children would be lost or change role. A node other objects
        // hold must not be freed.
        if (!pkParent || HasEffects(pkNode) || !pkParent->IsExactly(&NiNode::ms_kTypeRecord) ||
            kLinks.Pins(pkNode))
            return false;
        // The parent's child array holds the node; keep it until this call is done.
        NiRef<NiNode> spKeep(pkNode);
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
            if (NiAVObject* pkChild = pkNode->GetChildAt(i)) pkParent->InsertChild(pkChild, false);
        }
        pkParent->RemoveChild(pkNode);
        return true;
    }
    // The count is read again at every step: children appended during the walk are visited.
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        if (NiNode* pkChild = NiCastTo<NiNode>(pkNode->GetChildAt(i)))
            DissolveMultiMaterialNodes(pkChild, kLinks);
    }
    return false;
}

// Morph targets index the shape's vertices as they are: welding would leave them pointing
// past a shorter vertex array.
bool HasMorphData(const NiTriShape* pkShape) {
    for (NiTimeController* p = pkShape->FirstController(); p; p = p->GetNext()) {
        if (NiCastTo<NiMorpherController>(p) || NiCastTo<NiMorphController>(p)) return true;
    }
    return false;
}

}  // namespace

bool SgDissolveMultiMaterialNodes(NiNode* pkNode) {
    if (!pkNode) return false;
    return DissolveMultiMaterialNodes(pkNode, CollectSceneLinks(pkNode));
}

void SgCleanGeometry(NiNode* pkNode) {
    if (!pkNode) return;
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        NiAVObject* pkChild = pkNode->GetChildAt(i);
        if (NiNode* pkChildNode = NiCastTo<NiNode>(pkChild)) {
            SgCleanGeometry(pkChildNode);
        } else if (NiTriShape* pkShape = NiCastTo<NiTriShape>(pkChild)) {
            if (pkShape->RemoveDegenerateTriangles()) pkNode->RemoveChild(pkShape);
            else if (!HasMorphData(pkShape)) pkShape->WeldVertices();
        }
    }
}
