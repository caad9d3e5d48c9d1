// ActionRotate3DObject: shows a scene-file model in the menu screen's 3-D scene (under the
// screen manager's scene root) while its control is shown, spinning it about one axis and
// tilting it about another with the menu clock, and optionally playing a looping keyframe
// animation on its "Bip01" skeleton. The model is placed at (z, y, x) of the action: the
// menu camera looks along +X, so z is the distance in front of it.
#pragma once

#include <string>

#include "engine/animation/NiKeyframeManager.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiRef.h"
#include "game/shell/Action.h"

class ActionRotate3DObject : public Action {
public:
    // Axes of axis_rotation: 0 spin about Y and tilt about Z, 1 spin about X and tilt about
    // Y, 2 spin about Z and tilt about X; any other value counts as 0.
    enum Axes { AXES_Y_Z = 0, AXES_X_Y = 1, AXES_Z_X = 2 };
    // Seconds of one animation frame (the length given to SetAnimation is in frames).
    static constexpr float FRAME_SECONDS = 0.03194449f;
    // The skeleton node the animation drives, and its two sequences.
    static constexpr const char* SKELETON = "Bip01";
    static constexpr const char* IDLE_SEQUENCE = "idle";
    static constexpr const char* CURRENT_SEQUENCE = "Current_Animation";

    ActionRotate3DObject();
    // The model leaves the scene and the animation its skeleton; the scene root is
    // refreshed.
    ~ActionRotate3DObject() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void OnLoaded() override;
    // Loads the script's model file and starts the animation clock.
    void OnSceneLoaded() override;
    // Turns the model to the menu clock.
    void Execute() override;
    // The model enters (leaves) the scene root with its control.
    void OnTargetShown() override;
    void OnTargetHidden() override;
    // The rotation for time t of the menu clock, and the animation's advance; nothing
    // without a model or while the control is deactivated.
    virtual void Tick(float fTime);

    // Another model from a scene file (its first top-level object, when that is a scene
    // object); the animation of the old model stops with it.
    void SetModelFile(const std::string& kFile);
    // An existing scene object as the model (anything else leaves no model).
    void SetModel(NiObject* pkObject);
    NiAVObject* GetModel() const { return m_spModel; }
    // The script's model file.
    const std::string& GetFile() const { return m_kFile; }
    // The keyframe file of the model file (its extension replaced by ".kf"; appended to a
    // name without one) drives the skeleton: "Current_Animation" plays when asked, looping
    // every length frames.
    void SetAnimation(const std::string& kModelFile, bool bPlay, float fLengthFrames);
    // The animation file SetAnimation reads for a model file.
    static std::string AnimationFileFor(const std::string& kModelFile);

    bool IsAnimated() const { return m_bAnimated; }
    float GetAnimationTime() const { return m_fAnimationTime; }
    float GetAnimationLength() const { return m_fAnimationLength; }
    NiKeyframeManager* GetKeyframeManager() const { return m_spManager; }
    NiKeyframeSequence* GetCurrentSequence() const { return m_pkSequence; }
    bool IsShown() const { return m_bShown; }

private:
    // Puts the model at the action's position and scale.
    void PlaceModel();
    // The animation leaves the skeleton; manager and skeleton are let go.
    void ReleaseAnimation();
    // The model leaves the scene (when it is in one) and is let go.
    void ReleaseModel();
    void RefreshSceneRoot() const;

    NiRef<NiAVObject> m_spModel;
    NiRef<NiAVObject> m_spSkeleton;
    NiRef<NiKeyframeManager> m_spManager;
    NiKeyframeSequence* m_pkSequence = nullptr;
    bool m_bAnimated = false;
    float m_fAnimationTime = 0.0f;
    float m_fAnimationLength = 0.0f;
    float m_fLastTime = 0.0f;
    bool m_bShown = false;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    std::string m_kFile;
    float m_fTick = 0.1f;
    float m_fTickOffset = 0.0f;
    float m_fAngle = 0.1f;
    float m_fTiltAmplitude = 0.1f;
    float m_fTiltSpeed = 0.1f;
    float m_fScale = 1.0f;
    int m_iAxes = AXES_Y_Z;
};
