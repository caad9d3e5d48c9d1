// The render driver's view of the race scene, over the render device. The race scene
// itself (track, karts, cameras, frame) is not wired in yet: race loading answers false
// and race frames only draw and present the device's camera.
#pragma once

#include "game/scene/CRenderDevice.h"
#include "game/shell/RenderLinks.h"

class CRenderDeviceLink : public IRaceSceneLink {
public:
    bool CreateRenderer(const CRenderSettings& kSettings, HWND hWindow) override;
    NiCamera* GetCamera() const override;
    NiRender* GetRenderer() const override;
    NiNode* GetSceneRoot() const override;
    void Prepare() override { m_kDevice.ResetScene(); }
    bool LoadRace(int) override { return false; }
    void LoadStep() override {}
    void ApplyKartFrames() override {}
    void Frame(float fElapsed) override;
    void Unload() override {}
    void SetPaused(bool) override {}
    void SetKartWheelEffect(int, int, bool, float) override {}
    float GetIntroFlightProgress() override { return 1.0f; }
    void SelectCameraGroup(int) override {}

    CRenderDevice& GetDevice() { return m_kDevice; }

private:
    CRenderDevice m_kDevice;
};
