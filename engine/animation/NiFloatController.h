// NiFloatController: abstract base of the controllers driven by one NiFloatData sequence.
#pragma once

#include <cstdint>

#include "engine/animation/NiFloatData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiFloatController : public NiTimeController {
    NI_DECLARE_CLASS(NiFloatController)
public:
    NiFloatController();
    ~NiFloatController() override;

    NiFloatData* GetFloatData() const { return m_spFloatData; }
    // Shares the data; the cursor restarts at key 0.
    void SetFloatData(NiFloatData* pkData);
    // Count, key type and keys of the data; (0, 0, none) without data.
    void GetKeys(uint32_t& ruiNumKeys, uint32_t& reType, NiFloatKey**& rppkKeys) const;

    // Abstract: no copy of its own.
    NiObject* CreateCopy() override;
    // Record: the controller part, then the data's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The controller part, then both without data or with equal data.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // The controller's lines, the class header and the key count.
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // The controller's members, then the copy shares the data.
    void CopyMembers(NiFloatController* pkCopy) const;
    // Common first step of AdvanceTo: false when inactive, for the time handled last,
    // without a target or without keys; otherwise the value at the local time.
    bool EvaluateAt(float fTime, float& rfValue);

    uint32_t m_uiLastIdx = 0;
    NiRef<NiFloatData> m_spFloatData;
};
