// NiKeyframeController: plays the rotation, position and scale keys of an NiKeyframeData
// on the local transform of a scene-graph object.
#pragma once

#include <cstdint>

#include "engine/animation/NiKeyframeData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiKeyframeController : public NiTimeController {
    NI_DECLARE_CLASS(NiKeyframeController)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiKeyframeController();
    ~NiKeyframeController() override;

    NiKeyframeData* GetKeyframeData() const { return m_spKeyframeData; }
    // Shares the data; the cursors restart at key 0.
    void SetKeyframeData(NiKeyframeData* pkData);

    // Replace one sequence of the data (creating empty data first when there is none). The
    // records become the data's; the matching cursor restarts at 0; with bRecompute the
    // key-time range is recomputed from every sequence.
    void SetRotationKeys(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t eType, bool bRecompute);
    void SetPositionKeys(NiPosKey** ppkKeys, uint32_t uiNumKeys, uint32_t eType, bool bRecompute);

    // Low key time = the earliest first key and high key time = the latest last key over
    // the sequences present (Euler keys: over the axis sequences of the first record);
    // (+FLT_MAX, -FLT_MAX) without keys.
    void RecomputeKeyTimeRange();

    uint32_t GetRotationCursor() const { return m_uiLastRotIdx; }
    uint32_t GetPositionCursor() const { return m_uiLastPosIdx; }
    uint32_t GetScaleCursor() const { return m_uiLastScaleIdx; }

    // Evaluates the sequences at the local time and writes rotation, translation and the
    // absolute value of the scale into the target's local transform. Nothing when inactive,
    // without a target, or for the time handled last.
    void AdvanceTo(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    // Shares the data; cursors at 0; the key-time range recomputed from the data.
    NiObject* CreateCopy() override;
    // Record: the controller part, then the data's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The controller part, then both without data or with equal data.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // The controller's lines, then the header.
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    uint32_t m_uiLastRotIdx = 0;
    uint32_t m_uiLastPosIdx = 0;
    uint32_t m_uiLastScaleIdx = 0;
    NiRef<NiKeyframeData> m_spKeyframeData;
};
