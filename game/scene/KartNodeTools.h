// Small scene-graph walks the kart code uses on loaded kart models: depth first, a node
// before its children, children in index order.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

namespace kartnodes {

// Visits every object of the subtree.
void ForEachObject(NiAVObject* pkRoot, const std::function<void(NiAVObject*)>& kVisit);
// The first object of the subtree with the name, or null.
NiAVObject* Find(NiAVObject* pkRoot, const char* pcName);
NiNode* FindNode(NiAVObject* pkRoot, const char* pcName);
// Takes the object out of its parent (it lives on while the caller holds it).
NiRef<NiAVObject> Detach(NiAVObject* pkObject);
// Every object that carries a property of the new one's type gets the new one in its place.
void ReplacePropertyInSubtree(NiAVObject* pkRoot, NiProperty* pkProperty);
// Removes every property of the type from the subtree.
void DetachPropertyTypeFromSubtree(NiAVObject* pkRoot, int iType);

}  // namespace kartnodes
