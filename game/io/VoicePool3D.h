// VoicePool3D: the positional voices of a provider, reused when stopped, and taken from a
// lower-priority voice when the provider has no voice left.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/sound/NiProvider_Info.h"
#include "game/io/PositionalVoice.h"

class SampleData;

class VoicePool3D {
public:
    explicit VoicePool3D(NiProvider_Info* pkProvider) : m_spProvider(pkProvider) {}

    // A voice for the sample with the priority (volume = the effect scale), or null.
    PositionalVoice* Play(SampleData& kSample, uint8_t ucPriority, float fEffectScale);
    std::size_t GetVoiceCount() const { return m_kVoices.size(); }
    const std::vector<std::unique_ptr<PositionalVoice>>& GetVoices() const { return m_kVoices; }

private:
    std::unique_ptr<PositionalVoice> MakeVoice(SampleData& kSample, uint8_t ucPriority,
                                               float fEffectScale);

    NiRef<NiProvider_Info> m_spProvider;
    float m_fEffectsLevel = 0.0f;
    std::vector<std::unique_ptr<PositionalVoice>> m_kVoices;
};
