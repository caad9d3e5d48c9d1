// CSoundDriver, race half: race samples, kart slots, contact sounds, ambient sound points,
// rain, wind and thunder, pause and stop.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/NiSystem.h"
#include "game/io/CSoundDriver.h"
#include "game/io/PositionalVoice.h"
#include "platform/win32/Crt.h"

namespace {

constexpr float kRandMax = 32767.0f;
constexpr uint8_t kCollisionPriority = 200;
constexpr int kFirstWallSample = 13;
constexpr int kFirstKartHitSample = 19;
constexpr int kThunderSamples = 3;
constexpr float kFirstStep = 0.001f;

// Ambient samples by id from 40 on.
const char* const kAmbientNames[] = {
    "ane",         "auvent",      "bourasque",     "chute",         "cloche_eglise",
    "corne_brume", "cricket",     "goeland",       "grosse_foule",  "hibou",
    "marche_egyptien", "moyenne_foule", "music_magasin", "oiseau",   "pachinko",
    "petite_foule", "petite_roche", "pluie_faible", "pluie_forte",  "pont_craque",
    "priere",      "riviere",     "tonerre_1",     "tonerre_2",     "tonerre_3",
    "traffic",     "vache",       "vague_cote",    "vague_plage",   "vent_desert",
    "vent_tunel"};

// Samples 7 and 8 by kart class.
const char* const kClassNames[] = {"100cc", "125cc", "250cc"};

// Sound points of animals that are quiet in wet weather (cricket, seagull, owl, birds).
bool IsFairWeatherSample(int iId) { return iId == 46 || iId == 47 || iId == 49 || iId == 53; }

float RandomUnit() { return float(CrtRand()) / kRandMax; }

void LogLine(const std::string& kText) { NiOutputDebugString((kText + "\n").c_str()); }

}  // namespace

void CSoundDriver::LoadAmbientSample(const char* pcName) {
    const std::string kFile = std::string("data/sfx/") + pcName + ".dat";
    LoadSample3D(kFile.c_str(), m_iNextAmbientId++, false);
}

void CSoundDriver::LoadRaceSounds() {
    m_iWeather = m_pkContext ? m_pkContext->GetWeather() : 0;
    m_iKartClass = m_pkContext ? m_pkContext->GetKartCategory() : 0;
    if (m_iKartClass < 0 || m_iKartClass > 2) m_iKartClass = 0;
    const std::string kClass = kClassNames[m_iKartClass];
    LoadSample3D(("data/sfx/idle_" + kClass + ".dat").c_str(), KartSoundSlot::IDLE_SAMPLE, true);
    LoadSample3D(("data/sfx/max_" + kClass + ".dat").c_str(), KartSoundSlot::MAX_SAMPLE, true);
    LoadSample3D("data/sfx/frein.dat", KartSoundSlot::SKID_SAMPLE, true);
    LoadSample3D("data/sfx/rouler_gravier.dat", KartSoundSlot::GRAVEL_SAMPLE, true);
    LoadSample3D("data/sfx/vibreur_2.dat", KartSoundSlot::KERB_SAMPLE, true);
    const char* const kContactFiles[] = {
        "collisino_mur_metal", "collision_foin",       "collision_mur_beton",
        "collision_mur_bois",  "collision_mur_metal",  "collision_mur_pierre",
        "collision_kart_1",    "collision_kart_2",     "moteur_explose"};
    for (int i = 0; i < int(std::size(kContactFiles)); ++i)
        LoadSample3D((std::string("data/sfx/") + kContactFiles[i] + ".dat").c_str(),
                     kFirstWallSample + i, true);
    m_iNextAmbientId = FIRST_AMBIENT_SAMPLE;
    for (const char* pcName : kAmbientNames) LoadAmbientSample(pcName);
    m_bRaceSoundsLoaded = true;
    m_bPaused = false;
    m_fThunderClock = 0.0f;
    m_fNextThunder = 6.5f + 3.0f * RandomUnit();
}

