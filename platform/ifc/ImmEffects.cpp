// Device, project and effect classes of the force-feedback layer.
#include "platform/ifc/ifc.h"
#include "platform/ifc/ImmProjectFile.h"

#include "platform/dinput/DInputSdl.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cstdio>

namespace {

ImmBackendFactory g_pfnFactory = nullptr;

std::string ReadWholeFile(const char* pcPath, bool& bOk) {
    bOk = false;
    std::string kText;
    FILE* pkFile = KartFopen(pcPath, "rb");
    if (!pkFile)
        return kText;
    char acBuffer[4096];
    std::size_t uiRead;
    while ((uiRead = std::fread(acBuffer, 1, sizeof(acBuffer), pkFile)) > 0) {
        kText.append(acBuffer, uiRead);
        if (kText.size() > ImmProjectFile::kMaxBytes)
            break;  // the reader refuses it by its size
    }
    bOk = !std::ferror(pkFile);
    std::fclose(pkFile);
    return kText;
}

}  // namespace

void ImmSetBackendFactory(ImmBackendFactory pfnFactory) {
    g_pfnFactory = pfnFactory;
}

// ---- devices ----

CImmDevice::~CImmDevice() {
    // Effects outliving their device lose their slots; they play nothing afterwards.
    std::vector<CImmEffect*> kEffects = m_kEffects;
    for (CImmEffect* pkEffect : kEffects)
        pkEffect->OnDeviceGone();
    m_kEffects.clear();
}

void CImmDevice::AddEffect(CImmEffect* pkEffect) {
    if (std::find(m_kEffects.begin(), m_kEffects.end(), pkEffect) == m_kEffects.end())
        m_kEffects.push_back(pkEffect);
}

void CImmDevice::RemoveEffect(CImmEffect* pkEffect) {
    m_kEffects.erase(std::remove(m_kEffects.begin(), m_kEffects.end(), pkEffect), m_kEffects.end());
}

void CImmDevice::StopAllExcept(CImmEffect* pkEffect) {
    std::vector<CImmEffect*> kEffects = m_kEffects;
    for (CImmEffect* pkOther : kEffects) {
        if (pkOther != pkEffect)
            pkOther->Stop();
    }
}

BOOL CImmDXDevice::Initialize(HINSTANCE, HWND, IDirectInput7A*, IDirectInputDevice7A* pkDevice, DWORD) {
    if (!pkDevice || !DInputSdlJoystick(pkDevice))
        return FALSE;
    if (g_pfnFactory)
        m_pkBackend = g_pfnFactory();
    else
        m_pkBackend = ImmCreateSdlBackend(DInputSdlHaptic(pkDevice));
    return m_pkBackend ? TRUE : FALSE;
}

// ---- project ----

CImmProject::CImmProject() : m_pkDefinitions(std::make_unique<std::vector<ImmEffectDefinition>>()) {}

CImmProject::~CImmProject() {
    Close();
}

BOOL CImmProject::OpenFile(const char* pcPath, CImmDevice* pkDevice) {
    bool bRead = false;
    std::string kText = pcPath ? ReadWholeFile(pcPath, bRead) : std::string();
    if (!bRead) {
        Close();
        m_kError = std::string(pcPath ? pcPath : "(no file)") + ": the file cannot be read";
        OutputDebugStringA(("force feedback: " + m_kError + "\n").c_str());
        return FALSE;
    }
    return OpenText(kText, pcPath, pkDevice);
}

BOOL CImmProject::OpenText(const std::string& kText, const char* pcSource, CImmDevice* pkDevice) {
    Close();
    std::string kError;
    if (!pkDevice || !pkDevice->GetBackend()) {
        m_kError = std::string(pcSource ? pcSource : "") + ": no force-feedback device";
        return FALSE;
    }
    if (!ImmProjectFile::Parse(kText, *m_pkDefinitions, kError)) {
        m_kError = std::string(pcSource ? pcSource : "effect project") + ": " + kError;
        OutputDebugStringA(("force feedback: " + m_kError + "\n").c_str());
        return FALSE;
    }
    m_bOpen = true;
    return TRUE;
}

void CImmProject::Close() {
    m_pkDefinitions->clear();
    m_bOpen = false;
    m_kError.clear();
}

const ImmEffectDefinition* CImmProject::Find(const char* pcName) const {
    if (!m_bOpen || !pcName)
        return nullptr;
    for (const ImmEffectDefinition& kDefinition : *m_pkDefinitions) {
        if (kDefinition.kName == pcName)
            return &kDefinition;
    }
    return nullptr;
}

const std::vector<ImmEffectDefinition>& CImmProject::GetDefinitions() const {
    return *m_pkDefinitions;
}

CImmCompoundEffect* CImmProject::CreateEffect(const char* pcName, CImmDevice* pkDevice, DWORD dwFlags) {
    const ImmEffectDefinition* pkDefinition = Find(pcName);
    if (!pkDefinition || pkDefinition->kParams.eType != ImmEffectParams::Compound)
        return nullptr;
    auto pkEffect = std::make_unique<CImmCompoundEffect>();
    if (!pkEffect->InitializeFromProject(*this, pcName, pkDevice, dwFlags))
        return nullptr;
    return pkEffect.release();
}

// ---- effects ----

CImmEffect::~CImmEffect() {
    Release();
}

