// ActionRotate3DObject: the model under the menu scene root, its turn and its animation.
#include "game/gui/ActionRotate3DObject.h"

#include <cmath>

#include "engine/core/NiMath.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "game/gui/BaseGUI.h"
#include "game/gui/CScreenManager.h"

ActionRotate3DObject::ActionRotate3DObject()
{
    AddProperty("x", ScriptBinding::BindFloat(&m_fX));
    AddProperty("y", ScriptBinding::BindFloat(&m_fY));
    AddProperty("z", ScriptBinding::BindFloat(&m_fZ));
    AddProperty("file", ScriptBinding::BindString(&m_kFile));
    AddProperty("tick", ScriptBinding::BindFloat(&m_fTick));
    AddProperty("tick_offset", ScriptBinding::BindFloat(&m_fTickOffset));
    AddProperty("angle", ScriptBinding::BindFloat(&m_fAngle));
    AddProperty("tilt_amplitude", ScriptBinding::BindFloat(&m_fTiltAmplitude));
    AddProperty("tilt_speed", ScriptBinding::BindFloat(&m_fTiltSpeed));
    AddProperty("scale", ScriptBinding::BindFloat(&m_fScale));
    AddProperty("axis_rotation", ScriptBinding::BindInt(&m_iAxes));
}

ActionRotate3DObject::~ActionRotate3DObject()
{
    ReleaseModel();
    RefreshSceneRoot();
}

const char* ActionRotate3DObject::GetClassName() const
{
    return "ActionRotate3DObject";
}

bool ActionRotate3DObject::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionRotate3DObject" || Action::IsKindOf(kClassName);
}

void ActionRotate3DObject::OnLoaded() {}

void ActionRotate3DObject::OnSceneLoaded()
{
    if (!m_kFile.empty())
        SetModelFile(m_kFile);
    m_fLastTime = GetScreenManager()->GetMenuClock();
}

void ActionRotate3DObject::RefreshSceneRoot() const
{
    if (NiNode* pkRoot = GetScreenManager()->GetSceneRoot()) {
        pkRoot->RefreshEffectState();
        pkRoot->RefreshPropertyState();
        pkRoot->UpdateSubtree(0.0f);
    }
}

void ActionRotate3DObject::ReleaseAnimation()
{
    if (m_spManager) {
        if (m_pkSequence && m_pkSequence->GetState() == NiKeyframeSequence::ACTIVE)
            m_spManager->DeactivateSequence(m_pkSequence);
        if (m_spSkeleton)
            m_spSkeleton->UnlinkController(m_spManager);
    }
    m_pkSequence = nullptr;
    m_spManager = nullptr;
    m_spSkeleton = nullptr;
    m_bAnimated = false;
}

void ActionRotate3DObject::ReleaseModel()
{
    ReleaseAnimation();
    if (m_spModel && m_spModel->GetParent())
        m_spModel->GetParent()->RemoveChild(m_spModel);
    m_spModel = nullptr;
}

void ActionRotate3DObject::PlaceModel()
{
    m_spModel->m_localTranslate = NiVec3(m_fZ, m_fY, m_fX);
    m_spModel->m_fLocalScale = std::fabs(m_fScale);
    m_spModel->UpdateSubtree(0.0f);
}

void ActionRotate3DObject::SetModelFile(const std::string& kFile)
{
    const bool bWasShown = m_bShown;
    if (bWasShown)
        OnTargetHidden();
    ReleaseModel();
    NiStream kStream;
    if (kStream.LoadFile(kFile.c_str()) && kStream.GetTopLevelCount() > 0)
        m_spModel = dynamic_cast<NiAVObject*>(kStream.TopLevelObject(0));
    if (!m_spModel)
        return;
    PlaceModel();
    if (bWasShown)
        OnTargetShown();
}

void ActionRotate3DObject::SetModel(NiObject* pkObject)
{
    // Held while the old model goes, in case it is the same object.
    NiRef<NiObject> spKeep = pkObject;
    const bool bWasShown = m_bShown;
    if (bWasShown)
        OnTargetHidden();
    ReleaseModel();
    m_spModel = dynamic_cast<NiAVObject*>(pkObject);
    if (!m_spModel)
        return;
    PlaceModel();
    if (bWasShown)
        OnTargetShown();
}

