// NiSoundSystem: start-up, provider list, source list, per-frame update and record.
#include "engine/sound/NiSoundSystem.h"

#include <algorithm>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/sound/NiListener.h"
#include "engine/sound/NiProvider_Info.h"
#include "engine/sound/NiSource.h"

NI_IMPLEMENT_CLASS(NiSoundSystem, NiObject)

namespace {
// Holds the single instance's reference. A plain pointer, so that no static destructor
// runs sound work at exit.
NiSoundSystem* g_pkSoundSystem = nullptr;
}  // namespace

bool NiSoundSystem::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiSoundSystem", &NiSoundSystem::CreateFromStream);
    return true;
}

NiSoundSystem* NiSoundSystem::GetSoundSystem() {
    if (!g_pkSoundSystem) {
        g_pkSoundSystem = new NiSoundSystem;
        g_pkSoundSystem->AddRef();
        g_pkSoundSystem->m_spListener = new NiListener;
    }
    return g_pkSoundSystem;
}

void NiSoundSystem::DestroySoundSystem() {
    if (!g_pkSoundSystem) return;
    NiSoundSystem* pkSystem = g_pkSoundSystem;
    pkSystem->Shutdown();
    g_pkSoundSystem = nullptr;
    pkSystem->DecRefCount();
}

NiSoundSystem::NiSoundSystem() = default;

NiSoundSystem::~NiSoundSystem() {
    m_spListener = nullptr;
    UnloadAll();
    m_kProviders.clear();
    m_kSources.clear();
}

void NiSoundSystem::UnloadAll() {
    for (NiRef<NiSource>& spSource : m_kSources)
        if (spSource) spSource->Unload();
}

bool NiSoundSystem::Startup(const char* pcRedistFolder) {
    AIL_set_redist_directory(pcRedistFolder);
    AIL_startup();
    if (!AIL_quick_startup(1, 0, 44100, 16, 2)) return false;
    m_bStarted = true;
    AIL_quick_handles(&m_hDigitalDriver, nullptr, nullptr);
    m_kProviders.clear();
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER hProvider = 0;
    char* pcName = nullptr;
    while (AIL_enumerate_3D_providers(&next, &hProvider, &pcName)) {
        if (AIL_open_3D_provider(hProvider) != 0) continue;
        m_kProviders.emplace_back(new NiProvider_Info(pcName, hProvider));
        AIL_close_3D_provider(hProvider);
    }
    return !m_kProviders.empty();
}

void NiSoundSystem::Shutdown() {
    UnloadAll();
    m_kProviders.clear();
    m_kSources.clear();
    if (m_spListener) m_spListener->Close();
    if (m_bStarted) {
        // Explicitly, not from an exit handler: the layer stops after every source let go.
        AIL_quick_shutdown();
        AIL_shutdown();
    }
    m_bStarted = false;
    m_hDigitalDriver = nullptr;
}

void NiSoundSystem::Update(bool bEnable) {
    if (!m_spListener || !bEnable) return;
    m_spListener->Update();
    for (NiRef<NiSource>& spSource : m_kSources) spSource->Update();
}

void NiSoundSystem::AddSource(NiSource* pkSource) {
    if (pkSource) m_kSources.emplace_back(pkSource);
}

void NiSoundSystem::RemoveSource(NiSource* pkSource) {
    auto it = std::find_if(m_kSources.begin(), m_kSources.end(),
                           [&](const NiRef<NiSource>& sp) { return sp == pkSource; });
    if (it != m_kSources.end()) m_kSources.erase(it);
}

void NiSoundSystem::StopAll() {
    for (NiRef<NiSource>& spSource : m_kSources) spSource->Stop();
}

NiSource* NiSoundSystem::GetFirstSource(std::size_t& ruiIterator) const {
    ruiIterator = 0;
    return GetNextSource(ruiIterator);
}
NiSource* NiSoundSystem::GetNextSource(std::size_t& ruiIterator) const {
    return ruiIterator < m_kSources.size() ? m_kSources[ruiIterator++].Get() : nullptr;
}
NiProvider_Info* NiSoundSystem::GetFirstProvider(std::size_t& ruiIterator) const {
    ruiIterator = 0;
    return GetNextProvider(ruiIterator);
}
NiProvider_Info* NiSoundSystem::GetNextProvider(std::size_t& ruiIterator) const {
    return ruiIterator < m_kProviders.size() ? m_kProviders[ruiIterator++].Get() : nullptr;
}

bool NiSoundSystem::SetVelocityScale(float fScale) {
    if (!(fScale > 0.0f)) return false;
    m_fVelocityScale = fScale;
    return true;
}

bool NiSoundSystem::SetRoomType(NiProvider_Info* pkEntry, int iRoomType) {
    if (!pkEntry) return false;
    AIL_set_3D_room_type(pkEntry->GetProvider(), iRoomType);
    return AIL_3D_room_type(pkEntry->GetProvider()) != -1;
}

void NiSoundSystem::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    NiSoundSystem* pkSystem = GetSoundSystem();
    kStream.StartObject(pkSystem);
    rpkObject = pkSystem;
    pkSystem->ReadFromStream(kStream);
}

void NiSoundSystem::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    float fScale = 0.0f;
    kStream.ReadFloat(fScale);
    if (fScale > 0.0f) m_fVelocityScale = fScale;
    kStream.ReadUInt8(m_ucFlag);
}

void NiSoundSystem::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteFloat(m_fVelocityScale);
    kStream.WriteUInt8(m_ucFlag);
}

bool NiSoundSystem::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiSoundSystem* pkSystem = NiCastTo<NiSoundSystem>(pkOther);
    return pkSystem && pkSystem->m_fVelocityScale == m_fVelocityScale;
}
