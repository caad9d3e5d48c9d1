// CGameSoundManager: start-up, numbered sounds, voices, volumes and the listener.
#include "game/io/CGameSoundManager.h"

#include <cmath>
#include <cstring>

#include "engine/core/NiSystem.h"
#include "engine/sound/NiListener.h"
#include "engine/sound/NiProvider_Info.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"

namespace {
CGameSoundManager* g_pkSoundManager = nullptr;

// Squared listener speed above which a frame counts as a camera cut (no velocity).
constexpr float kCameraCutSqrSpeed = 2000.0f;

void RefuseId(const char* pcWhat, int iId) {
    const std::string kLine = std::string("Sound: ") + pcWhat + " id " + std::to_string(iId) +
                              " outside 0-255 refused\n";
    NiOutputDebugString(kLine.c_str());
}
}  // namespace

CGameSoundManager::CGameSoundManager() { g_pkSoundManager = this; }

CGameSoundManager::~CGameSoundManager() {
    Shutdown();
    if (g_pkSoundManager == this) g_pkSoundManager = nullptr;
}

CGameSoundManager* CGameSoundManager::GetInstance() { return g_pkSoundManager; }

bool CGameSoundManager::Start(void*, const char* pcRedistFolder) {
    NiSoundSystem* pkSystem = NiSoundSystem::GetSoundSystem();
    m_pkSoundSystem = pkSystem;
    if (!pkSystem->Startup(pcRedistFolder)) {
        // Without digital output or providers the game runs silent.
        Shutdown();
        return false;
    }
    int iCount = 0, iDefault = -1;
    std::size_t uiIterator = 0;
    for (NiProvider_Info* p = pkSystem->GetFirstProvider(uiIterator); p;
         p = pkSystem->GetNextProvider(uiIterator), ++iCount)
        if (std::strstr(p->GetName(), DEFAULT_PROVIDER_NAME)) iDefault = iCount;
    if (m_iProviderIndex < 0 || m_iProviderIndex >= iCount) m_iProviderIndex = iDefault;
    if (m_iProviderIndex == -1) {
        Shutdown();
        return false;
    }
    m_pkListener = pkSystem->GetListener();
    SelectProvider(m_iProviderIndex);
    return true;
}

void CGameSoundManager::Shutdown() {
    if (!m_pkSoundSystem) return;
    m_pkSoundSystem->StopAll();
    for (auto& sp : m_aspSound2D) sp.reset();
    // Voices go before the sample images they were built from.
    m_spVoicePool.reset();
    for (auto& sp : m_aspSampleData) sp.reset();
    m_spListenerTarget = nullptr;
    m_spProvider = nullptr;
    m_pkListener = nullptr;
    m_pkSoundSystem->Shutdown();
    m_pkSoundSystem = nullptr;
}

void CGameSoundManager::SelectProvider(int iIndex) {
    if (!m_pkSoundSystem) return;
    std::size_t uiIterator = 0;
    NiProvider_Info* pkEntry = m_pkSoundSystem->GetFirstProvider(uiIterator);
    for (int i = 0; pkEntry && i < iIndex; ++i) pkEntry = m_pkSoundSystem->GetNextProvider(uiIterator);
    if (!pkEntry || iIndex < 0) return;
    m_pkSoundSystem->GetListener()->Open(pkEntry);
    m_spProvider = pkEntry;
    m_iProviderIndex = iIndex;
    AIL_set_preference(42, 13);
}

void CGameSoundManager::ListProviders(std::vector<std::string>& rkNames) const {
    if (!m_pkSoundSystem) return;
    std::size_t uiIterator = 0;
    for (NiProvider_Info* p = m_pkSoundSystem->GetFirstProvider(uiIterator); p;
         p = m_pkSoundSystem->GetNextProvider(uiIterator))
        rkNames.emplace_back(p->GetName());
}

void CGameSoundManager::SetVelocityScale(float fScale) {
    if (fScale > 0.0f) NiSoundSystem::GetSoundSystem()->SetVelocityScale(fScale);
}

void CGameSoundManager::UpdateVolumeScales() {
    m_fMusicScale = float(m_iMusicVolume) * 0.01f;
    m_fEffectScale = float(m_iEffectVolume) * 0.01f;
}

void CGameSoundManager::LoadSound2D(const char* pcFileName, int iId, int iVoiceLimit) {
    if (!m_pkSoundSystem) return;
    if (!IsValidId(iId)) return RefuseId("2D sound", iId);
    m_aspSound2D[size_t(iId)] = Sound2D::CreateSample(pcFileName, iVoiceLimit);
}

