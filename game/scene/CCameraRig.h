// Race camera rigs: point sources and weighted point lists give an eye and a target each
// frame; a rig smooths them, places the camera anchor at the eye and aims the camera at
// the target. The camera types differ in where their points come from and how they
// smooth. CFreeLookController moves the anchor by hand (debug keys and the mouse).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/NiMat3.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/render/NiFrustum.h"
#include "game/shell/Anything.h"

class NiCamera;
class NiPathController;

// The physics driver's camera probe: moves an eye out of the scenery between it and the
// target.
class ICameraQuery {
public:
    virtual ~ICameraQuery() = default;
    virtual void SetFrustum(const NiFrustum& kFrustum) = 0;
    virtual NiVec3 CorrectEye(const NiVec3& kEye, const NiVec3& kTarget) = 0;
};

class ICameraPhysics {
public:
    virtual ~ICameraPhysics() = default;
    virtual void SetPhysicsEnabled(bool bOn) = 0;
    virtual void SetPhysicsQuery(ICameraQuery* pkQuery) = 0;
};

class CCameraPointSource {
public:
    virtual ~CCameraPointSource() = default;
    virtual const NiVec3* Update(float fTime) = 0;
    virtual float GetWeight() const { return m_fWeight; }

protected:
    float m_fWeight = 1.0f;
};

// A point fixed to a node: rotation × offset + translation, in world or local terms.
class CNodePointSource : public CCameraPointSource {
public:
    void Set(NiAVObject* pkNode, float fX, float fY, float fZ, float fWeight);
    virtual void SetWorldFrame(bool bWorld) { m_bWorld = bWorld; }
    const NiVec3* Update(float fTime) override;
    void SetNode(NiAVObject* pkNode) { m_pkNode = pkNode; }

private:
    NiVec3 m_kOffset;
    NiAVObject* m_pkNode = nullptr;
    NiVec3 m_kPoint;
    bool m_bWorld = true;
};

class CNodePositionSource : public CCameraPointSource {
public:
    void Set(NiAVObject* pkNode, float /*fWeight*/) { m_pkNode = pkNode; }
    const NiVec3* Update(float fTime) override;
    NiAVObject* GetNode() const { return m_pkNode; }

private:
    NiAVObject* m_pkNode = nullptr;
    NiVec3 m_kPoint;
};

class CFixedPointSource : public CCameraPointSource {
public:
    void Set(const NiVec3& kPoint, float fWeight)
    {
        m_kPoint = kPoint;
        m_fWeight = fWeight;
    }
    const NiVec3* Update(float) override { return &m_kPoint; }

private:
    NiVec3 m_kPoint;
};

// A point carried along an animated path: a follower node under the parent is the path
// controller's target; the clock starts at the first update.
class CPathPointSource : public CCameraPointSource {
public:
    ~CPathPointSource() override;
    void Set(NiPathController* pkPath, NiNode* pkParent, float fDuration, bool bLoop);
    const NiVec3* Update(float fTime) override;
    void Restart() { m_fStart = -1.0f; }

private:
    NiRef<NiPathController> m_spPath;
    NiRef<NiNode> m_spFollower;
    NiNode* m_pkParent = nullptr;
    NiVec3 m_kPoint;
    float m_fElapsed = 0.0f;
    float m_fStart = -1.0f;
};

class CCameraPointList {
public:
    void Add(CCameraPointSource* pkSource) { m_kSources.emplace_back(pkSource); }
    CCameraPointSource* GetSource(int i) const
    {
        return (i >= 0 && i < static_cast<int>(m_kSources.size())) ? m_kSources[i].get() : nullptr;
    }
    // The weighted mean of the sources' points.
    void Update(float fTime);
    const NiVec3& GetPoint() const { return m_kPoint; }
    int GetCount() const { return static_cast<int>(m_kSources.size()); }

private:
    std::vector<std::unique_ptr<CCameraPointSource>> m_kSources;
    NiVec3 m_kPoint;
};

class CCameraRig {
public:
    virtual ~CCameraRig() = default;
    virtual bool Update(float fTime);
    virtual void SnapAndUpdate(float fTime);
    virtual void Snap();
    virtual void SetTargetNode(NiCamera* pkCamera) { m_pkCamera = pkCamera; }
    virtual void SetReverseView(bool bOn);
    void SetAnchor(NiNode* pkAnchor) { m_pkAnchor = pkAnchor; }
    void SetUp(float fX, float fY, float fZ);

    // The switch shared by every rig: the eye is mirrored through the target.
    static bool GetReverseSwitch();
    static void SetReverseSwitch(bool bOn);

    CCameraPointList& GetEyeList() { return m_kEyeList; }
    CCameraPointList& GetTargetList() { return m_kTargetList; }
    const NiVec3& GetEye() const { return m_kEye; }
    const NiVec3& GetTarget() const { return m_kTarget; }
    float GetEyeBlend() const { return m_fEyeBlend; }
    void SetBlends(float fEye, float fTarget)
    {
        m_fEyeBlend = fEye;
        m_fTargetBlend = fTarget;
    }

protected:
    // The same update with both blends at 1.
    void UpdateUnblended(float fTime);
    void PlaceAndAim(const NiVec3& kUp);

