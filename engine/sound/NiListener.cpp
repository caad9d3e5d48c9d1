// NiListener: open, close, update and record.
#include "engine/sound/NiListener.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/sound/NiProvider_Info.h"
#include "engine/sound/NiSoundSystem.h"

NI_IMPLEMENT_CLASS(NiListener, NiAVObject)

bool NiListener::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiListener", &NiListener::CreateFromStream);
    return true;
}

NiListener::NiListener() {
    m_localRotate.MakeDiagonal(1.0f, 1.0f, 1.0f);
    m_localTranslate = NiVec3(0.0f, 0.0f, 0.0f);
}

NiListener::~NiListener() { Close(); }

void NiListener::Open(NiProvider_Info* pkEntry) {
    Close();
    if (!pkEntry || (!pkEntry->IsOpened() && !pkEntry->Open())) return;
    m_hListener = AIL_open_3D_listener(pkEntry->GetProvider());
}

void NiListener::Close() {
    if (m_hListener) AIL_close_3D_listener(m_hListener);
    m_hListener = nullptr;
}

void NiSendMotionToLayer(H3DPOBJECT hObject, const NiAVObject& kObject, const NiVec3* pkFace,
                         const NiVec3* pkUp) {
    const NiVec3& p = kObject.m_worldTranslate;
    AIL_set_3D_position(hObject, p.x, p.y, -p.z);
    if (pkFace && pkUp) {
        const NiVec3 f = kObject.m_worldRotate.TimesVector(*pkFace);
        const NiVec3 u = kObject.m_worldRotate.TimesVector(*pkUp);
        AIL_set_3D_orientation(hObject, f.x, f.y, -f.z, u.x, u.y, -u.z);
    }
    const float fDivisor = 1000.0f * NiSoundSystem::GetSoundSystem()->GetVelocityScale();
    const NiVec3& v = kObject.GetWorldVelocity();
    AIL_set_3D_velocity_vector(hObject, v.x / fDivisor, v.y / fDivisor, -v.z / fDivisor);
}

void NiListener::Update() {
    if (m_hListener) NiSendMotionToLayer(m_hListener, *this, &m_kFace, &m_kUp);
}

void NiListener::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    NiListener* pkListener = NiSoundSystem::GetSoundSystem()->GetListener();
    kStream.StartObject(pkListener);
    rpkObject = pkListener;
    pkListener->ReadFromStream(kStream);
}

void NiListener::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    m_kFace.ReadFromStream(kStream);
    m_kUp.ReadFromStream(kStream);
}

void NiListener::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    m_kFace.WriteToStream(kStream);
    m_kUp.WriteToStream(kStream);
}

bool NiListener::CollectForWrite(NiStream& kStream) {
    if (!NiAVObject::CollectForWrite(kStream)) return false;
    NiSoundSystem::GetSoundSystem()->CollectForWrite(kStream);
    return true;
}

bool NiListener::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const NiListener* pkListener = NiCastTo<NiListener>(pkOther);
    return pkListener && pkListener->m_kFace == m_kFace && pkListener->m_kUp == m_kUp;
}
