// CTrackBillboards: the track's "billboard" models as camera-facing, additively glowing
// nodes in an overlay scene drawn after the world, each spun slowly as the camera moves.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

class CRaceCamera;
class NiBillboardNode;
class NiRender;

class CTrackBillboards {
public:
    // Tracks whose billboards stay still.
    static bool IsStillTrack(int iTrackIndex) { return iTrackIndex == 4 || iTrackIndex == 8; }

    // Makes the overlay root the camera's overlay scene, with the additive property set.
    CTrackBillboards(CRaceCamera* pkCamera, NiRender* pkRenderer, int iTrackIndex);
    // Takes the overlay off the camera when it is still this one's.
    ~CTrackBillboards();
    CTrackBillboards(const CTrackBillboards&) = delete;
    CTrackBillboards& operator=(const CTrackBillboards&) = delete;

    // Dithering, modulated bilinear texturing, blending of the source colour onto the
    // frame (added when additive), an alpha test above 4, depth test without writes.
    static void SetupProperties(NiAVObject* pkObject, bool bAdditive);

    // Moves the model's first child under a new camera-facing node of the overlay, placed
    // where the model was; the model leaves its parent with its other children (the parent
    // is updated by Finish, once for all billboards). Answers the new node (null for a
    // model without children).
    NiBillboardNode* AddBillboard(NiNode* pkModel);
    // Updates the parents the models left, each once (none below another of them); images
    // kept in 16-bit with one alpha bit become 32-bit where the device is not true colour;
    // the overlay is then updated.
    void Finish();
    // Turns each billboard's child about z by the camera's position and its own phase.
    void Update(float fTime);

    NiNode* GetRoot() const { return m_spRoot; }
    size_t GetCount() const { return m_kEntries.size(); }
    NiBillboardNode* GetBillboard(size_t i) const { return m_kEntries[i].first; }
    float GetPhase(size_t i) const { return m_kEntries[i].second; }

private:
    NiRef<NiNode> m_spRoot;
    CRaceCamera* m_pkCamera;
    NiRender* m_pkRenderer;
    std::vector<std::pair<NiBillboardNode*, float>> m_kEntries;
    // Parents that models left since the last Finish.
    std::vector<NiRef<NiNode>> m_kLeftParents;
    int m_iTrackIndex;
};
