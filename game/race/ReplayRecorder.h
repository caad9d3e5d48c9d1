// ReplayRecorder: records a race in memory, one record per kart per frame, and plays it
// back through the race mode's ReplayTarget: play blended between stored frames, rewind,
// fast forward, pause, back to the start, a lap as the playback range; and, in a time
// trial, an earlier lap of the local kart on the ghost kart while the race goes on.
#pragma once

#include "game/race/ReplayRecordStore.h"
#include "game/race/ReplaySource.h"
#include "game/shell/RaceListeners.h"

#include <array>
#include <vector>

class CRenderDriver;
class ReplayTarget;

class ReplayRecorder : public IReplayLink {
public:
    static constexpr int MAX_KARTS = 8;
    static constexpr int WHEEL_COUNT = ReplayRecord::WHEEL_COUNT;
    // Playback ends this many frames after the local kart's finish, or this many before
    // the end of the recording, and parks this many frames before that end.
    static constexpr int FRAMES_AFTER_FINISH = 40;
    static constexpr int FRAMES_BEFORE_LAST = 7;
    static constexpr int PARK_FRAMES = 6;
    // The pilot animation every kart starts playback with.
    static constexpr int PLAYBACK_ANIMATION = 7;
    // The surface kind of the bumper contacts that stop wheel effects while winding.
    static constexpr int BUMPER_SURFACE = 5;

    explicit ReplayRecorder(std::size_t uiCapBytes = ReplayRecordStore::DEFAULT_CAP_BYTES);
    ~ReplayRecorder() override;

    // The render driver (HUD, race scene, ghost kart) and the pilot animator; either may
    // be null. They must outlive the recorder's use.
    void SetServices(CRenderDriver* pkRender, IPilotLink* pkPilot);
    // Binds the karts of the source and the target; the previous recording is dropped.
    void Start(IReplaySource* pkSource, ReplayTarget* pkTarget);

    // IKartContactListener (while recording).
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) override;

    // IReplayLink.
    void SetKartValue(int iSlot, float fValue) override;
    void MarkLapStart(int iSlot) override;
    void MarkEndFrame(int iSlot) override;
    // The race game published now is the source.
    void Start(ReplayTarget* pkTarget) override;
    void Reset() override;
    void Tick(float fRaceClock, float fElapsed) override;
    void StartRecording() override;
    void SetKartActive(int iSlot, bool bActive) override;
    void SetAllKartsActive() override;
    void SetPaused(bool bPaused) override;
    void Play() override;
    void Rewind() override;
    void FastForward() override;
    void GoToStart() override;
    void SetGhostMode(bool bOn) override;
    void SelectLapRange(int iSlot, int iLap) override;
    void EnableLapReplay() override;
    int GetState() const override { return m_iState; }
    bool IsRecorded() const override { return m_bRecorded; }
    bool IsLapReplayOn() const override { return m_bLapReplay; }
    int GetCursor() const override { return m_iCursor; }
    int GetRecordCount() const override { return m_kStore.GetCount(); }
    int GetEndMark() const override { return m_iEndMark; }
    int GetKartCount() const override { return m_iKartCount; }

    // Inspection.
    bool IsAtEnd() const { return m_bEnd; }
    // Recording stopped at the cap; the replay keeps the race's first part.
    bool IsFull() const { return m_bFull; }
    bool IsStopAtRangeEnd() const { return m_bStopAtRangeEnd; }
    int GetRangeEnd() const { return m_iRangeEnd; }
    int GetSelectedLap() const { return m_iSelectedLap; }
    float GetPlaybackTime() const { return m_fPlaybackTime; }
    float GetRangeStartTime() const { return m_fRangeStartTime; }
    float GetLapStartClock() const { return m_fLapStartClock; }
    const std::vector<int>& GetLapStarts(int iSlot) const { return m_akLapStarts[Index(iSlot)]; }
    const ReplayRecord& GetCurrent(int iSlot) const { return m_akCurrent[Index(iSlot)]; }
    const ReplayRecord& GetPrevious(int iSlot) const { return m_akPrevious[Index(iSlot)]; }
    const ReplayRecord& GetNext(int iSlot) const { return m_akNext[Index(iSlot)]; }
    const ReplayRecordStore& GetStore() const { return m_kStore; }

