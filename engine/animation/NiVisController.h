// NiVisController: shows and hides its target object by stepped visibility keys.
#pragma once

#include <cstdint>

#include "engine/animation/NiVisData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiVisController : public NiTimeController {
    NI_DECLARE_CLASS(NiVisController)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiVisController();
    ~NiVisController() override;

    NiVisData* GetVisData() const { return m_spVisData; }
    // Shares the data; the cursor restarts at key 0.
    void SetVisData(NiVisData* pkData);

    // The target's application-culled flag becomes the opposite of the key's visibility.
    void AdvanceTo(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    // A new controller sharing the data.
    NiObject* CreateCopy() override;
    // Record: the controller part, then the data's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    NiRef<NiVisData> m_spVisData;
    uint32_t m_uiLastIdx = 0;
};
