// The render device behind the render driver.
#include "game/CRenderDeviceLink.h"

#include "game/shell/CRenderSettings.h"

bool CRenderDeviceLink::CreateRenderer(const CRenderSettings& kSettings, HWND hWindow) {
    m_kDevice.SetHeight(kSettings.m_iHeight);
    m_kDevice.SetWidth(kSettings.m_iWidth);
    m_kDevice.SetFullScreen(kSettings.m_bFullScreen);
    m_kDevice.Set32BitColour(kSettings.m_b32Bits);
    m_kDevice.SetTrilinear(kSettings.m_bTrilerp);
    m_kDevice.SetDeviceIndex(kSettings.m_iDevice);
    m_kDevice.Create(hWindow);
    return m_kDevice.GetRenderer() != nullptr;
}

NiCamera* CRenderDeviceLink::GetCamera() const { return m_kDevice.GetCamera(); }
NiRender* CRenderDeviceLink::GetRenderer() const { return m_kDevice.GetRenderer(); }
NiNode* CRenderDeviceLink::GetSceneRoot() const { return m_kDevice.GetSceneRoot(); }

void CRenderDeviceLink::Frame(float) {
    if (NiCamera* pkCamera = GetCamera()) {
        pkCamera->ClearTargets(NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        pkCamera->DrawScene();
        pkCamera->PresentFrame();
    }
}
