// CSoundDriver: the game's sound driver and only sound manager: starts and stops sound with
// the game, plays the menu sounds, streams the menu and race music, applies the volumes,
// and plays the race sounds (kart engines, contacts, ambient sound points, rain, wind and
// thunder).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/io/AmbientEmitter.h"
#include "game/io/CGameSoundManager.h"
#include "game/shell/CDriver.h"
#include "game/shell/GameLinks.h"
#include "game/io/ISoundGameContext.h"
#include "game/io/KartSoundSlot.h"
#include "game/scene/KartSceneLinks.h"

class NiNode;

// The karts of the race scene hang their sounds on their root nodes through IKartSounds.
class CSoundDriver : public CGameSoundManager, public CDriver, public IGameSound, public IKartSounds {
public:
    static constexpr int KART_SLOTS = 8;
    // The 2D sample slots of the menu and weather sounds, and the music slot.
    enum Sound2DId {
        MUSIC = 0, CLICK = 1, HOVER = 2, POP = 3, BUZZER = 4, START = 5, CASH = 6,
        LIGHT_RAIN = 7, HEAVY_RAIN = 8, THUNDER_1 = 9, GUST = 12,
    };
    static constexpr int FIRST_AMBIENT_SAMPLE = 40;
    static constexpr int LAST_AMBIENT_SAMPLE = 70;

    // Music volume 70 until the settings are read; becomes the process-wide sound driver.
    explicit CSoundDriver(ISoundGameContext* pkContext);
    ~CSoundDriver() override;
    static CSoundDriver* GetInstance();

    // --- Driver operations.
    bool Init() override { return true; }
    // Starts sound on "data\miles", loads the twelve 2D samples, velocity scale 1.
    bool Start() override;
    bool Load() override {
        ApplyVolumes();
        return true;
    }
    // Stops the race sounds, then sound itself; the music voice is forgotten.
    void Stop() override;
    bool Query() override { return true; }
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    bool IsAvailable() const { return IsStarted(); }

    // --- Menu sounds and music.
    void PlayHoverSound() override;
    void PlayClickSound() override;
    void PlayBuzzer();
    void PlayStartSound();
    void PlayCashRegister() override;
    // The volume scales, then the music started, stopped or given the music scale.
    void UpdateVolumeScales() override { ApplyVolumes(); }
    void ApplyVolumes();
    void StopMusic() override;
    void PlayMenuMusic() override;
    // Tracks 1-8 in turn from a random start, over the whole run.
    void PlayRaceMusic() override;
    SoundVoice* GetMusicVoice() const { return m_pkMusicVoice; }

    // --- Race sounds.
    void LoadRaceSounds() override;
    void AttachKartSounds(int iSlot, NiNode* pkNode) override;
    void ReleaseKartSounds(int iSlot) override;
    void StopKartSounds() override;
    void StartAmbientSounds() override;
    void Update(float fElapsed) override;
    void PauseAll() override;
    void ResumeAll() override;
    void StopRaceSounds() override;
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) override;

    bool AreRaceSoundsLoaded() const { return m_bRaceSoundsLoaded; }
    const KartSoundSlot& GetKartSlot(int iSlot) const { return m_akKartSlots[size_t(iSlot)]; }
    const std::vector<std::unique_ptr<AmbientEmitter>>& GetAmbientEmitters() const {
        return m_kEmitters;
    }
    SoundVoice* GetRainVoice() const { return m_pkRainVoice; }
    SoundVoice* GetWindVoice() const { return m_pkWindVoice; }
    float GetNextThunderTime() const { return m_fNextThunder; }
    int GetRaceMusicTrack() const { return m_iRaceMusicTrack; }

    float m_fAmbientDistanceFactor = 0.1f;

private:
    void PlayMenuSample(int iId, int iBaseRate, int iRateSpread, float fVolume);
    void LoadAmbientSample(const char* pcName);
    void StartMusicFile(const std::string& kFile);
    bool IsValidSlot(int iSlot) const { return iSlot >= 0 && iSlot < KART_SLOTS; }

    ISoundGameContext* m_pkContext = nullptr;
    SoundVoice* m_pkMusicVoice = nullptr;
    float m_fMusicVoiceVolume = 0.0f;
    int m_iRaceMusicTrack = -1;
    int m_iNextAmbientId = FIRST_AMBIENT_SAMPLE;

    bool m_bRaceSoundsLoaded = false;
    SoundVoice* m_pkRainVoice = nullptr;
    SoundVoice* m_pkWindVoice = nullptr;
    int m_iKartClass = 0;
    int m_iWeather = 0;
    float m_fThunderClock = 0.0f;
    float m_fNextThunder = 0.0f;
    std::array<KartSoundSlot, KART_SLOTS> m_akKartSlots;
    bool m_bPaused = false;
    std::vector<std::unique_ptr<AmbientEmitter>> m_kEmitters;
};
