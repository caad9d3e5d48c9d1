// The recording backend of the tests.
#include "platform/ifc/ImmHapticBackend.h"

#include <algorithm>

int ImmRecordingBackend::Upload(const ImmEffectParams& kParams) {
    if (std::find(kRefused.begin(), kRefused.end(), kParams.eType) != kRefused.end())
        return -1;
    int iSlot = static_cast<int>(m_kSlots.size());
    m_kSlots.push_back(Slot{kParams, true, false});
    m_kCalls.push_back(Call{OpUpload, iSlot, kParams, 0});
    return iSlot;
}

bool ImmRecordingBackend::Update(int iSlot, const ImmEffectParams& kParams) {
    if (!Current(iSlot))
        return false;
    m_kSlots[iSlot].kParams = kParams;
    m_kCalls.push_back(Call{OpUpdate, iSlot, kParams, 0});
    return true;
}

bool ImmRecordingBackend::Run(int iSlot, std::uint32_t uiIterations) {
    if (!Current(iSlot))
        return false;
    m_kSlots[iSlot].bRunning = true;
    m_kCalls.push_back(Call{OpRun, iSlot, m_kSlots[iSlot].kParams, uiIterations});
    return true;
}

bool ImmRecordingBackend::Stop(int iSlot) {
    if (!Current(iSlot))
        return false;
    m_kSlots[iSlot].bRunning = false;
    m_kCalls.push_back(Call{OpStop, iSlot, m_kSlots[iSlot].kParams, 0});
    return true;
}

void ImmRecordingBackend::Destroy(int iSlot) {
    if (!Current(iSlot))
        return;
    m_kSlots[iSlot].bLive = false;
    m_kSlots[iSlot].bRunning = false;
    m_kCalls.push_back(Call{OpDestroy, iSlot, m_kSlots[iSlot].kParams, 0});
}

const ImmEffectParams* ImmRecordingBackend::Current(int iSlot) const {
    if (iSlot < 0 || iSlot >= static_cast<int>(m_kSlots.size()) || !m_kSlots[iSlot].bLive)
        return nullptr;
    return &m_kSlots[iSlot].kParams;
}

bool ImmRecordingBackend::IsRunning(int iSlot) const {
    return Current(iSlot) && m_kSlots[iSlot].bRunning;
}

int ImmRecordingBackend::LiveSlots() const {
    return static_cast<int>(std::count_if(m_kSlots.begin(), m_kSlots.end(), [](const Slot& s) { return s.bLive; }));
}