void CImmEffect::Release() {
    if (m_pkDevice) {
        if (ImmHapticBackend* pkBackend = m_pkDevice->GetBackend(); pkBackend && m_iSlot >= 0) {
            if (m_bPlaying)
                pkBackend->Stop(m_iSlot);
            pkBackend->Destroy(m_iSlot);
        }
        m_pkDevice->RemoveEffect(this);
    }
    m_pkDevice = nullptr;
    m_iSlot = -1;
    m_bPlaying = false;
}

BOOL CImmEffect::Setup(const ImmEffectParams& kParams, const std::string& kName, CImmDevice* pkDevice) {
    Release();
    if (!pkDevice || !pkDevice->GetBackend() || !Accepts(kParams.eType))
        return FALSE;
    m_kParams = kParams;
    m_kName = kName;
    if (kParams.eType != ImmEffectParams::Compound) {
        m_iSlot = pkDevice->GetBackend()->Upload(kParams);
        if (m_iSlot < 0)
            return FALSE;
    }
    m_pkDevice = pkDevice;
    pkDevice->AddEffect(this);
    return TRUE;
}

BOOL CImmEffect::InitializeFromProject(CImmProject& kProject, const char* pcName, CImmDevice* pkDevice, DWORD) {
    const ImmEffectDefinition* pkDefinition = kProject.Find(pcName);
    if (!pkDefinition) {
        Release();
        return FALSE;
    }
    return Setup(pkDefinition->kParams, pkDefinition->kName, pkDevice);
}

BOOL CImmEffect::Start(DWORD dwIterations, DWORD dwFlags, BOOL) {
    // Start-delay emulation is accepted: SDL devices take the delay themselves.
    if (!m_pkDevice || m_iSlot < 0 || dwIterations == 0)
        return FALSE;
    if (dwFlags & IMM_START_SOLO)
        m_pkDevice->StopAllExcept(this);
    if (!m_pkDevice->GetBackend()->Run(m_iSlot, dwIterations))
        return FALSE;
    m_bPlaying = true;
    return TRUE;
}

BOOL CImmEffect::Stop() {
    if (!m_pkDevice || m_iSlot < 0)
        return FALSE;
    m_bPlaying = false;
    return m_pkDevice->GetBackend()->Stop(m_iSlot) ? TRUE : FALSE;
}

BOOL CImmEffect::ChangeDirection(LONG lAngle) {
    m_kParams.iDirection = static_cast<std::int32_t>(((lAngle % 36000) + 36000) % 36000);
    return Apply();
}

BOOL CImmEffect::Apply() {
    if (!m_pkDevice || m_iSlot < 0)
        return FALSE;
    return m_pkDevice->GetBackend()->Update(m_iSlot, m_kParams) ? TRUE : FALSE;
}

BOOL CImmCondition::ChangePositiveCoefficient(LONG lValue) {
    m_kParams.iPositiveCoefficient = std::clamp<std::int32_t>(lValue, -10000, 10000);
    return Apply();
}

BOOL CImmCondition::ChangeNegativeCoefficient(LONG lValue) {
    m_kParams.iNegativeCoefficient = std::clamp<std::int32_t>(lValue, -10000, 10000);
    return Apply();
}

BOOL CImmConstant::ChangeMagnitude(LONG lMagnitude) {
    m_kParams.iMagnitude = std::clamp<std::int32_t>(lMagnitude, -10000, 10000);
    return Apply();
}

bool CImmPeriodic::Accepts(ImmEffectParams::Type eType) const {
    return eType >= ImmEffectParams::Sine && eType <= ImmEffectParams::SawtoothDown;
}

BOOL CImmPeriodic::ChangeMagnitude(DWORD dwMagnitude) {
    m_kParams.iMagnitude = static_cast<std::int32_t>(std::min<DWORD>(dwMagnitude, 10000));
    return Apply();
}

CImmPeriodic* CImmCompoundEffect::GetContainedEffect(int iIndex) const {
    if (iIndex < 0 || iIndex >= GetNumberOfContainedEffects())
        return nullptr;
    return m_kContained[iIndex].get();
}

BOOL CImmCompoundEffect::InitializeFromProject(CImmProject& kProject, const char* pcName, CImmDevice* pkDevice,
                                               DWORD dwFlags) {
    m_kContained.clear();
    const ImmEffectDefinition* pkDefinition = kProject.Find(pcName);
    if (!pkDefinition || !Setup(pkDefinition->kParams, pkDefinition->kName, pkDevice))
        return FALSE;
    for (const std::string& kMember : pkDefinition->kContained) {
        auto pkPeriodic = std::make_unique<CImmPeriodic>();
        if (!pkPeriodic->InitializeFromProject(kProject, kMember.c_str(), pkDevice, dwFlags)) {
            m_kContained.clear();
            Release();
            return FALSE;
        }
        m_kContained.push_back(std::move(pkPeriodic));
    }
    return TRUE;
}

BOOL CImmCompoundEffect::Start(DWORD dwIterations, DWORD dwFlags, BOOL bAllowStartDelayEmulation) {
    if (!m_pkDevice)
        return FALSE;
    if (dwFlags & IMM_START_SOLO)
        m_pkDevice->StopAllExcept(this);
    BOOL bAll = TRUE;
    for (auto& pkMember : m_kContained) {
        if (!pkMember->Start(dwIterations, dwFlags & ~IMM_START_SOLO, bAllowStartDelayEmulation))
            bAll = FALSE;
    }
    m_bPlaying = bAll == TRUE;
    return bAll;
}

BOOL CImmCompoundEffect::Stop() {
    if (!m_pkDevice)
        return FALSE;
    for (auto& pkMember : m_kContained)
        pkMember->Stop();
    m_bPlaying = false;
    return TRUE;
}