void CSoundDriver::AttachKartSounds(int iSlot, NiNode* pkNode) {
    if (!IsStarted() || !IsValidSlot(iSlot)) return;
    m_akKartSlots[size_t(iSlot)].Attach(*this, pkNode, m_pkContext ? m_pkContext->GetKartCategory() : 0);
}

void CSoundDriver::ReleaseKartSounds(int iSlot) {
    if (!IsStarted() || !IsValidSlot(iSlot) || !m_akKartSlots[size_t(iSlot)].m_bAttached) return;
    m_akKartSlots[size_t(iSlot)].Release();
}

void CSoundDriver::StopKartSounds() {
    for (KartSoundSlot& kSlot : m_akKartSlots) {
        if (kSlot.m_bAttached) kSlot.Release();
        kSlot.Clear();
    }
}

void CSoundDriver::StartAmbientSounds() {
    if (!IsStarted() || !m_pkContext) return;
    const int iCount = m_pkContext->GetSoundPointCount();
    for (int i = 0; i < iCount; ++i) {
        SoundPoint kPoint;
        if (!m_pkContext->GetSoundPoint(i, kPoint)) continue;
        // Track data names only the ambient samples; any other id would index outside them.
        if (kPoint.iSampleId < FIRST_AMBIENT_SAMPLE || kPoint.iSampleId > LAST_AMBIENT_SAMPLE ||
            kPoint.iStyle < AmbientEmitter::CONTINUOUS || kPoint.iStyle > AmbientEmitter::RARE) {
            LogLine("Sound point " + std::to_string(i) + " refused: sample " +
                    std::to_string(kPoint.iSampleId) + ", style " + std::to_string(kPoint.iStyle));
            continue;
        }
        if (m_iWeather != 0 && IsFairWeatherSample(kPoint.iSampleId)) continue;
        auto spEmitter = std::make_unique<AmbientEmitter>(kPoint.kPosition, kPoint.fScale,
                                                          kPoint.iSampleId, kPoint.iStyle);
        spEmitter->Start(*this);
        m_kEmitters.push_back(std::move(spEmitter));
    }
    // Only wet weather has the loops, and only then are their rates drawn: a dry race
    // takes nothing from the random series the race shares.
    if (m_iWeather == 1 || m_iWeather == 2) {
        const int iRainRate = 43100 + CrtRand() * 2000 / 32767;
        const int iWindRate = 43100 + CrtRand() * 2000 / 32767;
        m_pkRainVoice = Play2D(m_iWeather == 1 ? LIGHT_RAIN : HEAVY_RAIN, iRainRate, 1.0f, true);
        m_pkWindVoice = Play2D(GUST, iWindRate, m_iWeather == 1 ? 0.2f : 0.4f, true);
    }
}

void CSoundDriver::Update(float fElapsed) {
    CGameSoundManager::Update(fElapsed);
    if (!m_bRaceSoundsLoaded || !IsStarted()) return;
    const int iKarts = m_pkContext ? std::min(m_pkContext->GetKartCount(), KART_SLOTS) : 0;
    for (int k = 0; k < iKarts; ++k) {
        KartSoundSlot& kSlot = m_akKartSlots[size_t(k)];
        m_pkContext->GetKartFrame(k, kSlot.m_kFrame);
        kSlot.UpdateEngine(m_fEffectScale);
    }
    for (auto& spEmitter : m_kEmitters) spEmitter->Update(*this, fElapsed);
    if (m_iWeather == 2) {
        m_fThunderClock += fElapsed;
        if (m_fThunderClock > m_fNextThunder) {
            const int iRate = 41600 + CrtRand() * 5000 / 32767;
            const float fVolume = 0.7f + float(CrtRand()) * 0.2f / kRandMax;
            const int iSample = THUNDER_1 + CrtRand() % kThunderSamples;
            Play2D(iSample, iRate, fVolume, false);
            m_fThunderClock = 0.0f;
            m_fNextThunder = 2.5f + 3.0f * RandomUnit();
        }
    }
}

