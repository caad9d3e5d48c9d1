// NiVertWeightsExtraData: extra data holding one weight per vertex of its owner.
#pragma once

#include <cstdint>

#include "engine/core/NiExtraData.h"

class NiVertWeightsExtraData : public NiExtraData {
    NI_DECLARE_CLASS(NiVertWeightsExtraData)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiVertWeightsExtraData() = default;
    ~NiVertWeightsExtraData() override;

    uint16_t GetWeightCount() const { return m_usWeightCount; }
    const float* GetWeights() const { return m_pWeights; }
    // Copies the weights (none for a count of 0).
    void SetWeights(uint16_t usCount, const float* pfWeights);

    NiObject* CreateCopy() override;
    // Record: the extra-data record, u16 count, then count floats.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usWeightCount = 0;
    float* m_pWeights = nullptr;
};
