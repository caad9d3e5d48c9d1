// NiAVObject: transforms, bounds, properties, updates, state refreshes, culling, collision,
// record, copy, equality and debug lines.
#include "engine/core/NiAVObject.h"

#include <cstring>
#include <vector>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiListEquality.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiAVObject, NiObjectNET)
NI_IMPLEMENT_ABSTRACT_LOADER(NiAVObject)

namespace {
// Link-record field holding the property count; the ids follow it.
constexpr uint32_t PROPERTY_COUNT_FIELD = NiObjectNET::LINK_FIELD_COUNT;
constexpr const char* PROPAGATION_NAMES[] = {"NONE", "USE_TRIANGLES", "USE_OBBS", "UNKNOWN"};
}  // namespace

NiAVObject::NiAVObject() = default;

NiAVObject::~NiAVObject() {
    m_kProperties.RemoveAll();
}

void NiAVObject::SetParent(NiNode* pkParent) {
    // The old parent's reference is dropped only after the new parent is set, so that
    // nothing here touches the object once that reference was the last one.
    NiRef<NiAVObject> spRemoved;
    if (m_pkParent) spRemoved = m_pkParent->RemoveChild(this);
    m_pkParent = pkParent;
}

// ------------------------------------------------------------------------------ properties

void NiAVObject::AttachProperty(NiProperty* pkProperty) { m_kProperties.AddHead(pkProperty); }

NiProperty* NiAVObject::FindPropertyOfType(int iType) const {
    if (iType < 0 || iType >= NiProperty::MAX_TYPES) return nullptr;
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        NiProperty* pkProperty = p->GetItem();
        if (pkProperty && pkProperty->GetPropertyType() == iType) return pkProperty;
    }
    return nullptr;
}

NiRef<NiProperty> NiAVObject::DetachPropertyOfType(int iType) {
    NiRef<NiProperty> spProperty = FindPropertyOfType(iType);
    if (spProperty) m_kProperties.Remove(spProperty);
    return spProperty;
}

bool NiAVObject::DetachProperty(NiProperty* pkProperty) { return m_kProperties.Remove(pkProperty); }

void NiAVObject::DetachAllProperties() { m_kProperties.RemoveAll(); }

NiRef<NiPropertyState> NiAVObject::MergePropertyState(NiPropertyState* pkState, bool bCopy) const {
    if (m_kProperties.CountItems() == 0) return pkState;
    NiRef<NiPropertyState> spState =
        bCopy || !pkState ? (pkState ? new NiPropertyState(*pkState) : new NiPropertyState)
                          : pkState;
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        spState->SetProperty(p->GetItem());
    }
    return spState;
}

// ------------------------------------------------------------------------------ updates

void NiAVObject::UpdateWorldTransform() {
    if (const NiAVObject* pkParent = m_pkParent) {
        m_worldScale = pkParent->m_worldScale * m_fLocalScale;
        m_worldRotate = pkParent->m_worldRotate * m_localRotate;
        m_worldTranslate = pkParent->m_worldTranslate +
                           pkParent->m_worldScale * (pkParent->m_worldRotate * m_localTranslate);
        // Zero unless this object or its parent has a velocity (kept with the collision data).
        if (m_spCollision || pkParent->m_spCollision) {
            SetWorldVelocity(pkParent->GetWorldVelocity() +
                             pkParent->m_worldRotate * GetLocalVelocity());
        }
    } else {
        m_worldScale = m_fLocalScale;
        m_worldRotate = m_localRotate;
        m_worldTranslate = m_localTranslate;
        if (m_spCollision) m_spCollision->m_kWorldVelocity = m_spCollision->m_kLocalVelocity;
    }
}

void NiAVObject::UpdateDownward(float fTime) {
    UpdateControllersAndTransform(fTime);
    RecomputeWorldBound();
}

void NiAVObject::UpdateControllersAndTransform(float fTime) {
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        NiProperty* pkProperty = p->GetItem();
        if (pkProperty && pkProperty->FirstController()) pkProperty->AnimateControllers(fTime);
    }
    for (NiTimeController* p = FirstController(); p; p = p->GetNext()) p->AdvanceTo(fTime);
    UpdateWorldTransform();
}

void NiAVObject::UpdateSubtree(float fTime) {
    UpdateDownward(fTime);
    if (m_pkParent) m_pkParent->PropagateBoundUpward();
}

