// CSoundDriver: start and stop, menu sounds, music and volumes.
#include "game/io/CSoundDriver.h"

#include <cstdio>

#include "platform/win32/Crt.h"

namespace {
CSoundDriver* g_pkSoundDriver = nullptr;

const char* const kSound2DFiles[] = {
    "data/sfx/menu_click.dat",   "data/sfx/vibreur.dat",      "data/sfx/menu_pop.dat",
    "data/sfx/menu_buzzer.dat",  "data/sfx/menu_start.dat",   "data/sfx/menu_caisse.dat",
    "data/sfx/pluie_faible.dat", "data/sfx/pluie_forte.dat",  "data/sfx/tonerre_1.dat",
    "data/sfx/tonerre_2.dat",    "data/sfx/tonerre_3.dat",    "data/sfx/bourasque.dat",
};
constexpr int kMenuVoiceLimit = 2;
}  // namespace

CSoundDriver::CSoundDriver(ISoundGameContext* pkContext) : CDriver("CSoundDriver"), m_pkContext(pkContext) {
    m_iMusicVolume = 70;
    for (int i = 0; i < KART_SLOTS; ++i) m_akKartSlots[size_t(i)].m_iKart = i;
    g_pkSoundDriver = this;
}

CSoundDriver::~CSoundDriver() {
    Stop();
    if (g_pkSoundDriver == this) g_pkSoundDriver = nullptr;
}

CSoundDriver* CSoundDriver::GetInstance() { return g_pkSoundDriver; }

bool CSoundDriver::Start() {
    if (!CGameSoundManager::Start(m_pkContext ? m_pkContext->GetWindowHandle() : nullptr,
                                  "data\\miles"))
        return false;
    for (int i = 0; i < int(std::size(kSound2DFiles)); ++i)
        LoadSound2D(kSound2DFiles[i], i + 1, kMenuVoiceLimit);
    SetVelocityScale(1.0f);
    return true;
}

void CSoundDriver::Stop() {
    // Race voices are held by the slots and emitters: they let go before the pool goes.
    if (m_bRaceSoundsLoaded || !m_kEmitters.empty()) StopRaceSounds();
    Shutdown();
    m_pkMusicVoice = nullptr;
    m_pkRainVoice = nullptr;
    m_pkWindVoice = nullptr;
}

void CSoundDriver::PlayMenuSample(int iId, int iBaseRate, int iRateSpread, float fVolume) {
    if (m_fEffectScale == 0.0f) return;
    Play2D(iId, iBaseRate + CrtRand() * iRateSpread / 32767, fVolume, false);
}

void CSoundDriver::PlayHoverSound() { PlayMenuSample(HOVER, 41100, 6000, 0.4f); }
void CSoundDriver::PlayClickSound() { PlayMenuSample(CLICK, 42100, 4000, 1.0f); }
void CSoundDriver::PlayBuzzer() { PlayMenuSample(BUZZER, 43100, 2000, 1.0f); }
void CSoundDriver::PlayStartSound() { PlayMenuSample(START, 43100, 2000, 1.0f); }
void CSoundDriver::PlayCashRegister() { PlayMenuSample(CASH, 43100, 2000, 1.0f); }

void CSoundDriver::ApplyVolumes() {
    CGameSoundManager::UpdateVolumeScales();
    if (!m_pkMusicVoice) {
        if (HasSound2D(MUSIC) && m_fMusicScale > 0.0f) {
            m_pkMusicVoice = PlayStream(MUSIC, 1.0f);
            m_fMusicVoiceVolume = 1.0f;
        }
    } else if (m_fMusicScale == 0.0f) {
        m_pkMusicVoice->Stop();
        m_pkMusicVoice = nullptr;
    } else {
        m_pkMusicVoice->SetVolume(m_fMusicScale);
    }
}

void CSoundDriver::StopMusic() {
    if (!IsStarted() || !m_pkMusicVoice) return;
    m_pkMusicVoice->Stop();
    m_pkMusicVoice = nullptr;
}

void CSoundDriver::StartMusicFile(const std::string& kFile) {
    StopMusic();
    if (m_fMusicScale == 0.0f) return;
    LoadStream(kFile.c_str(), MUSIC);
    if (m_fMusicScale > 0.0f) m_pkMusicVoice = PlayStream(MUSIC, 1.0f);
}

void CSoundDriver::PlayMenuMusic() {
    if (!IsStarted()) return;
    const char* pcFolder = m_pkContext ? m_pkContext->GetMusicFolder() : nullptr;
    StartMusicFile(std::string(pcFolder ? pcFolder : "") + "menu.wav");
}

void CSoundDriver::PlayRaceMusic() {
    if (!IsStarted()) return;
    if (m_iRaceMusicTrack < 0) m_iRaceMusicTrack = CrtRand() % 8;
    if (++m_iRaceMusicTrack == 9) m_iRaceMusicTrack = 1;
    const char* pcFolder = m_pkContext ? m_pkContext->GetMusicFolder() : nullptr;
    char acName[32];
    std::snprintf(acName, sizeof acName, "track_0%i.wav", m_iRaceMusicTrack);
    StartMusicFile(std::string(pcFolder ? pcFolder : "") + acName);
}
