// Scene optimiser: operations that simplify a freshly loaded scene graph. They dissolve
// plain nodes that only pass one child through (handing their properties, transform and
// controllers down to it), remove the marker nodes of multi-material exports and drop
// triangle shapes with no triangles left. They keep no state; the caller updates
// transforms, bounds and property states afterwards.
#pragma once

#include "engine/core/NiPtrArray.h"

class NiAVObject;
class NiNode;

// Text of the plain extra-data record that keeps a node from being dissolved.
inline constexpr char SG_FIDUCIAL_TEXT[] = "fiducial";
// Name of the marker nodes of multi-material exports.
inline constexpr char SG_MULTI_MATERIAL_NODE_NAME[] = "__NBW_MultiMtl_Node";

// Appends (at the array's size) every node of the subtree whose used child count is
// exactly 1, the node itself first, then its child nodes in child order. Plain pointers.
void SgCollectSingleChildNodes(NiNode* pkNode, NiPtrArray<NiNode>& kNodes);

// Replaces every chain of dissolvable single-child nodes below the node by its lowest
// member, which inherits the properties, transform and controllers of the nodes above it.
// A plain node's children keep their relative order and are re-appended without holes; in
// a node of a derived class (switch, level of detail, BSP...) whose slots carry meaning,
// the lowest member takes the slot of the chain it replaces and empty slots stay. A node is
// dissolvable when it has exactly one child, is exactly an NiNode, carries no "fiducial"
// record, has no dynamic effects (they would stop reaching the subtree), its scale times
// its child's is above 0 (a mirrored pair cannot be folded into one positive scale), no
// object of the scene holds it without owning it (a look-at controller's object, a skin
// bone, a name a keyframe sequence attaches to), and, when a controller writes its
// transform, its child's local transform is the identity and not animated (the moved
// controller overwrites the child's transform).
// When the node passed in is dissolvable its properties, transform and controllers are
// handed to its child too, and the answer is true: the caller may then dissolve it (it
// still has its own transform, so a caller that keeps it gets the transform twice).
bool SgCollapseNode(NiNode* pkNode);

// Adds each property of the node to the child when the child has none of its type (the
// property is shared, not copied).
void SgPushPropertiesDown(NiNode* pkNode, NiAVObject* pkChild);

// Makes the child's local transform the composition of the node's and its own. Nothing
// changes when the product of the two scales is not above 0: such a composition has no
// positive uniform scale.
void SgFoldTransform(NiNode* pkNode, NiAVObject* pkChild);

// Moves each controller of the node, in list order, to the head of the child's list
// unless it conflicts with a controller already there (both of one controller kind); a
// moved controller that animated the node animates the child.
void SgMoveControllers(NiNode* pkNode, NiAVObject* pkChild);

// A node named "__NBW_MultiMtl_Node" hands its children to its parent (appended, in
// child order) and is removed from it: true. A marker node stays (false) without a parent,
// under a parent of a derived class (whose slots carry meaning, or which refuses children),
// with dynamic effects, or when another object of the scene holds it without owning it. Other nodes pass the call to their child nodes (false).
bool SgDissolveMultiMaterialNodes(NiNode* pkNode);

// Removes the degenerate triangles of every triangle shape of the subtree; a shape with no
// triangle left is removed from its parent, the others get their equal vertices welded.
void SgCleanGeometry(NiNode* pkNode);