void NiAVObject::RefreshPropertyState() {
    NiRef<NiPropertyState> spState =
        m_pkParent ? m_pkParent->AccumulatedPropertyState() : NiRef<NiPropertyState>(new NiPropertyState);
    ApplyPropertyState(spState);
}

void NiAVObject::RefreshEffectState() {
    NiEffectState::LastShared.Release();
    NiRef<NiEffectState> spState;
    if (m_pkParent) spState = m_pkParent->AccumulatedEffectState();
    ApplyEffectState(spState);
    NiEffectState::LastShared.Release();
}

// ------------------------------------------------------------------------------ drawing

bool NiAVObject::OutsideCullingPlanes(NiCamera* pkCamera,
                                      uint32_t auiLocalMask[PLANE_MASK_WORDS]) const {
    uint32_t* puiCameraMask = NiCamera::InactivePlaneMaskOf(pkCamera);
    uint32_t uiCount = NiCamera::PlaneCountOf(pkCamera);
    if (uiCount > PLANE_MASK_WORDS * 32) uiCount = PLANE_MASK_WORDS * 32;
    for (uint32_t i = uiCount; i-- > 0;) {
        uint32_t uiWord = i / 32, uiBit = 1u << (i % 32);
        if (puiCameraMask[uiWord] & uiBit) continue;
        const NiPlaneEq* pkPlane = NiCamera::PlaneOf(pkCamera, i);
        if (!pkPlane) continue;
        int iSide = m_worldBound.WhichSide(*pkPlane);
        if (iSide == NiBoundSphere::SIDE_NEGATIVE) return true;
        if (iSide == NiBoundSphere::SIDE_POSITIVE) {
            puiCameraMask[uiWord] |= uiBit;
            auiLocalMask[uiWord] |= uiBit;
        }
    }
    return false;
}

void NiAVObject::CullAndDraw(NiCamera* pkCamera) {
    if (!pkCamera || GetAppCulledFlag()) return;
    uint32_t auiLocalMask[PLANE_MASK_WORDS] = {};
    if (!OutsideCullingPlanes(pkCamera, auiLocalMask)) {
        PrepareForDraw(pkCamera);
        DrawSelf(pkCamera);
        AfterDraw(pkCamera);
    }
    // Planes that wholly contained this object's bound are active again for its siblings.
    uint32_t* puiCameraMask = NiCamera::InactivePlaneMaskOf(pkCamera);
    for (uint32_t w = 0; w < PLANE_MASK_WORDS; ++w) puiCameraMask[w] &= ~auiLocalMask[w];
}

// ------------------------------------------------------------------------------ collision

void NiAVObject::SetCollisionData(NiBoundingVolume* pkVolume) {
    if (!pkVolume && !m_spCollision) return;
    CollisionData& rkCollision = Collision();
    rkCollision.m_spWorldVolume.reset();
    rkCollision.m_spModelVolume.reset(pkVolume);
    if (pkVolume) rkCollision.m_spWorldVolume.reset(pkVolume->CreateWorldCopy());
}

namespace {
// The volume that stands for an object in a test: its world volume brought up to date,
// or, when it has none, a temporary volume made from its world bound (kept in rspTemp).
const NiBoundingVolume* CollisionOperand(NiAVObject* pkObject,
                                         std::unique_ptr<NiBoundingVolume>& rspTemp) {
    NiBoundingVolume* pkModel = pkObject->GetModelCollisionVolume();
    NiBoundingVolume* pkWorld = pkObject->GetWorldCollisionVolume();
    if (pkModel && pkWorld) {
        pkWorld->UpdateWorld(*pkModel, pkObject->m_worldRotate, pkObject->m_worldTranslate,
                             pkObject->m_worldScale);
        return pkWorld;
    }
    rspTemp.reset(NiBoundingVolume::CreateFromSphere(*pkObject->GetWorldBound()));
    return rspTemp.get();
}

bool HasVolume(const NiAVObject* pkObject) {
    return pkObject->GetModelCollisionVolume() && pkObject->GetWorldCollisionVolume();
}
}  // namespace

