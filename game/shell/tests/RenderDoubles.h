// Doubles of the race scene and the in-game interface for the render driver's tests: each
// call is recorded as one line ("scene.Flag 2 1") in the log given, or ignored without one.
#pragma once

#include "engine/core/NiVec3.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/InputEvent.h"
#include "game/shell/RenderLinks.h"

#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

class CallRecorder {
public:
    explicit CallRecorder(CallLog* pkLog) : m_pkLog(pkLog) {}

protected:
    static std::string Num(float f) {
        return f == static_cast<int>(f) ? std::to_string(static_cast<int>(f)) : std::to_string(f);
    }
    void Log(const std::string& s) const {
        if (m_pkLog) m_pkLog->push_back(s);
    }
    CallLog* m_pkLog;
};

class RecordingHud : public IInGameInterface, protected CallRecorder {
public:
    explicit RecordingHud(CallLog* pkLog = nullptr) : CallRecorder(pkLog) {}
    void Load() override { Log("hud.Load"); }
    void Update(float f) override { Log("hud.Update " + Num(f)); }
    void Hide() override { Log("hud.Hide"); }
    void SetVisible(bool b) override { Log("hud.Visible " + Num(b)); }
    void ShowFlag(int c) override { Log("hud.Flag " + Num(c)); }
    int GetFlagState() const override { return flagState; }
    void OnLapCompleted(int k, int l, float) override { Log("hud.Lap " + Num(k) + " " + Num(l)); }
    void AddMessage(const std::string& t, int, int) override { Log("hud.Add " + t); }
    void RemoveMessage(const std::string& t) override { Log("hud.Remove " + t); }
    void ClearMessages() override { Log("hud.Clear"); }
    void RemoveFirstMessage() override { Log("hud.RemoveFirst"); }
    void ClosePopup() override { Log("hud.ClosePopup"); }
    void StartCountDown(bool v) override { Log("hud.CountDown " + Num(v ? 1 : 0)); }
    void ResetLapTime() override { Log("hud.ResetLapTime"); }
    void RefreshLapTime() override { Log("hud.RefreshLapTime"); }
    void OnWatchedKartChanged(int k) override { Log("hud.Watched " + Num(k)); }
    bool IsMapMarkerVisible(int k) const override { return markers[size_t(k)]; }
    void SetMapMarkerVisible(int k, bool b) override {
        markers[size_t(k)] = b;
        Log("hud.Marker " + Num(k) + " " + Num(b));
    }
    void EnterReplayView() override { Log("hud.ReplayView"); }
    void OpenPopup(const std::string& t, const std::string&, const std::string&, const std::string&,
                   int k) override {
        Log("hud.Dialog " + t + " " + Num(k));
    }
    void StopBestTimeFlash() override { Log("hud.StopFlash"); }

    int flagState = 0;
    bool markers[8] = {true, true, true, true, true, true, true, true};
};

