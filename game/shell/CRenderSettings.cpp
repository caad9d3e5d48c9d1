// The Render.* settings record.
#include "game/shell/CRenderSettings.h"

#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Win32Debug.h"

#include <cstdio>

namespace {

const char* const kNames[] = {
    "Render.FullScreen", "Render.Width",  "Render.Height",         "Render.Trilerp",
    "Render.32Bits",     "Render.KartResolution", "Render.Device", "Render.LensFlareEffect",
    "Render.KartReflection", "Render.KartShading", "Render.ParticleEffect",
    "Render.Multitexture",
};

}  // namespace

void CRenderSettings::RegisterVariables() {
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    pkManager->AddProperty(kNames[0], ScriptBinding::BindBool(&m_bFullScreen));
    pkManager->AddProperty(kNames[1], ScriptBinding::BindInt(&m_iWidth));
    pkManager->AddProperty(kNames[2], ScriptBinding::BindInt(&m_iHeight));
    pkManager->AddProperty(kNames[3], ScriptBinding::BindBool(&m_bTrilerp));
    pkManager->AddProperty(kNames[4], ScriptBinding::BindBool(&m_b32Bits));
    pkManager->AddProperty(kNames[5], ScriptBinding::BindInt(&m_iKartResolution));
    pkManager->AddProperty(kNames[6], ScriptBinding::BindInt(&m_iDevice));
    pkManager->AddProperty(kNames[7], ScriptBinding::BindBool(&m_bLensFlareEffect));
    pkManager->AddProperty(kNames[8], ScriptBinding::BindBool(&m_bKartReflection));
    pkManager->AddProperty(kNames[9], ScriptBinding::BindBool(&m_bKartShading));
    pkManager->AddProperty(kNames[10], ScriptBinding::BindBool(&m_bParticleEffect));
    pkManager->AddProperty(kNames[11], ScriptBinding::BindBool(&m_bMultitexture));
}

void CRenderSettings::UnregisterVariables() {
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    for (const char* pcName : kNames) pkManager->RemoveProperty(pcName);
}

bool CRenderSettings::Check() {
    const CRenderSettings kDefaults;
    bool bChanged = false;
    auto Bound = [&](int& iValue, int iMin, int iMax, int iDefault, const char* pcName) {
        if (iValue >= iMin && iValue <= iMax) return;
        char acLine[128];
        std::snprintf(acLine, sizeof acLine, "%s %d is out of range; %d is used\n", pcName,
                      iValue, iDefault);
        OutputDebugStringA(acLine);
        iValue = iDefault;
        bChanged = true;
    };
    Bound(m_iWidth, MIN_SIDE, MAX_SIDE, kDefaults.m_iWidth, kNames[1]);
    Bound(m_iHeight, MIN_SIDE * 3 / 4, MAX_SIDE, kDefaults.m_iHeight, kNames[2]);
    Bound(m_iKartResolution, 0, MAX_KART_RESOLUTION, kDefaults.m_iKartResolution, kNames[5]);
    Bound(m_iDevice, -1, 255, kDefaults.m_iDevice, kNames[6]);
    return bChanged;
}

void CRenderSettings::SetSafeVideoMode() {
    m_bFullScreen = true;
    m_iWidth = 800;
    m_iHeight = 600;
    m_b32Bits = false;
    m_iDevice = -1;
}

bool CRenderSettings::IsSameVideoMode(const CRenderSettings& kOther) const {
    return m_bFullScreen == kOther.m_bFullScreen && m_b32Bits == kOther.m_b32Bits &&
           m_bTrilerp == kOther.m_bTrilerp && m_bLensFlareEffect == kOther.m_bLensFlareEffect &&
           m_bKartReflection == kOther.m_bKartReflection &&
           m_bKartShading == kOther.m_bKartShading &&
           m_bParticleEffect == kOther.m_bParticleEffect &&
           m_bMultitexture == kOther.m_bMultitexture && m_iHeight == kOther.m_iHeight &&
           m_iWidth == kOther.m_iWidth && m_iDevice == kOther.m_iDevice;
}