bool NiAVObject::TestCollision(float fTime, NiAVObject* pkOther) {
    if (!pkOther) return false;
    if (!HasVolume(this) && !HasVolume(pkOther)) {
        return NiBoundSphere::TestMovingIntersect(fTime, *GetWorldBound(), GetWorldVelocity(),
                                                  *pkOther->GetWorldBound(),
                                                  pkOther->GetWorldVelocity());
    }
    std::unique_ptr<NiBoundingVolume> spTempA, spTempB;
    const NiBoundingVolume* pkA = CollisionOperand(this, spTempA);
    const NiBoundingVolume* pkB = CollisionOperand(pkOther, spTempB);
    // No volume can stand for an object without one while no kind fills the factories.
    if (!pkA || !pkB) return false;
    return NiBoundingVolume::TestIntersect(fTime, *pkA, GetWorldVelocity(), *pkB,
                                           pkOther->GetWorldVelocity());
}

bool NiAVObject::FindCollisions(float fTime, NiAVObject* pkOther, float& rfTime,
                                NiVec3& rkPoint, bool bWantNormals, NiVec3& rkNormal,
                                NiVec3& rkOtherNormal) {
    if (!pkOther) return false;
    if (!HasVolume(this) && !HasVolume(pkOther)) {
        return NiBoundSphere::FindMovingIntersect(
            fTime, *GetWorldBound(), GetWorldVelocity(), *pkOther->GetWorldBound(),
            pkOther->GetWorldVelocity(), rfTime, rkPoint, bWantNormals, rkNormal, rkOtherNormal);
    }
    std::unique_ptr<NiBoundingVolume> spTempA, spTempB;
    const NiBoundingVolume* pkA = CollisionOperand(this, spTempA);
    const NiBoundingVolume* pkB = CollisionOperand(pkOther, spTempB);
    if (!pkA || !pkB) return false;
    return NiBoundingVolume::FindIntersect(fTime, *pkA, GetWorldVelocity(), *pkB,
                                           pkOther->GetWorldVelocity(), rfTime, rkPoint,
                                           bWantNormals, rkNormal, rkOtherNormal);
}

int NiAVObject::ReportCollision(const NiCollisionRecord& kRecord) {
    bool bAny = false;
    if (kRecord.rootA && kRecord.rootA->GetCollisionCallback()) {
        NiCollisionRecord kCopy = kRecord;
        if (kRecord.rootA->GetCollisionCallback()(kCopy) != 0) bAny = true;
    }
    if (kRecord.rootB && kRecord.rootB->GetCollisionCallback()) {
        NiCollisionRecord kSwapped = kRecord;
        kSwapped.rootA = kRecord.rootB;
        kSwapped.rootB = kRecord.rootA;
        kSwapped.normalA = kRecord.normalB;
        kSwapped.normalB = kRecord.normalA;
        if (kRecord.rootB->GetCollisionCallback()(kSwapped) != 0) bAny = true;
    }
    return bAny ? 1 : 0;
}

bool NiAVObject::RayHitsBound(const NiVec3& kOrigin, const NiVec3& kDirection) const {
    NiVec3 kD = kOrigin - m_worldBound.centre;
    float fC = kD.Dot(kD) - m_worldBound.radius * m_worldBound.radius;
    if (fC <= 0.0f) return true;
    float fB = kD.Dot(kDirection);
    if (fB >= 0.0f) return false;
    if (fC * kDirection.Dot(kDirection) > fB * fB) return false;
    return true;
}

// ------------------------------------------------------------------------------ virtual defaults

void NiAVObject::ApplyTransformToData(const NiMat3&, const NiVec3&, bool) {}
void NiAVObject::AllocWorldVertexArray() {}
void NiAVObject::TransformWorldVertices() {}
void NiAVObject::FreeWorldVertexArray() {}
void NiAVObject::AllocWorldNormalArray() {}
void NiAVObject::TransformWorldNormals() {}
void NiAVObject::FreeWorldNormalArray() {}

void NiAVObject::SetAppCulledFlag(bool bCulled) {
    if (bCulled) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << APP_CULLED_BIT));
    else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << APP_CULLED_BIT));
}

bool NiAVObject::GetAppCulledFlag() const { return (m_usFlags >> APP_CULLED_BIT) & 1u; }

NiAVObject* NiAVObject::FindObjectNamed(const char* pcName) {
    const char* pcOwn = GetNameText();
    if (!pcName || !pcOwn) return nullptr;
    return std::strcmp(pcOwn, pcName) == 0 ? this : nullptr;
}