class RecordingScene : public IRaceSceneLink, protected CallRecorder {
public:
    explicit RecordingScene(CallLog* pkLog = nullptr) : CallRecorder(pkLog) {}
    bool CreateRenderer(const CRenderSettings&, HWND) override { Log("scene.CreateRenderer"); return true; }
    NiCamera* GetCamera() const override { return nullptr; }
    NiRender* GetRenderer() const override { return nullptr; }
    NiNode* GetSceneRoot() const override { return nullptr; }
    void Prepare() override { Log("scene.Prepare"); }
    bool LoadRace(int r) override { Log("scene.LoadRace " + Num(r)); return loads; }
    bool IsTrackWet() const override { return wet; }
    void LoadStep() override { Log("scene.LoadStep"); }
    int GetKartCount() const override { return kartCount; }
    void ApplyKartFrames() override { Log("scene.ApplyKartFrames"); }
    void Frame(float f) override { Log("scene.Frame " + Num(f)); }
    void Unload() override {
        Log("scene.Unload");
        ghostMade = false;
    }
    void SetPaused(bool b) override { Log("scene.Paused " + Num(b)); }
    void SetAutomaticCameras(bool b) override { Log("scene.AutomaticCameras " + Num(b)); }
    void OnInputEvent(const InputEvent* e) override { Log("scene.Input " + Num(e ? e->code : -1)); }
    void SetKartWheelEffect(int k, int kind, bool on, int w, float v) override {
        Log("scene.Wheel " + Num(k) + " " + Num(kind) + " " + Num(on) + " " + Num(w) + " " + Num(v));
    }
    void SetKartFlag(int k, bool b) override { Log("scene.Flag " + Num(k) + " " + Num(b)); }
    void SetAllKartFlags(bool b) override { Log("scene.AllFlags " + Num(b)); }
    void WithdrawKart(int k) override { Log("scene.Withdraw " + Num(k)); }
    void SetKartShadowVisible(int k, bool b) override { Log("scene.Shadow " + Num(k) + " " + Num(b)); }
    bool GetKartWheelPositions(int k, NiVec3* p) override {
        Log("scene.WheelPositions " + Num(k));
        if (k >= kartCount) return false;
        for (int w = 0; w < 4; ++w) p[w] = NiVec3(float(k), float(w), 0.5f);
        return true;
    }
    void ResetKartSet() override { Log("scene.ResetKarts"); }
    void SetViewedKart(int k) override { Log("scene.Viewed " + Num(k)); }
    void SetCameraTarget(int k) override { Log("scene.Target " + Num(k)); }
    void SelectCameraGroup(int g) override { Log("scene.Group " + Num(g)); }
    void NextCamera() override {
        ++camera;
        Log("scene.NextCamera");
    }
    bool IsCameraReplayOnly() override { return camera < replayOnlyUntil; }
    void ResetCameras() override { Log("scene.ResetCameras"); }
    CCameraRig* GetCurrentCamera() override { return current; }
    float GetFlightProgress(CCameraRig* c) override { return c ? progress : 1.0f; }
    // Like the kart set, the double keeps the ghost it made until the race unloads.
    CKartVisual* CreateGhostKart() override {
        Log("scene.CreateGhost");
        ghostMade = ghost != nullptr;
        return ghost;
    }
    CKartVisual* GetGhostKart() const override { return ghostMade ? ghost : nullptr; }
    void SetGhostKartVisible(bool b) override { Log("scene.GhostVisible " + Num(b)); }
    bool GetGhostKartPosition(float& x, float& z) const override {
        x = 3.0f;
        z = 4.0f;
        return ghost != nullptr;
    }
    void SetGammaOffset(int o) override { Log("scene.Gamma " + Num(o)); }
    void BlankScreen() override { Log("scene.Blank"); }
    void SetLookBack(bool b) override { Log("scene.LookBack " + Num(b)); }
    NiNode* GetKartNode(int) const override { return nullptr; }
    void PoseGhostKart(const CReplayFrame&) override { ++ghostPoses; }
    NiVec3* GetKartShadowPoints(int k) override { return k >= 0 && k < 8 ? shadows[k] : nullptr; }
    void ReplayTick(float t) override { Log("scene.ReplayTick " + Num(t)); }

    bool loads = true;
    bool wet = false;
    int kartCount = 4;
    int camera = 0;
    int replayOnlyUntil = 0;
    float progress = 0.0f;
    CCameraRig* current = nullptr;
    CKartVisual* ghost = nullptr;
    bool ghostMade = false;
    int ghostPoses = 0;
    NiVec3 shadows[8][4];
};

// The game flow's race events as the render driver raises them: the local side's
// readiness and the karts that left are recorded.
class RecordingRaceEvents : public IRaceEvents, protected CallRecorder {
public:
    explicit RecordingRaceEvents(CallLog* pkLog = nullptr) : CallRecorder(pkLog) {}
    void OnKartLeft(int k) override { Log("flow.KartLeft " + Num(k)); }
    void OnRaceResults(const CNetRaceResults*) override {}
    void OnRaceLoaded() override {}
    void OnLocalReady() override {
        ++ready;
        Log("flow.LocalReady");
    }
    void OnStartSignal() override {}
    void OnDialogAnswer(int) override {}
    void RequestRace() override {}
    void OnCountdown(float) override {}
    void OnKartRaceEnd(int, int) override {}
    bool IsDialogOpen() override { return false; }
    void OnKartLap(int, int, float) override {}
    void ClearFlags() override {}
    float GetFlowClock() override { return 0.0f; }
    bool IsReplayAllowed() override { return false; }
    IKartPreview* GetKartPreview() override { return nullptr; }
    int ready = 0;
};
