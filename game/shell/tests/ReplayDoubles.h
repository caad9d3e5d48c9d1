// A double of the replay recorder for the tests of its users (the linker, the flow, the
// race mode): each call is recorded as one line ("replay.SelectLapRange 0 2") in the log
// given, and the state the readers see is set by the test.
#pragma once

#include "game/shell/RaceListeners.h"
#include "game/shell/tests/RenderDoubles.h"

class RecordingReplay : public IReplayLink, protected CallRecorder {
public:
    explicit RecordingReplay(CallLog* pkLog = nullptr) : CallRecorder(pkLog) {}

    void OnKartCollision(int k, const KartCollisionRecord&) override { Log("replay.Collision " + Num(k)); }
    void OnKartSkid(int k, const KartWheelContactRecord&) override { Log("replay.Skid " + Num(k)); }
    void OnKartBumper(int k, const KartWheelContactRecord&) override { Log("replay.Bumper " + Num(k)); }
    void SetKartValue(int k, float v) override { Log("replay.Value " + Num(k) + " " + Num(v)); }
    void MarkLapStart(int k) override { Log("replay.MarkLapStart " + Num(k)); }
    void MarkEndFrame(int k) override { Log("replay.MarkEndFrame " + Num(k)); }
    void Start(ReplayTarget* t) override {
        target = t;
        state = STATE_IDLE;
        Log("replay.Start");
    }
    void Reset() override {
        state = STATE_IDLE;
        Log("replay.Reset");
    }
    void Tick(float t, float dt) override { Log("replay.Tick " + Num(t) + " " + Num(dt)); }
    void StartRecording() override {
        state = STATE_RECORDING;
        recorded = true;
        Log("replay.StartRecording");
    }
    void SetKartActive(int k, bool b) override { Log("replay.KartActive " + Num(k) + " " + Num(b)); }
    void SetAllKartsActive() override { Log("replay.AllKartsActive"); }
    void SetPaused(bool b) override {
        if (b && state != STATE_PAUSED) {
            beforePause = state;
            state = STATE_PAUSED;
        } else if (!b && state == STATE_PAUSED) {
            state = beforePause;
        }
        Log("replay.Paused " + Num(b));
    }
    void Play() override {
        state = STATE_PLAYING;
        Log("replay.Play");
    }
    void Rewind() override {
        state = STATE_REWINDING;
        Log("replay.Rewind");
    }
    void FastForward() override {
        state = STATE_FAST_FORWARD;
        Log("replay.FastForward");
    }
    void GoToStart() override {
        state = STATE_IDLE;
        Log("replay.GoToStart");
    }
    void SetGhostMode(bool b) override {
        if (!b) lapReplay = false;
        Log("replay.GhostMode " + Num(b));
    }
    void SelectLapRange(int k, int lap) override { Log("replay.SelectLapRange " + Num(k) + " " + Num(lap)); }
    void EnableLapReplay() override {
        lapReplay = true;
        Log("replay.EnableLapReplay");
    }

    int GetState() const override { return state; }
    bool IsRecorded() const override { return recorded; }
    bool IsLapReplayOn() const override { return lapReplay; }
    int GetCursor() const override { return cursor; }
    int GetRecordCount() const override { return recordCount; }
    int GetEndMark() const override { return endMark; }
    int GetKartCount() const override { return kartCount; }

    ReplayTarget* target = nullptr;
    int state = STATE_IDLE;
    int beforePause = STATE_IDLE;
    bool recorded = false;
    bool lapReplay = false;
    int cursor = 0;
    int recordCount = 0;
    int endMark = 0;
    int kartCount = 0;
};