void NiAVObject::CreateCollisionTree(uint32_t) {}
void NiAVObject::DestroyCollisionTree() {}
bool NiAVObject::ContributesToBound() const { return true; }
void NiAVObject::ApplyPropertyState(NiPropertyState*) {}
void NiAVObject::ApplyEffectState(NiEffectState*) {}
NiPropertyState* NiAVObject::GetPropertyState() const { return nullptr; }
NiEffectState* NiAVObject::GetEffectState() const { return nullptr; }
void NiAVObject::DrawSelf(NiCamera*) {}
bool NiAVObject::TestCollisionTree(float, NiCollisionSide&, NiCollisionSide&) { return false; }
int NiAVObject::FindCollisionsTree(float, NiCollisionSide&, NiCollisionSide&) { return 0; }
bool NiAVObject::PickWithRay(const NiVec3&, const NiVec3&, NiPickQuery&) { return false; }

void NiAVObject::PrepareForDraw(NiCamera*) {
    for (NiTimeController* p = FirstController(); p; p = p->GetNext()) p->ApplyResult();
}

void NiAVObject::AfterDraw(NiCamera*) {}
void NiAVObject::RecomputeWorldBound() {}

void NiAVObject::ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit) {
    NiObjectNET::ForEachSubtreeMember(kVisit);
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        NiProperty* pkProperty = p->GetItem();
        if (pkProperty && pkProperty->FirstController()) kVisit(pkProperty);
    }
}

// ------------------------------------------------------------------------------ copy

NiObject* NiAVObject::CreateCopy() { return nullptr; }

void NiAVObject::CopyMembers(NiAVObject* pkCopy) {
    NiObjectNET::CopyMembers(pkCopy);
    pkCopy->m_usFlags = m_usFlags;
    pkCopy->m_localTranslate = m_localTranslate;
    pkCopy->m_localRotate = m_localRotate;
    pkCopy->m_fLocalScale = m_fLocalScale;
    pkCopy->SetLocalVelocity(GetLocalVelocity());
    if (m_kProperties.CountItems() > 0) CopyPropertyList(pkCopy);
}

void NiAVObject::CopyPropertyList(NiAVObject* pkCopy) {
    // Pushed from the last to the first so that the copy's list has the source order. A
    // property shared with other copied objects is copied once (CopyOnce).
    std::vector<NiProperty*> kSources;
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        if (p->GetItem()) kSources.push_back(p->GetItem());
    }
    for (auto it = kSources.rbegin(); it != kSources.rend(); ++it) {
        pkCopy->AttachProperty(NiCastTo<NiProperty>((*it)->CopyOnce()));
    }
}

void NiAVObject::ReleaseCopyMap() {
    NiObjectNET::ReleaseCopyMap();
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        if (p->GetItem()) p->GetItem()->ReleaseCopyMap();
    }
}

// ------------------------------------------------------------------------------ stream

uint32_t NiAVObject::LinkFieldEnd(const NiLinkRecord& kRecord) {
    return PROPERTY_COUNT_FIELD + 1 + kRecord.GetLinkId(PROPERTY_COUNT_FIELD);
}

void NiAVObject::ReadFromStream(NiStream& kStream) {
    NiObjectNET::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usFlags);
    m_localTranslate.ReadFromStream(kStream);
    m_localRotate.ReadFromStream(kStream);
    kStream.ReadFloat(m_fLocalScale);
    NiVec3 kLocalVelocity;
    kLocalVelocity.ReadFromStream(kStream);
    SetLocalVelocity(kLocalVelocity);

    uint32_t uiCount = 0;
    kStream.ReadUInt32(uiCount);
    if (!kStream.CheckCount(uiCount, 4, "NiAVObject property count")) return;
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (pkRecord) pkRecord->SetLinkId(PROPERTY_COUNT_FIELD, uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) {
        uint32_t uiId = 0;
        kStream.ReadLinkId(uiId);
        if (pkRecord) pkRecord->SetLinkId(PROPERTY_COUNT_FIELD + 1 + i, uiId);
    }

    uint32_t uiHasVolume = 0;
    if (!kStream.ReadUInt32(uiHasVolume) || uiHasVolume == 0) return;
    // No volume kind of this system has a reader, so the length of the volume's record is
    // unknown and the rest of the file cannot be found: the load fails rather than
    // reading the volume's fields as the next record.
    NiBoundingVolume* pkVolume = NiBoundingVolume::CreateFromStream(kStream);
    if (!pkVolume) {
        if (!kStream.HasFailed()) {
            kStream.Fail(NI_STREAM_BAD_VALUE,
                         "NiAVObject: collision volume record of a kind that has no reader");
        }
        return;
    }
    SetCollisionData(pkVolume);
}