    float m_fEyeBlend = 0.5f;
    float m_fTargetBlend = 0.5f;
    CCameraPointList m_kTargetList;
    CCameraPointList m_kEyeList;
    NiVec3 m_kPreviousTarget;
    NiVec3 m_kPreviousEye;
    NiVec3 m_kTarget;
    NiVec3 m_kEye;
    NiVec3 m_kUp{0.0f, 0.0f, 1.0f};
    NiCamera* m_pkCamera = nullptr;
    NiNode* m_pkAnchor = nullptr;
};

class CTravellingCamera : public CCameraRig {
public:
    CTravellingCamera() { SetBlends(0.9f, 0.5f); }
    bool Update(float fTime) override;
    void SnapAndUpdate(float fTime) override { SnapToTime(fTime); }
    void Snap() override {}
    void SetPath(NiPathController* pkPath, NiNode* pkPositionNode, float fDuration, bool bLoop,
                 NiAVObject* pkTargetNode);
    void SnapToTime(float fTime);
    // Elapsed over duration; 1 when the flight has no length.
    float GetProgress() const;
    bool HasPath() const { return m_pkPath != nullptr; }

protected:
    float m_fDuration = 0.0f;
    float m_fElapsed = 0.0f;
    CPathPointSource* m_pkPath = nullptr;
};

class CPhysicTravellingCamera : public CTravellingCamera, public ICameraPhysics {
public:
    bool Update(float fTime) override;
    void SetTargetNode(NiCamera* pkCamera) override;
    void SetPhysicsEnabled(bool bOn) override { m_bPhysics = bOn; }
    void SetPhysicsQuery(ICameraQuery* pkQuery) override { m_pkQuery = pkQuery; }

private:
    bool m_bPhysics = false;
    ICameraQuery* m_pkQuery = nullptr;
};

class CTracksideCamera : public CCameraRig {
public:
    CTracksideCamera() { SetBlends(1.0f, 1.0f); }
    void Set(NiAVObject* pkMarker, NiAVObject* pkFollowed);
    void Retarget(NiAVObject* pkNode);
    // The marker position the camera stands at.
    const NiVec3& GetStandPoint() const { return m_kStand; }

private:
    NiVec3 m_kStand;
};

class CAttachedCamera : public CCameraRig {
public:
    CAttachedCamera() { SetBlends(0.6f, 0.85f); }
    bool Update(float fTime) override;
    void SnapAndUpdate(float) override {}
    void Set(NiAVObject* pkNode, const NiVec3& kEye, const NiVec3& kTarget, bool bRoll);

private:
    bool m_bRoll = false;
    NiAVObject* m_pkNode = nullptr;
    NiVec3 m_kPreviousUp;
    NiVec3 m_kCurrentUp{0.0f, 0.0f, 1.0f};
};

class CIdealCamera : public CCameraRig {
public:
    CIdealCamera();
    bool Update(float fTime) override;
    void SnapAndUpdate(float fTime) override;
    void Snap() override;
    void Set(NiAVObject* pkNode, const NiVec3& kEye, const NiVec3& kTarget, bool bFollow);
    float GetHeightOffset() const { return m_fHeightOffset; }
    float GetHorizontalDistance() const { return m_fHorizontal; }

protected:
    void MakeSources(const NiVec3& kEye, const NiVec3& kTarget);

    bool m_bFollow = false;
    Anything m_kSettings;
    float m_fHorizontal = 0.0f;
    float m_fHeightOffset = 0.0f;
    float m_afIdealEye[3] = {};
    float m_afIdealTarget[3] = {};
    NiVec3 m_kLastNodePosition;
    NiAVObject* m_pkNode = nullptr;
    NiVec3 m_kAimUp;
};

class CFollowCamera : public CIdealCamera, public ICameraPhysics {
public:
    bool Update(float fTime) override;
    void SnapAndUpdate(float fTime) override;
    void Snap() override;
    void SetTargetNode(NiCamera* pkCamera) override;
    void SetPhysicsEnabled(bool bOn) override { m_bPhysics = bOn; }
    void SetPhysicsQuery(ICameraQuery* pkQuery) override { m_pkQuery = pkQuery; }
    // Offsets from "configCamera.txt" (a missing or bad file leaves them as they were).
    bool SetFromSettings(NiAVObject* pkNode, bool bFollow);
    void SetFromScript(NiAVObject* pkNode, const NiVec3& kEye, const NiVec3& kTarget, bool bFollow);
    bool IsPhysicsEnabled() const { return m_bPhysics; }

private:
    bool m_bPhysics = false;
    ICameraQuery* m_pkQuery = nullptr;
    NiVec3 m_kCollisionOffset;
};

class CFreeLookController {
public:
    explicit CFreeLookController(NiNode* pkNode) : m_pkNode(pkNode) {}
    void Reset();
    void Update(float fTime);
    void Turn(float fFactor, float fAmount);
    void Pitch(float fFactor, float fAmount);
    void MoveForward(float fFactor, float fAmount);
    void MoveUp(float fFactor, float fAmount);

private:
    void Rotate(float fAngle, const NiVec3& kAxis);
    void Move(const NiVec3& kStep);

    NiNode* m_pkNode;
    float m_fMoveSpeed = 40.0f;
    float m_fLiftSpeed = 20.0f;
    float m_fTurnSpeed = 1.0f;
    NiMat3 m_kOrientation = NiMat3::Identity;
};
