#include "game/scene/CCameraManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/animation/NiPathController.h"
#include "engine/render/NiCamera.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/CTrackScene.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/scene/SceneGraphHelpers.h"
#include "platform/win32/Win32Debug.h"

// --- Camera entries

bool CCameraEntry::SelectCamera(int iCamera)
{
    if (m_kRigs.empty())
        return false;
    m_iCurrent = std::clamp(iCamera, 0, GetRigCount() - 1);
    ICameraHost* pkHost = m_pkManager ? m_pkManager->GetHost() : nullptr;
    CCameraRig* pkRig = m_kRigs[m_iCurrent];
    pkRig->SnapAndUpdate(pkHost ? pkHost->GetTotalTime() : 0.0f);
    if (m_pkManager) {
        m_pkManager->SetReverseView(m_kReverse[m_iCurrent]);
        if (CCameraRig* pkCurrent = m_pkManager->GetCurrentRig())
            pkCurrent->SetReverseView(m_pkManager->GetReverseView() == 1);
    }
    if (pkHost) {
        pkHost->OnCameraChanged();
        if (m_pkManager && m_pkManager->GetCameraNode())
            pkHost->FindSector(m_pkManager->GetCameraNode()->m_worldTranslate, true);
    }
    return true;
}

void CCameraEntry::Next()
{
    if (m_kRigs.empty())
        return;
    const int iNext = (m_iCurrent + 1) % GetRigCount();
    if (iNext != m_iCurrent)
        SelectCamera(iNext);
}

void CCameraEntry::DeleteRigs()
{
    if (m_bOwns) {
        for (auto it = m_kRigs.rbegin(); it != m_kRigs.rend(); ++it)
            delete *it;
    }
    m_kRigs.clear();
    m_kReverse.clear();
}

// --- Manager

CCameraManager::CCameraManager() = default;

CCameraManager::~CCameraManager() { Unload(); }

NiNode* CCameraManager::KartNode(int k) const
{
    return m_pkKarts ? m_pkKarts->GetKartNode(k) : nullptr;
}

CCameraEntry* CCameraManager::GetEntry(int iKart, int iGroup)
{
    if (iKart < 0 || iKart >= KART_SLOTS || iGroup < 0 ||
        iGroup >= static_cast<int>(m_akGroups[iKart].size()))
        return nullptr;
    return &m_akGroups[iKart][iGroup];
}

CCameraRig* CCameraManager::GetCurrentRig()
{
    CCameraEntry* pkEntry = GetCurrentEntry();
    return pkEntry ? pkEntry->GetCurrentRig() : nullptr;
}

void CCameraManager::Load()
{
    m_iCurrentGroup = 1;
    m_spCameraNode = nullptr;
    m_pkTrack = nullptr;
    m_pkFreeLook.reset();
    m_iReverseView = 0;
    m_iTargetKart = -1;
    m_spCameraNode = new NiNode();
    m_spCameraNode->AssignName("CameraNode");
    if (m_pkCamera) {
        m_spCameraNode->InsertChild(m_pkCamera);
        m_pkCamera->m_localTranslate = NiVec3();
    }
    m_pkFreeLook = std::make_unique<CFreeLookController>(m_spCameraNode);
    m_spCameraNode->UpdateSubtree(0.0f);
}

void CCameraManager::BindScript()
{
    m_kScript.ClearProperties();
    for (int n = 0; n < SCRIPT_CAMERAS; ++n) {
        ScriptCamera& kCamera = m_akScript[n];
        kCamera.m_iType = -1;
        kCamera.m_bFollowUp = kCamera.m_bPhysic = kCamera.m_bReplayOnly = false;
        char acKey[32];
        auto Key = [&](const char* pcField) {
            std::snprintf(acKey, sizeof(acKey), "Camera%01d.%s", n, pcField);
            return std::string(acKey);
        };
        m_kScript.AddProperty(Key("Type"), ScriptBinding::BindInt(&kCamera.m_iType));
        m_kScript.AddProperty(Key("Attenuation"), ScriptBinding::BindFloat(&kCamera.m_fAttenuation));
        m_kScript.AddProperty(Key("Pos"), ScriptBinding::BindVec3(&kCamera.m_kPos));
        m_kScript.AddProperty(Key("LookAt"), ScriptBinding::BindVec3(&kCamera.m_kLookAt));
        m_kScript.AddProperty(Key("FollowUp"), ScriptBinding::BindBool(&kCamera.m_bFollowUp));
        m_kScript.AddProperty(Key("Physic"), ScriptBinding::BindBool(&kCamera.m_bPhysic));
        m_kScript.AddProperty(Key("ReplayOnly"), ScriptBinding::BindBool(&kCamera.m_bReplayOnly));
    }
}

