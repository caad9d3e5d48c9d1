// NiAccumulator: the base of the objects that collect shapes during a camera's scene walk
// and draw them, sorted, at its end.
#pragma once

#include <cstdint>

#include "engine/core/NiObject.h"

class NiAVObject;
class NiCamera;

// One object an accumulator collected: the object, held, and the camera's inactive-plane
// mask at the time, so that the deferred draw gets the clip planes it had then. Made by
// NiCamera::MakeSortNode, freed by NiSortNode::Free (both use a process-wide free list).
struct NiSortNode {
    NiAVObject* m_pkObject = nullptr;  // one counted reference while the node is in use
    uint32_t m_auiInactivePlanes[4] = {0, 0, 0, 0};
    NiSortNode* m_pkNext = nullptr;    // pool link (free list) or a user's own list link

    // A node holding a reference to pkObject with the given mask.
    static NiSortNode* Make(NiAVObject* pkObject, const uint32_t auiMask[4]);
    // Releases the object reference and returns the node to the free list.
    static void Free(NiSortNode* pkNode);
};

class NiAccumulator : public NiObject {
    NI_DECLARE_CLASS(NiAccumulator)

public:
    NiAccumulator() = default;
    ~NiAccumulator() override = default;

    // Abstract: a copy is made by the concrete classes; the base answers null. The
    // stream, comparison and debug operations are NiObject's.
    NiObject* CreateCopy() override;

    // False when a collection is already under way (the first camera stays); otherwise
    // remembers the camera and answers true.
    virtual bool BeginCollect(NiCamera* pkCamera);
    // Derived classes draw what they collected, then call this, which forgets the camera.
    virtual void EndCollect();
    // True when the accumulator keeps the object to draw it at EndCollect; the caller then
    // must not draw it now.
    virtual bool TakeObject(NiAVObject* pkObject) = 0;

    // The camera of the collection under way, or null.
    NiCamera* GetCamera() const { return m_pkCamera; }

protected:
    NiCamera* m_pkCamera = nullptr;  // not counted
};