void NiAVObject::ResolveLinks(NiStream& kStream) {
    NiObjectNET::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    uint32_t uiCount = pkRecord->GetLinkId(PROPERTY_COUNT_FIELD);
    // From the last to the first, each pushed at the front: the list ends in file order.
    for (uint32_t i = uiCount; i-- > 0;) {
        uint32_t uiId = pkRecord->GetLinkId(PROPERTY_COUNT_FIELD + 1 + i);
        AttachProperty(kStream.LookupLinkAs<NiProperty>(uiId));
    }
}

bool NiAVObject::CollectForWrite(NiStream& kStream) {
    if (!NiObjectNET::CollectForWrite(kStream)) return false;
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        if (p->GetItem()) p->GetItem()->CollectForWrite(kStream);
    }
    return true;
}

void NiAVObject::WriteToStream(NiStream& kStream) const {
    NiObjectNET::WriteToStream(kStream);
    kStream.WriteUInt16(m_usFlags);
    m_localTranslate.WriteToStream(kStream);
    m_localRotate.WriteToStream(kStream);
    kStream.WriteFloat(m_fLocalScale);
    GetLocalVelocity().WriteToStream(kStream);
    kStream.WriteUInt32(m_kProperties.CountItems());
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        if (p->GetItem()) kStream.WriteLinkId(p->GetItem());
    }
    const NiBoundingVolume* pkVolume = GetModelCollisionVolume();
    kStream.WritePresence(pkVolume != nullptr);
    if (pkVolume) pkVolume->WriteToStream(kStream);
}

// ------------------------------------------------------------------------------ equality, debug

bool NiAVObject::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObjectNET::IsEqualTo(pkOther)) return false;
    const NiAVObject* pkAV = NiCastTo<NiAVObject>(pkOther);
    if (!pkAV) return false;
    if (GetAppCulledFlag() != pkAV->GetAppCulledFlag()) return false;
    if (!(m_localTranslate == pkAV->m_localTranslate) || m_localRotate != pkAV->m_localRotate ||
        m_fLocalScale != pkAV->m_fLocalScale || !(GetLocalVelocity() == pkAV->GetLocalVelocity())) {
        return false;
    }
    if (!NiListItemsEqual(m_kProperties, pkAV->m_kProperties)) return false;
    if (GetPropagationMode() != pkAV->GetPropagationMode()) return false;
    const NiBoundingVolume* pkVolA = GetModelCollisionVolume();
    const NiBoundingVolume* pkVolB = pkAV->GetModelCollisionVolume();
    if (!pkVolA && !pkVolB) return true;
    if (!pkVolA || !pkVolB) return false;
    return !pkVolA->Compare(*pkVolB);
}

void NiAVObject::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObjectNET::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiAVObject"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bAppCulled", GetAppCulledFlag()));
    NiAppendDebugLine(kLines, m_localTranslate.FormatDebugLine("m_localTranslate"));
    NiAppendDebugLine(kLines, m_localRotate.FormatDebugLine("m_localRotate"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fLocalScale", m_fLocalScale));
    NiAppendDebugLine(kLines, GetLocalVelocity().FormatDebugLine("m_localVelocity"));
    NiAppendDebugLine(kLines, m_worldTranslate.FormatDebugLine("m_worldTranslate"));
    NiAppendDebugLine(kLines, m_worldRotate.FormatDebugLine("m_worldRotate"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_worldScale", m_worldScale));
    NiAppendDebugLine(kLines, GetWorldVelocity().FormatDebugLine("m_worldVelocity"));
    NiAppendDebugLine(kLines, m_worldBound.FormatDebugLine("m_worldBound"));
    NiAppendDebugLine(kLines, NiDebugLineFormat("m_ePropagate = %s",
                                                PROPAGATION_NAMES[GetPropagationMode()]));
    for (const NiRefListNode<NiProperty>* p = &m_kProperties; p; p = p->GetNext()) {
        if (p->GetItem()) {
            NiAppendDebugLine(kLines,
                              NiDebugLinePointer(p->GetItem()->GetClassName(), p->GetItem()));
        }
    }
}