void CCameraManager::AddFlyBy(const std::string& kFile, bool bExit)
{
    NiNode* pkKart0 = KartNode(0);
    NiRef<NiAVObject> spModel = LoadNifFile(kFile.c_str());
    NiPathController* pkPath = FindPathController(spModel);
    // Without a path there is no flight: the rig is left out and the intro ends at once.
    if (!pkPath) {
        OutputDebugStringA(("No fly-by path in " + kFile + "\n").c_str());
        return;
    }
    CTravellingCamera* pkRig = nullptr;
    if (!bExit) {
        NiAVObject* pkPosition = FindNodeByName(m_pkRoot, "intro travelling position dummy 01");
        NiAVObject* pkTarget = FindNodeByName(m_pkRoot, "intro travelling target dummy 01");
        NiNode* pkPositionNode = NiCastTo<NiNode>(pkPosition);
        pkRig = new CTravellingCamera();
        pkRig->SetPath(pkPath, pkPositionNode ? pkPositionNode : pkKart0, pkPath->GetHiKeyTime(),
                       false, pkTarget ? pkTarget : pkKart0);
    } else {
        NiRef<NiNode> spHolder = new NiNode();
        if (pkKart0)
            pkKart0->InsertChild(spHolder);
        m_kExitNodes.push_back(spHolder);
        auto* pkPhysic = new CPhysicTravellingCamera();
        pkPhysic->SetPath(pkPath, spHolder, pkPath->GetHiKeyTime(), false, pkKart0);
        pkPhysic->SetPhysicsEnabled(true);
        pkPhysic->SetPhysicsQuery(m_pkQuery);
        pkRig = pkPhysic;
    }
    for (int k = 0; k < KART_SLOTS; ++k) {
        if (CCameraEntry* pkEntry = GetEntry(k, CCameraEntry::FLY_BY))
            pkEntry->Add(pkRig);
    }
}

void CCameraManager::Start()
{
    m_iTargetKart = -1;
    NiNode* pkKart0 = KartNode(0);
    if (pkKart0 && m_spCameraNode) {
        m_spCameraNode->m_localTranslate = pkKart0->m_localTranslate;
        m_spCameraNode->UpdateSubtree(0.0f);
    }
    const int iKarts = std::clamp(m_pkKarts ? m_pkKarts->GetKartCount() : 1, 1, KART_SLOTS);
    auto Grow = [&](int k, int iKind, bool bOwns) {
        CCameraEntry kEntry;
        kEntry.m_pkManager = this;
        kEntry.m_iKind = iKind;
        kEntry.m_bOwns = bOwns;
        m_akGroups[k].push_back(std::move(kEntry));
    };
    Grow(0, CCameraEntry::FREE_LOOK, true);
    auto* pkAttached = new CAttachedCamera();
    pkAttached->Set(m_spCameraNode, NiVec3(0.0f, 2.0f, 0.0f), NiVec3(0.0f, 2.0f, 1.0f), true);
    m_akGroups[0][0].Add(pkAttached);

    BindScript();
    m_kScriptError.clear();
    const int iResult = m_kScript.LoadFile(m_kScriptFile.c_str(), false);
    if (iResult != SCRIPT_FILE_OK) {
        // Without the script no other camera is built: only kart 0's free look exists, and
        // the camera keeps its pose and frustum.
        m_kScriptError = m_kScriptFile + (iResult == SCRIPT_FILE_CANNOT_OPEN ? " cannot be opened"
                                                                              : " cannot be parsed");
        OutputDebugStringA(("Camera script " + m_kScriptError + "\n").c_str());
        return;
    }

    for (int k = 0; k < iKarts; ++k) {
        while (static_cast<int>(m_akGroups[k].size()) < 1)
            Grow(k, CCameraEntry::FREE_LOOK, true);
        Grow(k, CCameraEntry::KART, true);
        for (int n = 0; n < SCRIPT_CAMERAS; ++n) {
            const ScriptCamera& kScript = m_akScript[n];
            if (kScript.m_iType != 1)
                continue;
            auto* pkFollow = new CFollowCamera();
            pkFollow->SetBlends(kScript.m_fAttenuation, kScript.m_fAttenuation);
            pkFollow->SetFromScript(KartNode(k), kScript.m_kPos, kScript.m_kLookAt, kScript.m_bFollowUp);
            pkFollow->SetPhysicsEnabled(kScript.m_bPhysic);
            pkFollow->SetPhysicsQuery(m_pkQuery);
            m_akGroups[k][1].Add(pkFollow);
        }
        Grow(k, CCameraEntry::TRACKSIDE, true);
    }
    for (int n = 1; n <= 31; ++n) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "follow cam%02d", n);
        NiAVObject* pkMarker = FindNodeByName(m_pkRoot, acName);
        if (!pkMarker)
            continue;
        for (int k = 0; k < iKarts; ++k) {
            auto* pkTrackside = new CTracksideCamera();
            pkTrackside->Set(pkMarker, KartNode(k));
            m_akGroups[k][2].Add(pkTrackside);
        }
        NiRef<NiAVObject> spKeep = pkMarker;
        if (pkMarker->GetParent())
            pkMarker->GetParent()->RemoveChild(pkMarker);
    }
    for (int k = 0; k < iKarts; ++k)
        Grow(k, CCameraEntry::FLY_BY, k == 0);
    AddFlyBy(m_kStartPath, false);
    AddFlyBy(m_kExitPath, true);

    const float w = m_pkEnvironment ? m_pkEnvironment->m_fViewWidth : 1.1f;
    const float h = m_pkEnvironment ? m_pkEnvironment->m_fViewHeight : 0.86f;
    const float fNear = m_pkEnvironment ? m_pkEnvironment->m_fNear : 0.2f;
    const float fFar = m_pkEnvironment ? m_pkEnvironment->m_fFar : 127.5f;
    NiFrustum kFrustum;
    kFrustum.m_fLeft = -w / 2.0f;
    kFrustum.m_fRight = w / 2.0f;
    kFrustum.m_fTop = h / 2.0f;
    kFrustum.m_fBottom = -h / 2.0f;
    if (m_pkCamera) {
        kFrustum.m_fFar = fFar;
        kFrustum.m_fNear = std::max({fNear, fFar / 10000.0f, 0.1f});
        m_pkCamera->SetFrustum(kFrustum);
    }
    if (m_pkSkyCamera) {
        kFrustum.m_fFar = 2000.0f;
        kFrustum.m_fNear = std::max({fNear, 2000.0f / 10000.0f, 0.1f});
        m_pkSkyCamera->SetFrustum(kFrustum);
    }

    for (int k = 0; k < KART_SLOTS; ++k) {
        while (static_cast<int>(m_akGroups[k].size()) < 4)
            Grow(k, static_cast<int>(m_akGroups[k].size()), true);
        for (CCameraEntry& kEntry : m_akGroups[k]) {
            if (!kEntry.m_bOwns)
                continue;
            for (int i = 0; i < kEntry.GetRigCount(); ++i) {
                CCameraRig* pkRig = kEntry.GetRig(i);
                pkRig->SetAnchor(m_spCameraNode);
                pkRig->SetTargetNode(m_pkCamera);
                pkRig->SetUp(0.0f, 1.0f, 0.0f);
                pkRig->Update(0.0f);
            }
        }
    }
    if (m_pkCamera)
        m_pkCamera->m_localRotate = NiMat3::Identity;
    if (m_spCameraNode) {
        if (pkKart0)
            m_spCameraNode->m_localRotate = pkKart0->m_localRotate;
        m_spCameraNode->UpdateSubtree(0.0f);
    }
    SetTargetKart(0);
}

