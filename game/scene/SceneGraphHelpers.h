// Scene-graph helpers: the one way the game searches and edits loaded models. Every walk
// is depth first, an object before its children, children in index order (empty slots
// skipped), and the first hit wins. Node names compare exactly; texture file names
// without regard to case. Plain-pointer results carry no reference.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiPlaneEq.h"
#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRef.h"
#include "game/shell/ScriptArray.h"

class NiImage;
class NiLight;
class NiObjectNET;
class NiPathController;
class NiProperty;
class NiTextureProperty;
struct NiMultiTextureMap;

using ObjectArray = ScriptArray<NiObjectNET*>;

// One place a texture image is used: a texture property, or one map of a multi-texture
// property (exactly one of the two is set).
struct TextureUse {
    NiTextureProperty* m_pkProperty = nullptr;
    NiMultiTextureMap* m_pkMap = nullptr;
};
using TextureUseList = std::vector<TextureUse>;

NiAVObject* FindNodeByName(NiAVObject* pkRoot, const char* pcName);
// Every node whose name contains the text; a matching node's subtree is not searched.
void CollectNodesByName(NiAVObject* pkRoot, const char* pcPart, ObjectArray& kOut);
// Every named object of any class whose name contains the text (same pruning).
void CollectObjectsByName(NiAVObject* pkRoot, const char* pcPart, ObjectArray& kOut);
void CollectLights(NiAVObject* pkRoot, NiPtrArray<NiLight>& kOut);

// Top-level object 0 of the file when it is an AV object (one reference for the caller);
// null with a "LOAD ERROR: ..." debug line when the file cannot be read.
NiRef<NiAVObject> LoadNifFile(const char* pcFileName);
// Attaches every top-level AV object of the file to the parent; answers object 0 as above.
NiRef<NiAVObject> LoadNifIntoNode(const char* pcFileName, NiNode* pkParent);

// The first controller of exactly the path-controller class: own controllers, then the
// properties' controllers, then the children.
NiPathController* FindPathController(NiObjectNET* pkRoot);

// The plane through the three points whose positive side holds the reference point; a
// reference on the plane gives the plane through (p3, p2, p1).
NiPlaneEq OrientedPlaneFromPoints(const NiVec3& kP1, const NiVec3& kP2, const NiVec3& kP3,
                                  const NiVec3& kReference);

void DetachPropertyFromSubtree(NiAVObject* pkRoot, const NiProperty* pkProperty);
void DetachPropertyTypeFromSubtree(NiAVObject* pkRoot, int iType);
// Removes the property's type from the whole subtree, then puts the property on the root.
void SetPropertyOnSubtree(NiAVObject* pkRoot, NiProperty* pkProperty);
// Every object carrying a property of that type, and not in the exclusion array, gets the
// given property in its place (exclusion covers single objects, not subtrees).
void ReplacePropertyInSubtree(NiAVObject* pkRoot, NiProperty* pkProperty,
                              const NiPtrArray<NiAVObject>* pkExcluded);
NiProperty* FindPropertyInList(const NiAVObject* pkObject, int iType);
uint32_t CountTriangles(NiAVObject* pkRoot);

// Texture uses below the node (the node itself is not examined); multi-texture maps from
// index 4 on only. Names compare ignoring case only: a backslash never matches a slash.
void CollectTextureUses(NiNode* pkNode, const char* pcFileName, TextureUseList& kOut);
// Every use gets the image; a null image (a texture that could not be loaded) leaves the
// uses as they are.
void ReplaceTextureImages(const TextureUseList& kUses, NiImage* pkImage);