private:
    static int Index(int iSlot) { return iSlot >= 0 && iSlot < MAX_KARTS ? iSlot : 0; }
    static bool IsSlot(int iSlot) { return iSlot >= 0 && iSlot < MAX_KARTS; }
    bool IsRecording() const { return m_iState == STATE_RECORDING; }
    bool IsWinding() const { return m_iState == STATE_REWINDING || m_iState == STATE_FAST_FORWARD; }
    void SetState(int iState);
    int KartOfSlot(int iSlot) const;

    void RecordStep(float fTime);
    void PlaybackStep(float fTime);
    // Playing: the current records become the frames of the clock (the next frame once
    // the clock passed it, else the blend of the two around it).
    void AdvancePlaying(float fTime);
    // Every kart shown as its current record says (playing: with its contacts; winding:
    // with its skids stopped).
    void ApplyCurrent(bool bPlaying);
    void GhostStep();
    // Previous (and current) := the frame at the cursor, next := the frame after it; the
    // cursor moves two frames. Sets the end flag when the frames run out.
    void LoadBracket();
    // Next := the frame at the node; false when nothing was loaded (end reached).
    bool Advance();
    // Every kart's previous and current record := its next one.
    void StepBrackets();
    // Previous, current and next records of every kart blended into the current ones.
    void BlendCurrent(int iSlot, float fWeight);
    // Rewind and fast forward start alike.
    void StartWinding(int iState);
    void ApplyShadow(int iSlot, const NiVec3* pkPoints);
    void PoseGhost(const CReplayFrame& kFrame);

    ReplayRecordStore m_kStore;
    CRaceGameReplaySource m_kRaceGameSource;
    IReplaySource* m_pkSource = nullptr;
    ReplayTarget* m_pkTarget = nullptr;
    CRenderDriver* m_pkRender = nullptr;
    IPilotLink* m_pkPilot = nullptr;
    int m_iKartCount = 0;
    int m_iState = STATE_IDLE;
    // The state a pause interrupted; resuming returns to it.
    int m_iStateBeforePause = STATE_IDLE;
    bool m_bLapReplay = false;
    bool m_bStopAtRangeEnd = false;
    bool m_bEnd = false;
    bool m_bRecorded = false;
    bool m_bFull = false;
    int m_iSelectedLap = -1;
    float m_fTime = 0.0f;
    float m_fPlaybackTime = 0.0f;
    int m_iCursor = 0;
    // The record playback reads next; it follows the cursor but for the jumps of rewind
    // and fast forward, which take it up again on their next tick.
    int m_iNode = 0;
    int m_iRangeEnd = 0;
    int m_iEndMark = 0;
    // The race clock when the current lap began, and the recorded time where the
    // selected lap begins: the ghost's frames are shifted by their difference.
    float m_fLapStartClock = 0.0f;
    float m_fRangeStartTime = 0.0f;
    std::array<std::vector<int>, MAX_KARTS> m_akLapStarts;
    std::array<ReplayRecord, MAX_KARTS> m_akCurrent{};
    std::array<ReplayRecord, MAX_KARTS> m_akPrevious{};
    std::array<ReplayRecord, MAX_KARTS> m_akNext{};
    // What each kart reported since the last recorded frame.
    std::array<int, MAX_KARTS> m_aiPendingEvent{};
    std::array<KartCollisionRecord, MAX_KARTS> m_akCollision{};
    std::array<std::array<KartWheelContactRecord, WHEEL_COUNT>, MAX_KARTS> m_akWheel{};
    std::array<std::array<KartWheelContactRecord, WHEEL_COUNT>, MAX_KARTS> m_akBumper{};
    std::array<std::array<std::uint8_t, WHEEL_COUNT>, MAX_KARTS> m_aucBumperActive{};
    std::array<float, MAX_KARTS> m_afWheelEffect{};
};
