// Visibility keys: stream form and stepped evaluation.
#include "engine/animation/NiVisKey.h"

#include "engine/core/NiStream.h"

bool NiVisKey::ReadFromStream(NiStream& kStream) {
    if (!kStream.ReadFloat(m_fTime)) return false;
    return kStream.ReadBool(m_bVisible);
}

void NiVisKey::WriteToStream(NiStream& kStream) const {
    kStream.WriteFloat(m_fTime);
    kStream.WriteUInt8(m_bVisible ? 1 : 0);
}

bool EvaluateVisKeys(float fTime, const NiVisKey* pkKeys, uint32_t uiNumKeys,
                     uint32_t& ruiCursor) {
    if (!pkKeys || uiNumKeys == 0) return true;
    if (fTime <= pkKeys[0].m_fTime) {
        ruiCursor = 0;
        return pkKeys[0].m_bVisible;
    }
    if (fTime >= pkKeys[uiNumKeys - 1].m_fTime) {
        ruiCursor = uiNumKeys - 1;
        return pkKeys[uiNumKeys - 1].m_bVisible;
    }
    if (ruiCursor >= uiNumKeys || fTime < pkKeys[ruiCursor].m_fTime) ruiCursor = 0;
    while (ruiCursor + 1 < uiNumKeys && pkKeys[ruiCursor + 1].m_fTime <= fTime) ++ruiCursor;
    return pkKeys[ruiCursor].m_bVisible;
}
