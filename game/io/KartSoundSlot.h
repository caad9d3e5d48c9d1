// KartSoundSlot: the sounds of one race kart: two engine loops whose pitch and loudness
// follow the engine speed, skid and gravel loops from its wheel contacts and the kerb
// rumble.
#pragma once

#include <cstdint>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/io/IKartContactListener.h"
#include "game/io/ISoundGameContext.h"

class CGameSoundManager;
class PositionalVoice;

class KartSoundSlot {
public:
    // Positional sample ids and priorities of the kart sounds.
    static constexpr int IDLE_SAMPLE = 7, MAX_SAMPLE = 8, SKID_SAMPLE = 9, GRAVEL_SAMPLE = 10,
                         KERB_SAMPLE = 11;
    static constexpr uint8_t ENGINE_PRIORITY = 255, SKID_PRIORITY = 140, GRAVEL_PRIORITY = 100,
                             KERB_PRIORITY = 20;
    static constexpr int WHEELS = 4;

    // The max loop's rate factor of a kart category (0 100cc, 1 125cc, 2 250cc).
    static float MaxRateFactor(int iCategory);

    // What a loop plays at: rate in samples per second (0: unchanged) and volume before the
    // effect scale.
    struct Setting {
        int iRate = 0;
        float fVolume = 0.0f;
    };
    static Setting IdleSetting(float fRpm, float fIdleOffset);
    static Setting MaxSetting(float fRpm, float fRateFactor, bool bHasIdle);
    static float GravelVolume(float fSpeed);
    static Setting KerbSetting(float fSpeed);

    // Starts the two engine loops on the node (only when not attached).
    void Attach(CGameSoundManager& kManager, NiNode* pkNode, int iCategory);
    // Stops, detaches and forgets the five voices; no longer attached.
    void Release();
    // The engine, gravel and kerb voices follow the frame.
    void UpdateEngine(float fEffectScale);
    void OnSkid(CGameSoundManager& kManager, const KartWheelContactRecord& kRecord);
    void OnGravel(CGameSoundManager& kManager, const KartWheelContactRecord& kRecord);
    void OnKerb(CGameSoundManager& kManager, const KartWheelContactRecord& kRecord);
    void Pause();
    void Resume();
    // Back to the state after construction, keeping the kart index.
    void Clear();

    int m_iKart = 0;
    NiRef<NiNode> m_spNode;
    PositionalVoice* m_pkIdle = nullptr;
    PositionalVoice* m_pkMax = nullptr;
    PositionalVoice* m_pkSkid = nullptr;
    PositionalVoice* m_pkGravel = nullptr;
    PositionalVoice* m_pkKerb = nullptr;
    SoundKartFrame m_kFrame;
    float m_fReserved = 0.0f;
    float m_fIdleOffset = 0.0f;
    float m_fMaxRateFactor = 3.5f;
    bool m_bAttached = false;
    uint8_t m_aucSkid[WHEELS] = {};
    uint8_t m_aucGravel[WHEELS] = {};
    uint8_t m_aucKerb[WHEELS] = {};

private:
    // A looping voice of the sample on the kart's node (distances 4 to 128).
    PositionalVoice* StartLoop(CGameSoundManager& kManager, int iSample, uint8_t ucPriority);
    static void Drop(PositionalVoice*& rpkVoice);
};