void ActionRotate3DObject::OnTargetShown()
{
    if (m_spModel) {
        if (NiNode* pkRoot = GetScreenManager()->GetSceneRoot()) {
            pkRoot->InsertChild(m_spModel);
            RefreshSceneRoot();
        }
        Execute();
    }
    m_bShown = true;
}

void ActionRotate3DObject::OnTargetHidden()
{
    if (m_spModel) {
        if (NiNode* pkParent = m_spModel->GetParent())
            pkParent->RemoveChild(m_spModel);
        RefreshSceneRoot();
    }
    m_bShown = false;
}

void ActionRotate3DObject::Execute()
{
    Tick(GetScreenManager()->GetMenuClock());
}

void ActionRotate3DObject::Tick(float fTime)
{
    if (!m_spModel)
        return;
    // A control that is deactivated freezes its model; an action outside a control turns.
    if (const auto* pkControl = dynamic_cast<const BaseGUI*>(GetTarget()); pkControl && !pkControl->IsActivated())
        return;
    const float fTilt = std::sin(fTime * m_fTiltSpeed) * m_fTiltAmplitude + m_fAngle;
    const float fSpin = fTime * NiTwoPi * m_fTick + m_fTickOffset;
    NiMat3 kSpin;
    NiMat3 kTilt;
    switch (m_iAxes) {
    case AXES_X_Y:
        kSpin.MakeXRotation(fSpin);
        kTilt.MakeYRotation(fTilt);
        break;
    case AXES_Z_X:
        kSpin.MakeZRotation(fSpin);
        kTilt.MakeXRotation(fTilt);
        break;
    default:
        kSpin.MakeYRotation(fSpin);
        kTilt.MakeZRotation(fTilt);
        break;
    }
    if (m_bAnimated) {
        const float fNow = GetScreenManager()->GetMenuClock();
        if (m_fAnimationTime > m_fAnimationLength)
            m_fAnimationTime = 0.0f;
        else
            m_fAnimationTime += fNow - m_fLastTime;
        m_fLastTime = fNow;
    }
    m_spModel->m_localRotate = kTilt * kSpin;
    m_spModel->UpdateSubtree(m_fAnimationTime);
}

std::string ActionRotate3DObject::AnimationFileFor(const std::string& kModelFile)
{
    const size_t uiDot = kModelFile.find_last_of('.');
    const size_t uiSeparator = kModelFile.find_last_of("/\\");
    if (uiDot == std::string::npos || (uiSeparator != std::string::npos && uiDot < uiSeparator))
        return kModelFile + ".kf";
    return kModelFile.substr(0, uiDot) + ".kf";
}

void ActionRotate3DObject::SetAnimation(const std::string& kModelFile, bool bPlay, float fLengthFrames)
{
    m_bAnimated = false;
    if (!m_spModel)
        return;
    const std::string kAnimation = AnimationFileFor(kModelFile);
    if (m_spManager) {
        if (m_pkSequence && m_pkSequence->GetState() == NiKeyframeSequence::ACTIVE)
            m_spManager->DeactivateSequence(m_pkSequence);
    } else {
        NiAVObject* pkSkeleton = m_spModel->FindObjectNamed(SKELETON);
        if (!pkSkeleton)
            return;
        m_spSkeleton = pkSkeleton;
        m_spManager = new NiKeyframeManager(pkSkeleton);
        m_spManager->AddSequence(kAnimation.c_str(), IDLE_SEQUENCE, 0);
        m_spManager->AddSequence(kAnimation.c_str(), CURRENT_SEQUENCE, 0);
        m_pkSequence = m_spManager->FindSequence(CURRENT_SEQUENCE);
    }
    if (bPlay && m_pkSequence)
        m_spManager->ActivateSequence(m_pkSequence);
    m_bAnimated = bPlay;
    m_fAnimationLength = fLengthFrames * FRAME_SECONDS;
}