void CSoundDriver::OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) {
    if (!IsStarted() || m_bPaused || !IsValidSlot(iSlot)) return;
    KartSoundSlot& kSlot = m_akKartSlots[size_t(iSlot)];
    if (!kSlot.m_spNode) return;
    // A kart sound when the other object's kind (2, a kart's wheel) or the field after it is
    // 2; anything else, a kart's body (kind 1) too, sounds as a wall material.
    const bool bKart = kRecord.iOtherKind == 2 || kRecord.iOtherFlag == 2;
    const int iSample = bKart ? kFirstKartHitSample + CrtRand() % 2 : kFirstWallSample + CrtRand() % 6;
    // Drawn before asking for a voice, which depends on the mixer's progress: the series the
    // game's rules draw from must not depend on the wall clock.
    const int iRate = 42100 + CrtRand() * 4000 / 32767;
    PositionalVoice* pkVoice = PlaySound3D(iSample, kCollisionPriority);
    if (!pkVoice) return;
    pkVoice->m_iSampleId = iSample;
    pkVoice->AttachTo(kSlot.m_spNode);
    pkVoice->SetDistances(4.0f, 128.0f);
    pkVoice->SetVolume(std::min(kRecord.fStrength * 0.25f, 1.0f) * m_fEffectScale);
    pkVoice->SetRate(iRate);
    pkVoice->PlayOnce();
    pkVoice->UpdateMotion(kFirstStep);
}

void CSoundDriver::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) {
    if (!IsStarted() || m_bPaused || !IsValidSlot(iSlot)) return;
    KartSoundSlot& kSlot = m_akKartSlots[size_t(iSlot)];
    if (!kSlot.m_spNode) return;
    kSlot.OnSkid(*this, kRecord);
    kSlot.OnGravel(*this, kRecord);
}

void CSoundDriver::OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) {
    // Only the local kart rumbles over the kerbs.
    if (!IsStarted() || m_bPaused || iSlot != 0) return;
    KartSoundSlot& kSlot = m_akKartSlots[0];
    if (!kSlot.m_spNode) return;
    kSlot.OnKerb(*this, kRecord);
}

void CSoundDriver::PauseAll() {
    m_bPaused = true;
    const int iKarts = m_pkContext ? std::min(m_pkContext->GetKartCount(), KART_SLOTS) : 0;
    for (int k = 0; k < iKarts; ++k) m_akKartSlots[size_t(k)].Pause();
    for (auto& spEmitter : m_kEmitters)
        if (spEmitter->GetVoice()) spEmitter->GetVoice()->Pause();
    if (m_pkRainVoice) {
        m_pkRainVoice->Pause();
        if (m_pkWindVoice) m_pkWindVoice->Pause();
    }
}

void CSoundDriver::ResumeAll() {
    m_bPaused = false;
    const int iKarts = m_pkContext ? std::min(m_pkContext->GetKartCount(), KART_SLOTS) : 0;
    for (int k = 0; k < iKarts; ++k) m_akKartSlots[size_t(k)].Resume();
    for (auto& spEmitter : m_kEmitters)
        if (spEmitter->GetVoice()) spEmitter->GetVoice()->Resume();
    if (m_pkRainVoice) {
        m_pkRainVoice->Resume();
        if (m_pkWindVoice) m_pkWindVoice->Resume();
    }
}

void CSoundDriver::StopRaceSounds() {
    SetListenerTarget(nullptr);
    StopKartSounds();
    m_kEmitters.clear();
    if (m_pkRainVoice) {
        m_pkRainVoice->Stop();
        if (m_pkWindVoice) m_pkWindVoice->Stop();
    }
    m_pkRainVoice = nullptr;
    m_pkWindVoice = nullptr;
    UnloadSamples3D();
    m_bRaceSoundsLoaded = false;
    m_bPaused = false;
}
