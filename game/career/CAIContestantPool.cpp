// The computer pilots' class groups.
#include "game/career/CAIContestantPool.h"

#include "game/career/CPilotTable.h"
#include "platform/win32/Crt.h"

#include <algorithm>

namespace {

constexpr int GROUP_FIRST_PILOT[POOL_GROUP_COUNT + 1] = {0, 7, 15, 23};
// Positions 0-6 take part in moves; the eighth listed pilot does not.
constexpr int MOVABLE_POSITIONS = 7;

} // namespace

CAIContestantPool::CAIContestantPool()
    : m_kEntries(static_cast<std::size_t>(GetPilotCount())), m_kUsed(m_kEntries.size(), 0)
{
}

void CAIContestantPool::ResetGroups()
{
    for (int i = 0; i < PilotCount(); ++i) {
        const CPilotTableEntry* pkPilot = GetPilot(i);
        m_kEntries[i].m_ucGroup = POOL_OUTSIDE;
        m_kEntries[i].m_fExperience = pkPilot ? pkPilot->Experience : 0.0f;
    }
    for (int g = 0; g < POOL_GROUP_COUNT; ++g)
        for (int i = GROUP_FIRST_PILOT[g]; i < GROUP_FIRST_PILOT[g + 1] && i < PilotCount(); ++i)
            m_kEntries[i].m_ucGroup = static_cast<std::uint8_t>(g);
}

void CAIContestantPool::BuildGroupLists()
{
    std::fill(std::begin(m_aiGroupCounts), std::end(m_aiGroupCounts), 0);
    for (int i = 0; i < PilotCount(); ++i) {
        std::uint8_t ucGroup = m_kEntries[i].m_ucGroup;
        if (ucGroup >= POOL_GROUP_COUNT)
            continue;
        int& iCount = m_aiGroupCounts[ucGroup];
        if (iCount < POOL_GROUP_SIZE)
            m_aaiGroupLists[ucGroup][iCount++] = i;
    }
}

void CAIContestantPool::ClearUsed()
{
    std::fill(m_kUsed.begin(), m_kUsed.end(), 0);
}

int CAIContestantPool::GroupOfClass(int iClass) const
{
    if (iClass < 0 || iClass >= POOL_GROUP_COUNT)
        return -1;
    int iGroup = m_aiClassToGroup[iClass];
    return iGroup >= 0 && iGroup < POOL_GROUP_COUNT ? iGroup : -1;
}

int CAIContestantPool::GroupCount(int iGroup) const
{
    return iGroup >= 0 && iGroup < POOL_GROUP_COUNT ? m_aiGroupCounts[iGroup] : 0;
}

bool CAIContestantPool::IsUsed(int iPilot) const
{
    return iPilot >= 0 && iPilot < PilotCount() && m_kUsed[iPilot] != 0;
}

void CAIContestantPool::MarkUsed(int iPilot)
{
    if (iPilot >= 0 && iPilot < PilotCount())
        m_kUsed[iPilot] = 1;
}

int CAIContestantPool::FirstUnusedPosition(int iGroup) const
{
    for (int b = 0; b < MOVABLE_POSITIONS && b < m_aiGroupCounts[iGroup]; ++b)
        if (!IsUsed(m_aaiGroupLists[iGroup][b]))
            return b;
    return MOVABLE_POSITIONS;
}

// A random position 0-5 of the group, or the first unmoved one when the drawn pilot has
// moved already (or the position is empty).
int CAIContestantPool::DrawPosition(int iGroup) const
{
    int iPosition = CrtRand() % 6;
    if (iPosition >= m_aiGroupCounts[iGroup] || IsUsed(m_aaiGroupLists[iGroup][iPosition]))
        iPosition = FirstUnusedPosition(iGroup);
    return iPosition;
}

// Exchanges the groups of the pilot and of the pilot at the position of the other group;
// both are marked. Nothing happens when that position holds no pilot.
void CAIContestantPool::SwapWithPosition(int iPilot, int iGroup, int iPosition)
{
    if (iPilot < 0 || iPilot >= PilotCount() || iPosition >= m_aiGroupCounts[iGroup])
        return;
    int iOther = m_aaiGroupLists[iGroup][iPosition];
    std::swap(m_kEntries[iPilot].m_ucGroup, m_kEntries[iOther].m_ucGroup);
    MarkUsed(iPilot);
    MarkUsed(iOther);
}

void CAIContestantPool::SwapIntoGroup(int iPilot, int iClass)
{
    int iGroup = GroupOfClass(iClass);
    if (iGroup < 0 || iPilot < 0 || iPilot >= PilotCount())
        return;
    if (iGroup == POOL_GROUP_COUNT - 1) {
        MarkUsed(iPilot);
        return;
    }
    int iTarget = iGroup + 1;
    SwapWithPosition(iPilot, iTarget, DrawPosition(iTarget));
}

void CAIContestantPool::MovePilot(int iPilot, int iClass)
{
    int iGroup = GroupOfClass(iClass);
    if (iGroup < 0 || iPilot < 0 || iPilot >= PilotCount())
        return;
    if (iGroup == 0) {
        int iCount = PilotCount();
        auto bFree = [&](int i) { return m_kEntries[i].m_ucGroup == POOL_OUTSIDE && !IsUsed(i); };
        int iFree = -1;
        for (int n = 0; n < iCount && iFree < 0; ++n) {
            int iDrawn = CrtRand() % iCount;
            if (bFree(iDrawn))
                iFree = iDrawn;
        }
        for (int i = 0; i < iCount && iFree < 0; ++i)
            if (bFree(i))
                iFree = i;
        if (iFree < 0)
            return;
        m_kEntries[iFree].m_ucGroup = 0;
        m_kEntries[iPilot].m_ucGroup = POOL_OUTSIDE;
        MarkUsed(iFree);
        MarkUsed(iPilot);
        return;
    }
    int iTarget = iGroup - 1;
    SwapWithPosition(iPilot, iTarget, DrawPosition(iTarget));
}

void CAIContestantPool::SetGroup(int iClass)
{
    int iGroup = GroupOfClass(iClass);
    if (iGroup <= 0)
        return;
    int iTarget = iGroup - 1;
    int iPilot = -1;
    if (m_aiGroupCounts[iGroup] > MOVABLE_POSITIONS && !IsUsed(m_aaiGroupLists[iGroup][MOVABLE_POSITIONS]))
        iPilot = m_aaiGroupLists[iGroup][MOVABLE_POSITIONS];
    else {
        int iPosition = FirstUnusedPosition(iGroup);
        if (iPosition < m_aiGroupCounts[iGroup] && iPosition < MOVABLE_POSITIONS)
            iPilot = m_aaiGroupLists[iGroup][iPosition];
    }
    if (iPilot < 0)
        return;
    m_kEntries[iPilot].m_ucGroup = static_cast<std::uint8_t>(iTarget);
    MarkUsed(iPilot);
}

void CAIContestantPool::GrowExperience(int iClass, float fGain)
{
    int iGroup = GroupOfClass(iClass);
    if (iGroup < 0)
        return;
    for (int b = 0; b < MOVABLE_POSITIONS && b < m_aiGroupCounts[iGroup]; ++b) {
        float& fExperience = m_kEntries[m_aaiGroupLists[iGroup][b]].m_fExperience;
        fExperience += fGain;
        if (fExperience > POOL_EXPERIENCE_MAX)
            fExperience = POOL_EXPERIENCE_MAX;
    }
}