bool CCameraManager::SelectGroup(int iGroup, int iCamera)
{
    CCameraEntry* pkEntry = GetEntry(m_iTargetKart, iGroup);
    if (!pkEntry || pkEntry->GetRigCount() == 0)
        return false;
    if (iCamera == -1) {
        CCameraEntry* pkCurrent = GetCurrentEntry();
        iCamera = pkCurrent ? pkCurrent->m_iCurrent : 0;
    }
    m_iCurrentGroup = iGroup;
    pkEntry->SelectCamera(iCamera);
    const float t = m_pkHost ? m_pkHost->GetTotalTime() : 0.0f;
    if (iGroup == CCameraEntry::FREE_LOOK) {
        if (m_pkFreeLook)
            m_pkFreeLook->Reset();
        m_spCameraNode->m_localRotate = NiMat3::Identity;
        if (m_pkCamera) {
            m_pkCamera->m_localRotate = NiMat3::Identity;
            m_pkCamera->UpdateSubtree(0.0f);
            m_pkCamera->AimAt(m_pkCamera->m_worldTranslate + NiVec3(0.0f, 0.0f, 1.0f),
                              NiVec3(0.0f, 1.0f, 0.0f));
        }
    } else if (iGroup == CCameraEntry::TRACKSIDE) {
        if (CCameraRig* pkRig = GetCurrentRig())
            pkRig->Update(t);
        if (m_pkHost)
            m_pkHost->FindSector(m_spCameraNode->m_localTranslate, true);
    }
    if (m_pkHost)
        m_pkHost->OnCameraChanged();
    m_spCameraNode->UpdateSubtree(t);
    return true;
}

