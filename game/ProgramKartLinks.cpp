// The program's kart links.
#include "game/ProgramKartLinks.h"

#include "game/io/CSoundDriver.h"
#include "game/race/CPhysicsDriver.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/IRaceEvents.h"

NiImage* CTextureCacheLink::GetTexture(const char* pcFileName) {
    return CTextureCache::Get().GetTexture(pcFileName);
}

bool CPhysicsKartQuery::IsKartFrozen(int iSlot) const {
    return m_pkPhysics && m_pkPhysics->IsKartFrozen(iSlot);
}

void CSoundKartLink::AttachKartSounds(int iSlot, NiNode* pkKartRoot) {
    if (m_pkSound) m_pkSound->AttachKartSounds(iSlot, pkKartRoot);
}

void CSoundKartLink::ReleaseKartSounds(int iSlot) {
    if (m_pkSound) m_pkSound->ReleaseKartSounds(iSlot);
}

void CFlowKartEvents::OnKartLeft(int iSlot) {
    if (IRaceEvents* pkEvents = GetRaceEvents()) pkEvents->OnKartLeft(iSlot);
}
