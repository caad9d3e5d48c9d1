// CAIContestantPool: which computer pilots race in which class group (100cc, 125cc,
// 250cc) and how experienced they are, with the promotions and relegations between
// seasons.
#pragma once

#include <cstdint>
#include <vector>

constexpr int POOL_GROUP_COUNT = 3;
constexpr int POOL_GROUP_SIZE = 8;
constexpr std::uint8_t POOL_OUTSIDE = 255;
constexpr float POOL_EXPERIENCE_MAX = 0.99f;

struct CAIPoolEntry {
    std::uint8_t m_ucGroup = POOL_OUTSIDE;
    float m_fExperience = 0.0f;
};

class CAIContestantPool {
public:
    // Sized by the pilot table; class c uses group c.
    CAIContestantPool();

    // Every pilot outside with its table experience; pilots 0-6 join group 0, 7-14
    // group 1, 15-22 group 2 (as far as the table has them).
    void ResetGroups();
    // Lists every pilot of a group in pilot order; a group byte other than 0-2 counts as
    // outside and a group never lists more than eight pilots.
    void BuildGroupLists();
    void ClearUsed();
    void SwapIntoGroup(int iPilot, int iClass);
    void MovePilot(int iPilot, int iClass);
    void SetGroup(int iClass);
    // The first seven listed pilots of the class's group gain experience (capped at 0.99).
    void GrowExperience(int iClass, float fGain);
    int PilotCount() const { return static_cast<int>(m_kEntries.size()); }

    // Group of a class (0-2); -1 for a class outside or a bad map entry.
    int GroupOfClass(int iClass) const;
    // Pilots listed in a group (0-8).
    int GroupCount(int iGroup) const;

    int m_aaiGroupLists[POOL_GROUP_COUNT][POOL_GROUP_SIZE] = {};
    std::vector<CAIPoolEntry> m_kEntries;
    int m_aiClassToGroup[POOL_GROUP_COUNT] = {0, 1, 2};
    std::vector<std::uint8_t> m_kUsed;

private:
    // First position 0-6 of the group whose pilot has not moved; 7 when none.
    int FirstUnusedPosition(int iGroup) const;
    int DrawPosition(int iGroup) const;
    bool IsUsed(int iPilot) const;
    void MarkUsed(int iPilot);
    void SwapWithPosition(int iPilot, int iGroup, int iPosition);

    int m_aiGroupCounts[POOL_GROUP_COUNT] = {};
};
