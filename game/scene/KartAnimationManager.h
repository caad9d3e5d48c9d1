// Pilot animation data: the table of pilot animations (state names, KF files, lengths and
// priorities), the per-kart animation state with its two keyframe layers, and the kart
// animation manager that holds one state and one animation clock per kart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/NiKeyframeManager.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

// Seconds per animation frame of the pilot sequences (about 31.3 frames per second).
inline constexpr float PILOT_FRAME_SECONDS = 0.03194449f;

// One row of the animation table.
class PilotAnimEntry {
public:
    PilotAnimEntry(int iPriority, int iFrames, std::string kStateName, std::string kFile)
        : m_iPriority(iPriority), m_fLength(static_cast<float>(iFrames) * PILOT_FRAME_SECONDS),
          m_kStateName(std::move(kStateName)), m_kSequenceFile(std::move(kFile)) {}

    const char* GetStateName() const { return m_kStateName.c_str(); }
    const char* GetSequenceName() const { return m_kSequenceFile.c_str(); }

    int32_t m_iPriority;  // 1..4, a greater number wins
    float m_fLength;      // seconds
    std::string m_kStateName;
    std::string m_kSequenceFile;
};

// The animation state of one kart's pilot: a main layer (steering and events) and a pedal
// layer (throttle and brake postures) on the pilot's skeleton, and the limits of the
// kart's animation clock.
class KartAnimState {
public:
    explicit KartAnimState(int iKartIndex) : m_iKartIndex(iKartIndex) {}
    ~KartAnimState();
    KartAnimState(const KartAnimState&) = delete;
    KartAnimState& operator=(const KartAnimState&) = delete;

    // Makes the named main-layer sequence the active one (none for an unknown name);
    // nothing when it already is.
    void PlayMain(const char* pcName);
    void StopMain();
    // Makes the named pedal sequence active; the main sequence is re-activated behind it
    // so that the main layer is always applied after the pedal layer.
    void PlayPedal(const char* pcName);
    void StopPedal();
    // Loop start 0, length and end n frames (nothing for n < 0).
    void SetLengthFrames(int iFrames);
    void SetLoop(bool bLoop) { m_bLoop = bLoop; }
    // Ignored when negative.
    void SetExtraStep(float fSeconds);
    float GetLength() const { return m_fLength < 0.0f ? 0.0f : m_fLength; }
    bool IsAtStart() const { return m_fCurrent == 0.0f; }
    // Name of the active main / pedal sequence, the empty text when none.
    const char* GetActiveMainName() const;
    const char* GetActivePedalName() const;

    bool m_bLoop = false;
    bool m_bHold = false;
    bool m_bFrozen = true;  // events are ignored until the first driving update
    bool m_bUnwind = false;
    bool m_bReverse = false;
    int32_t m_iKartIndex;
    float m_fExtraStep = 0.0f;
    float m_fLength = 0.0f;
    float m_fLoopStart = 0.0f;
    float m_fEnd = 0.0f;
    float m_fCurrent = 0.0f;
    NiRef<NiKeyframeManager> m_spMainManager;
    NiRef<NiKeyframeManager> m_spPedalManager;
    NiRef<NiNode> m_spSkeleton;
    NiRef<NiNode> m_spModel;
    NiKeyframeSequence* m_pkActiveMain = nullptr;
    NiKeyframeSequence* m_pkActivePedal = nullptr;
};

class KartAnimationManager {
public:
    static constexpr int MAX_KARTS = 8;

    // The process-wide instance (made on first use, kept to process exit).
    static KartAnimationManager& Get();

    // Fills the main and pedal lists for the kart class (0 100cc, 1 125cc, 2 250cc) and
    // the kart resolution (0 low, 1 med, 2 high); values outside 0..2 are brought into it.
    void LoadTable(int iKartClass, int iKartResolution);
    // A state for the next kart slot on the kart node, with its clock at 0. Answers the
    // slot, or -1 when eight karts are held already.
    int AddKart(NiNode* pkKartNode);
    // Deletes every state and both lists.
    void Clear();

    const PilotAnimEntry* FindEntry(const char* pcStateName) const;
    int GetKartCount() const { return static_cast<int>(m_kStates.size()); }
    // The state of a kart slot, null outside the karts held.
    KartAnimState* GetState(int iKart) const;
    const std::vector<std::unique_ptr<PilotAnimEntry>>& GetMainList() const { return m_kMain; }
    const std::vector<std::unique_ptr<PilotAnimEntry>>& GetPedalList() const { return m_kPedal; }

    // The kart's clock; 0 for a slot that is not held.
    float GetTime(int iKart) const;
    // Clock := t, then the clamp to 0..length.
    void SetTime(int iKart, float fTime);
    // Advances (or, in reverse, rewinds) the clock by dt until the end, restarting a loop.
    void Step(int iKart, float fDt);
    // Clock to 0 when unwinding or when the loop starts at 0, else to the loop start.
    void Rewind(int iKart);
    // Every clock gains its state's extra step (once per drawn frame).
    void AdvanceAll();

private:
    void Clamp(int iKart, float fTime);

    std::vector<std::unique_ptr<KartAnimState>> m_kStates;
    std::vector<float> m_kClocks;
    std::vector<std::unique_ptr<PilotAnimEntry>> m_kMain;
    std::vector<std::unique_ptr<PilotAnimEntry>> m_kPedal;
};
