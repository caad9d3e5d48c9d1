// NiAVObject: base of everything with a place in the scene graph: local and world
// transforms, world bound, velocity, attached properties, collision data, the per-frame
// update, the state refreshes and culled drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiBoundingVolume.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiRefListNode.h"
#include "engine/core/NiVec3.h"

class NiAVObject;
class NiLinkRecord;
class NiCamera;
class NiEffectState;
class NiNode;
struct NiPickQuery;
class NiPropertyState;

// A reported contact, handed to collision callbacks.
struct NiCollisionRecord {
    NiAVObject* rootA = nullptr;     // the two objects whose collision was requested
    NiAVObject* rootB = nullptr;
    NiAVObject* currentA = nullptr;  // the objects of each subtree that touched
    NiAVObject* currentB = nullptr;
    float time = 0.0f;               // first contact
    NiVec3 point;
    NiVec3 normalA;
    NiVec3 normalB;
};

// One side of a collision-tree query. Nodes pass the two data words on unchanged.
struct NiCollisionSide {
    NiAVObject* root = nullptr;
    NiAVObject* current = nullptr;
    void* data0 = nullptr;
    void* data1 = nullptr;
};

using NiCollisionCallback = int (*)(NiCollisionRecord& kRecord);

class NiAVObject : public NiObjectNET {
    NI_DECLARE_CLASS(NiAVObject)
public:
    // Collision propagation modes (bits 1-2 of the flags word).
    enum PropagationMode : uint16_t { NONE = 0, USE_TRIANGLES = 1, USE_OBBS = 2 };
    static constexpr uint16_t APP_CULLED_BIT = 0;
    static constexpr uint16_t PROPAGATE_MASK = 0x3;
    static constexpr uint16_t PROPAGATE_POS = 1;
    static constexpr uint16_t VISUAL_BIT = 3;
    // Not app-culled, USE_OBBS, bit 3 clear.
    static constexpr uint16_t DEFAULT_FLAGS = 4;
    // Bits of the camera's inactive-plane mask (four 32-bit words).
    static constexpr uint32_t PLANE_MASK_WORDS = 4;

    NiAVObject();
    // Releases every attached property and deletes the collision volumes.
    ~NiAVObject() override;

