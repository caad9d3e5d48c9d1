// CGameSoundManager: the game's layer over the engine sound library: start-up and provider
// choice, 256 numbered non-positional sounds and streams, 256 numbered positional samples
// with a voice pool, music and effect volumes, and a listener that follows a camera.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiRef.h"
#include "game/io/PositionalVoice.h"
#include "game/io/SampleData.h"
#include "game/io/Sound2D.h"
#include "game/io/VoicePool3D.h"

class NiListener;
class NiProvider_Info;
class NiSoundSystem;

class CGameSoundManager {
public:
    // Numbered sounds: ids 0-255 in each table; other ids are refused.
    static constexpr int SLOT_COUNT = 256;
    // The part of a provider name that the default choice looks for.
    static constexpr const char* DEFAULT_PROVIDER_NAME = "Miles Fast 2D";

    // Becomes the process-wide sound manager.
    CGameSoundManager();
    virtual ~CGameSoundManager();
    static CGameSoundManager* GetInstance();

    // Starts the sound system and opens the listener on the provider the settings name,
    // else on the last provider whose name holds DEFAULT_PROVIDER_NAME; without one the
    // game runs silent. True when sound runs.
    bool Start(void* pvWindow, const char* pcRedistFolder);
    void Shutdown();
    bool IsStarted() const { return m_pkSoundSystem != nullptr; }
    void SelectProvider(int iIndex);
    void ListProviders(std::vector<std::string>& rkNames) const;
    int GetProviderIndex() const { return m_iProviderIndex; }
    void SetVelocityScale(float fScale);

    virtual void UpdateVolumeScales();
    virtual void PlayHoverSound() {}
    virtual void PlayClickSound() {}
    virtual void Update(float fElapsed);
    virtual void OnLoad() {}

    void LoadSound2D(const char* pcFileName, int iId, int iVoiceLimit);
    void LoadStream(const char* pcFileName, int iId);
    SoundVoice* Play2D(int iId, int iRate, float fVolume, bool bLoop);
    SoundVoice* PlayStream(int iId, float fVolume);
    void LoadSample3D(const char* pcFileName, int iId, bool bReadNow);
    PositionalVoice* PlaySound3D(int iId, uint8_t ucPriority);
    void UnloadSamples3D();
    void SetListenerTarget(NiAVObject* pkCamera);

    bool HasSound2D(int iId) const { return IsValidId(iId) && m_aspSound2D[size_t(iId)]; }
    bool HasSample3D(int iId) const { return IsValidId(iId) && m_aspSampleData[size_t(iId)]; }
    VoicePool3D* GetVoicePool() const { return m_spVoicePool.get(); }
    NiListener* GetListener() const { return m_pkListener; }

    static bool IsValidId(int iId) { return iId >= 0 && iId < SLOT_COUNT; }

    // Bound to the settings Sound.MusicVolume, Sound.EffectVolume (0-100) and
    // Sound.Provider by the application.
    int32_t m_iMusicVolume = 100;
    int32_t m_iEffectVolume = 100;
    int32_t m_iProviderIndex = -1;
    float m_fMusicScale = 1.0f;
    float m_fEffectScale = 1.0f;

protected:
    NiSoundSystem* m_pkSoundSystem = nullptr;
    NiListener* m_pkListener = nullptr;
    NiRef<NiProvider_Info> m_spProvider;

private:
    std::array<std::unique_ptr<Sound2D>, SLOT_COUNT> m_aspSound2D;
    std::unique_ptr<VoicePool3D> m_spVoicePool;
    NiRef<NiAVObject> m_spListenerTarget;
    NiVec3 m_kListenerLastPosition;
    std::array<std::unique_ptr<SampleData>, SLOT_COUNT> m_aspSampleData;
};