void CCameraManager::SetTargetKart(int iKart)
{
    if (iKart == m_iTargetKart)
        return;
    CCameraEntry* pkOld = GetCurrentEntry();
    const int iCamera = pkOld ? pkOld->m_iCurrent : 0;
    m_iTargetKart = iKart;
    SelectGroup(m_iCurrentGroup, iCamera);
    CCameraEntry* pkTrackside = GetEntry(iKart, CCameraEntry::TRACKSIDE);
    if (pkTrackside && pkTrackside->m_iKind == CCameraEntry::TRACKSIDE) {
        for (int i = 0; i < pkTrackside->GetRigCount(); ++i)
            static_cast<CTracksideCamera*>(pkTrackside->GetRig(i))->Retarget(KartNode(iKart));
    }
}

bool CCameraManager::NextTarget()
{
    CCameraEntry* pkCurrent = GetCurrentEntry();
    if (!pkCurrent || m_iTargetKart < 0)
        return false;
    const int iCamera = pkCurrent->m_iCurrent;
    const int iGroups = static_cast<int>(m_akGroups[m_iTargetKart].size());
    for (int step = 1; step <= iGroups; ++step) {
        const int g = (m_iCurrentGroup + step) % iGroups;
        CCameraEntry* pkEntry = GetEntry(m_iTargetKart, g);
        if (pkEntry->GetRigCount() > 0) {
            m_iCurrentGroup = g;
            pkEntry->SelectCamera(iCamera);
            return SelectGroup(g, -1);
        }
    }
    return false;
}

void CCameraManager::SetLookBack(bool bOn)
{
    m_iReverseView = bOn ? 1 : 0;
    if (CCameraRig* pkRig = GetCurrentRig())
        pkRig->SetReverseView(m_iReverseView == 1);
}

bool CCameraManager::IsReplayOnlyCamera(int iGroup, int iCamera) const
{
    if (iGroup == CCameraEntry::TRACKSIDE)
        return true;
    return iGroup == CCameraEntry::KART && iCamera >= 0 && iCamera < SCRIPT_CAMERAS &&
           m_akScript[iCamera].m_bReplayOnly;
}

void CCameraManager::Update(float fRaceClock)
{
    if (!m_spCameraNode)
        return;
    m_spCameraNode->UpdateSubtree(fRaceClock);
    CCameraEntry* pkEntry = GetCurrentEntry();
    if (m_iCurrentGroup == CCameraEntry::FREE_LOOK) {
        if (m_pkFreeLook)
            m_pkFreeLook->Update(fRaceClock);
        if (m_pkTrack)
            m_pkTrack->TrackSector(m_spCameraNode->m_worldTranslate);
        return;
    }
    if (!pkEntry)
        return;
    if (m_iCurrentGroup == CCameraEntry::TRACKSIDE && m_pkTrack) {
        NiNode* pkKart = KartNode(m_iTargetKart);
        const int s = m_pkTrack->FindSector(pkKart ? pkKart->m_localTranslate : NiVec3(), false);
        int iBest = 0, iBestDistance = 1 << 30;
        for (int i = 0; i < pkEntry->GetRigCount(); ++i) {
            auto* pkRig = static_cast<CTracksideCamera*>(pkEntry->GetRig(i));
            const int iSector = m_pkTrack->FindSector(pkRig->GetStandPoint(), false);
            const int d = (iSector == CTrackScene::NO_SECTOR || s == CTrackScene::NO_SECTOR)
                              ? 255 : std::abs(iSector - s);
            if (d < iBestDistance) {
                iBestDistance = d;
                iBest = i;
            }
        }
        if (CCameraRig* pkRig = pkEntry->GetCurrentRig())
            pkRig->Update(fRaceClock);
        if (iBest != pkEntry->m_iCurrent) {
            pkEntry->SelectCamera(iBest);
            pkEntry->GetRig(iBest)->Update(fRaceClock);
            m_pkTrack->FindSector(m_spCameraNode->m_localTranslate, true);
        }
        return;
    }
    if (CCameraRig* pkRig = pkEntry->GetCurrentRig())
        pkRig->Update(fRaceClock);
    if (m_pkTrack)
        m_pkTrack->TrackSector(m_spCameraNode->m_localTranslate);
}

void CCameraManager::Unload()
{
    m_pkFreeLook.reset();
    if (m_spCameraNode && m_pkCamera && m_pkCamera->GetParent() == m_spCameraNode)
        m_spCameraNode->RemoveChild(m_pkCamera);
    for (int k = 0; k < KART_SLOTS; ++k) {
        for (auto it = m_akGroups[k].rbegin(); it != m_akGroups[k].rend(); ++it)
            it->DeleteRigs();
        m_akGroups[k].clear();
    }
    for (NiRef<NiNode>& spHolder : m_kExitNodes) {
        if (spHolder->GetParent())
            spHolder->GetParent()->RemoveChild(spHolder);
    }
    m_kExitNodes.clear();
    m_kScript.ClearProperties();
    m_iTargetKart = -1;
}