    // --- Flags.
    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t usFlags) { m_usFlags = usFlags; }
    PropagationMode GetPropagationMode() const {
        return static_cast<PropagationMode>((m_usFlags >> PROPAGATE_POS) & PROPAGATE_MASK);
    }
    void SetPropagationMode(PropagationMode eMode) {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~(PROPAGATE_MASK << PROPAGATE_POS)) |
                                          (eMode << PROPAGATE_POS));
    }

    // --- Place in the tree. The parent is a plain pointer; the parent's child array
    // holds the reference.
    NiNode* GetParent() const { return m_pkParent; }
    // Removes the object from its current parent first (through that parent's
    // RemoveChild, whose reference is dropped), then sets the parent. The caller must hold
    // a reference to the object when the old parent may have held the only one.
    void SetParent(NiNode* pkParent);

    // --- Properties: newest first.
    // Pushes the property at the front of the list (null does nothing).
    void AttachProperty(NiProperty* pkProperty);
    // The first attached property of the type, or null (also for types outside 0..14).
    NiProperty* FindPropertyOfType(int iType) const;
    // Takes the property FindPropertyOfType finds out of the list and hands it over.
    NiRef<NiProperty> DetachPropertyOfType(int iType);
    // Takes the property out of the list; false when it is not attached.
    bool DetachProperty(NiProperty* pkProperty);
    void DetachAllProperties();
    const NiRefListNode<NiProperty>& GetPropertyList() const { return m_kProperties; }
    // The state itself (one more reference) when there are no properties; otherwise the
    // state, or a new copy of it when bCopy is set, with every attached property stored
    // in its slot from the first to the last of the list (so the last one of a type wins).
    NiRef<NiPropertyState> MergePropertyState(NiPropertyState* pkState, bool bCopy) const;

    // --- The per-frame update and the state refreshes.
    // UpdateDownward(fTime) here, then the parent's PropagateBoundUpward.
    void UpdateSubtree(float fTime);
    void RefreshPropertyState();
    void RefreshEffectState();

    // --- Culled drawing.
    void CullAndDraw(NiCamera* pkCamera);
    // Tests the bound against the camera's active culling planes from the last to the
    // first; true when one excludes it. A plane that wholly contains the bound is marked
    // inactive in the camera's mask and in auiLocalMask.
    bool OutsideCullingPlanes(NiCamera* pkCamera, uint32_t auiLocalMask[PLANE_MASK_WORDS]) const;

    // --- Collision.
    // Deletes the old volumes, takes over the given one (null for none) as the model
    // volume and makes the world volume from it.
    void SetCollisionData(NiBoundingVolume* pkVolume);
    NiBoundingVolume* GetModelCollisionVolume() const {
        return m_spCollision ? m_spCollision->m_spModelVolume.get() : nullptr;
    }
    NiBoundingVolume* GetWorldCollisionVolume() const {
        return m_spCollision ? m_spCollision->m_spWorldVolume.get() : nullptr;
    }
    NiCollisionCallback GetCollisionCallback() const {
        return m_spCollision ? m_spCollision->m_pfnCallback : nullptr;
    }
    void SetCollisionCallback(NiCollisionCallback pfnCallback) {
        if (pfnCallback || m_spCollision) Collision().m_pfnCallback = pfnCallback;
    }
    uint32_t GetCollisionCallbackData() const {
        return m_spCollision ? m_spCollision->m_uiCallbackData : 0;
    }
    void SetCollisionCallbackData(uint32_t uiData) {
        if (uiData || m_spCollision) Collision().m_uiCallbackData = uiData;
    }
    bool TestCollision(float fTime, NiAVObject* pkOther);
    bool FindCollisions(float fTime, NiAVObject* pkOther, float& rfTime, NiVec3& rkPoint,
                        bool bWantNormals, NiVec3& rkNormal, NiVec3& rkOtherNormal);
    // Calls rootA's callback with the record, then rootB's with the roots and the normals
    // exchanged; 1 when either answered non-zero.
    static int ReportCollision(const NiCollisionRecord& kRecord);
    // Whether the ray from the origin along the direction meets the world bound.
    bool RayHitsBound(const NiVec3& kOrigin, const NiVec3& kDirection) const;

    // --- Virtual operations of the scene graph.
    virtual void ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                                      bool bInLocalFrame);
    virtual NiBoundSphere* GetWorldBound() { return &m_worldBound; }
    virtual void AllocWorldVertexArray();
    virtual void TransformWorldVertices();
    virtual void FreeWorldVertexArray();
    virtual void AllocWorldNormalArray();
    virtual void TransformWorldNormals();
    virtual void FreeWorldNormalArray();
    virtual void SetAppCulledFlag(bool bCulled);
    virtual bool GetAppCulledFlag() const;
    // This object when its name equals the text exactly; null otherwise (and for null).
    virtual NiAVObject* FindObjectNamed(const char* pcName);
    virtual void CreateCollisionTree(uint32_t uiArgument);
    virtual void DestroyCollisionTree();
    // Property controllers, own controllers, world transform, world bound.
    virtual void UpdateDownward(float fTime);
    virtual bool ContributesToBound() const;
    virtual void ApplyPropertyState(NiPropertyState* pkState);
    virtual void ApplyEffectState(NiEffectState* pkState);
    virtual NiPropertyState* GetPropertyState() const;
    virtual NiEffectState* GetEffectState() const;
    virtual void DrawSelf(NiCamera* pkCamera);
    virtual bool TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB);
    virtual int FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB);
    virtual bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery);
    // ApplyResult of every controller, in list order.
    virtual void PrepareForDraw(NiCamera* pkCamera);
    virtual void AfterDraw(NiCamera* pkCamera);
    virtual void UpdateWorldTransform();
    virtual void RecomputeWorldBound();

    // Subtree walks of controllers descend into the properties.
    void ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit) override;

    // --- Object protocol.
    NiObject* CreateCopy() override;
    void ReleaseCopyMap() override;
    // Record after the NiObjectNET part: u16 flags, local translation (3 f32), rotation (9
    // f32, row by row), scale, velocity (3 f32), u32 property count and ids, u32
    // has-collision-data and, when non-zero, the volume's record. The link record holds,
    // after NiObjectNET's fields, the property count and then the property ids;
    // LinkFieldEnd tells derived classes where their fields start.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
    static uint32_t LinkFieldEnd(const NiLinkRecord& kRecord);

    // --- Transforms, velocities and bound (names as the scene graph uses them).
    NiMat3 m_localRotate = NiMat3::Identity;
    NiVec3 m_localTranslate;
    float m_fLocalScale = 1.0f;
    NiMat3 m_worldRotate = NiMat3::Identity;
    NiVec3 m_worldTranslate;
    float m_worldScale = 1.0f;
    NiBoundSphere m_worldBound;

    // Velocities (zero unless set), used by collision tests and positional sound. Most
    // objects never have one: they are kept with the collision data, made on the first
    // velocity that is not zero, so that every object is 24 bytes smaller.
    const NiVec3& GetLocalVelocity() const {
        return m_spCollision ? m_spCollision->m_kLocalVelocity : NiVec3::Zero;
    }
    void SetLocalVelocity(const NiVec3& kVelocity) {
        if (m_spCollision || !(kVelocity == NiVec3::Zero)) {
            Collision().m_kLocalVelocity = kVelocity;
        }
    }
    const NiVec3& GetWorldVelocity() const {
        return m_spCollision ? m_spCollision->m_kWorldVelocity : NiVec3::Zero;
    }
    void SetWorldVelocity(const NiVec3& kVelocity) {
        if (m_spCollision || !(kVelocity == NiVec3::Zero)) {
            Collision().m_kWorldVelocity = kVelocity;
        }
    }

protected:
    // The steps of UpdateDownward before the bound: AnimateControllers of every property
    // that has controllers, AdvanceTo of every own controller, UpdateWorldTransform.
    void UpdateControllersAndTransform(float fTime);
    // NiObjectNET's members, the flags word, local transform and velocity, then copies of
    // the attached properties in the same order.
    void CopyMembers(NiAVObject* pkCopy);
    void CopyPropertyList(NiAVObject* pkCopy);

    uint16_t m_usFlags = DEFAULT_FLAGS;
    NiNode* m_pkParent = nullptr;

private:
    friend class NiNode;  // clears the parent of a removed child directly

    // What few objects use: collision volumes and callback, and velocities. Made when one
    // is first set, so that an object without them (most of a scene) keeps one pointer
    // instead of six fields.
    struct CollisionData {
        std::unique_ptr<NiBoundingVolume> m_spModelVolume;
        std::unique_ptr<NiBoundingVolume> m_spWorldVolume;
        NiCollisionCallback m_pfnCallback = nullptr;
        uint32_t m_uiCallbackData = 0;
        NiVec3 m_kLocalVelocity;
        NiVec3 m_kWorldVelocity;
    };
    CollisionData& Collision() {
        if (!m_spCollision) m_spCollision = std::make_unique<CollisionData>();
        return *m_spCollision;
    }

    NiRefListNode<NiProperty> m_kProperties;
    std::unique_ptr<CollisionData> m_spCollision;
};