void CGameSoundManager::LoadStream(const char* pcFileName, int iId) {
    if (!m_pkSoundSystem) return;
    if (!IsValidId(iId)) return RefuseId("stream", iId);
    m_aspSound2D[size_t(iId)].reset();
    m_aspSound2D[size_t(iId)] = Sound2D::CreateStream(pcFileName);
}

SoundVoice* CGameSoundManager::Play2D(int iId, int iRate, float fVolume, bool bLoop) {
    if (!m_pkSoundSystem || !HasSound2D(iId)) return nullptr;
    SoundVoice* pkVoice = m_aspSound2D[size_t(iId)]->GetVoice();
    if (!pkVoice) return nullptr;
    pkVoice->SetRate(iRate);
    pkVoice->SetVolume(fVolume * m_fEffectScale);
    if (bLoop) pkVoice->PlayLooped();
    else pkVoice->PlayOnce();
    return pkVoice;
}

SoundVoice* CGameSoundManager::PlayStream(int iId, float fVolume) {
    if (!m_pkSoundSystem || !HasSound2D(iId)) return nullptr;
    SoundVoice* pkVoice = m_aspSound2D[size_t(iId)]->GetVoice();
    if (!pkVoice) return nullptr;
    pkVoice->SetVolume(fVolume * m_fMusicScale);
    pkVoice->PlayLooped();
    return pkVoice;
}

void CGameSoundManager::LoadSample3D(const char* pcFileName, int iId, bool bReadNow) {
    if (!m_pkSoundSystem) return;
    if (!IsValidId(iId)) return RefuseId("3D sample", iId);
    m_aspSampleData[size_t(iId)] = std::make_unique<SampleData>(pcFileName, bReadNow);
    if (!m_spVoicePool) m_spVoicePool = std::make_unique<VoicePool3D>(m_spProvider);
}

PositionalVoice* CGameSoundManager::PlaySound3D(int iId, uint8_t ucPriority) {
    if (!m_pkSoundSystem || !m_spVoicePool || !HasSample3D(iId)) return nullptr;
    SampleData& kSample = *m_aspSampleData[size_t(iId)];
    if (!kSample.GetImage()) return nullptr;
    return m_spVoicePool->Play(kSample, ucPriority, m_fEffectScale);
}

void CGameSoundManager::UnloadSamples3D() {
    m_spVoicePool.reset();
    for (auto& sp : m_aspSampleData) sp.reset();
}

void CGameSoundManager::SetListenerTarget(NiAVObject* pkCamera) {
    if (!m_pkSoundSystem) return;
    m_spListenerTarget = pkCamera;
    if (!pkCamera || !m_pkListener) return;
    m_pkListener->m_kFace = NiVec3(0.0f, 0.0f, 1.0f);
    m_pkListener->m_kUp = NiVec3(0.0f, 1.0f, 0.0f);
    m_pkListener->m_localTranslate = pkCamera->m_worldTranslate;
    m_kListenerLastPosition = pkCamera->m_worldTranslate;
}

void CGameSoundManager::Update(float fElapsed) {
    if (!m_pkSoundSystem) return;
    if (m_spListenerTarget && m_pkListener) {
        NiAVObject* pkTarget = m_spListenerTarget;
        const NiVec3 kPosition = pkTarget->m_worldTranslate;
        // A camera looks along the first column of its world rotation, up along the second.
        m_pkListener->m_localTranslate = kPosition;
        m_pkListener->m_localRotate = NiMat3::Identity;
        m_pkListener->m_kFace = pkTarget->m_worldRotate.TimesVector(NiVec3(1.0f, 0.0f, 0.0f));
        m_pkListener->m_kUp = pkTarget->m_worldRotate.TimesVector(NiVec3(0.0f, 1.0f, 0.0f));
        NiVec3 kVelocity(0.0f, 0.0f, 0.0f);
        if (fElapsed > 0.0f) {
            kVelocity = kPosition.Minus(m_kListenerLastPosition).DividedBy(fElapsed);
            const float fSqr = kVelocity.SqrLength();
            if (!std::isfinite(fSqr) || fSqr > kCameraCutSqrSpeed) kVelocity = NiVec3(0.0f, 0.0f, 0.0f);
        }
        m_pkListener->SetLocalVelocity(kVelocity);
        m_kListenerLastPosition = kPosition;
        m_pkListener->UpdateWorldTransform();
    }
    if (m_spVoicePool)
        for (const auto& spVoice : m_spVoicePool->GetVoices())
            if (spVoice && spVoice->GetNode()) spVoice->UpdateMotion(fElapsed);
    m_pkSoundSystem->Update(true);
}
