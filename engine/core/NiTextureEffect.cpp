// NiTextureEffect: world projection and plane, record by version, linking, copy,
// equality, debug lines.
#include "engine/core/NiTextureEffect.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTextureEffect, NiDynamicEffect)
NI_IMPLEMENT_CONCRETE_LOADER(NiTextureEffect)

namespace {
const char* const s_apcTextureModeNames[] = {"PROJECTED_LIGHT", "PROJECTED_SHADOW",
                                             "ENVIRONMENT_MAP", "FOG_MAP"};
const char* const s_apcCoordModeNames[] = {"WORLD_PARALLEL", "WORLD_PERSPECTIVE", "SPHERE_MAP"};
// Files from this version on carry the image, the plane switch and the plane.
constexpr const char* PLANE_VERSION = "3.03";
// Files from this version on carry m_sL, m_sK, flagA and flagB.
constexpr const char* LK_VERSION = "3.04";
// The image id is kept in the link-record field after the AV object's fields.
uint32_t ImageField(const NiLinkRecord& kRecord) { return NiAVObject::LinkFieldEnd(kRecord); }
}  // namespace

NiTextureEffect::NiTextureEffect() = default;

NiTextureEffect::~NiTextureEffect() {
    ForgetInRenderers(this);
    m_spImage = nullptr;
}

void NiTextureEffect::UpdateWorldTransform() {
    NiDynamicEffect::UpdateWorldTransform();
    ComputeWorldProjection();
}

void NiTextureEffect::ComputeWorldProjection() {
    const NiMat3& kR = m_worldRotate;
    const NiVec3& kT = m_worldTranslate;
    float fS = m_worldScale;
    if (m_eCoordMode == SPHERE_MAP) {
        worldProjTrans = NiVec3(0.5f, 0.5f, 0.0f);
        worldProjMat.SetRow(0, kR.GetColumn(2) * 0.5f);
        worldProjMat.SetRow(1, kR.GetColumn(1) * -0.5f);
        worldProjMat.SetRow(2, NiVec3(0.0f, 0.0f, 0.0f));
    } else if (fS != 0.0f && std::isfinite(fS)) {
        // Guarded: dividing by a zero or non-finite scale would fill the texture matrix
        // with inf and NaN, so such an update keeps the previous projection.
        worldProjMat = (m_modelProjMat * kR.Transpose()) * (1.0f / fS);
        worldProjTrans = m_modelProjTrans - worldProjMat * kT;
    }
    NiVec3 kNormal = kR * m_modelPlane.normal;
    worldPlane.normal = kNormal;
    worldPlane.constant = fS * m_modelPlane.constant + kNormal.Dot(kT);
    ++revision;
}

NiObject* NiTextureEffect::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiTextureEffect* pkCopy = new NiTextureEffect;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTextureEffect::CopyMembers(NiTextureEffect* pkCopy) {
    NiDynamicEffect::CopyMembers(pkCopy);
    pkCopy->m_spImage = m_spImage;
    pkCopy->m_modelProjMat = m_modelProjMat;
    pkCopy->m_modelProjTrans = m_modelProjTrans;
    pkCopy->m_eFilter = m_eFilter;
    pkCopy->m_eClamp = m_eClamp;
    pkCopy->m_eTextureMode = m_eTextureMode;
    pkCopy->m_eCoordMode = m_eCoordMode;
    pkCopy->m_bPlaneEnable = m_bPlaneEnable;
    pkCopy->m_modelPlane = m_modelPlane;
    pkCopy->worldPlane = worldPlane;
    pkCopy->m_sL = m_sL;
    pkCopy->m_sK = m_sK;
    pkCopy->flagA = flagA;
    pkCopy->flagB = flagB;
}

void NiTextureEffect::ReadFromStream(NiStream& kStream) {
    NiDynamicEffect::ReadFromStream(kStream);
    m_modelProjMat.ReadFromStream(kStream);
    m_modelProjTrans.ReadFromStream(kStream);
    kStream.ReadUInt32(m_eFilter);
    kStream.ReadUInt32(m_eClamp);
    kStream.ReadUInt32(m_eTextureMode);
    kStream.ReadUInt32(m_eCoordMode);
    if (kStream.IsVersionBelow(PLANE_VERSION)) return;
    uint32_t uiImageId = 0;
    kStream.ReadLinkId(uiImageId);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(ImageField(*pkRecord), uiImageId);
    }
    kStream.ReadUInt8(m_bPlaneEnable);
    m_modelPlane.Read(kStream);
    if (kStream.IsVersionBelow(LK_VERSION)) return;
    kStream.ReadInt16(m_sL);
    kStream.ReadInt16(m_sK);
    kStream.ReadUInt8(flagA);
    kStream.ReadUInt8(flagB);
}

void NiTextureEffect::ResolveLinks(NiStream& kStream) {
    NiDynamicEffect::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    m_spImage = kStream.LookupLinkAs<NiImage>(pkRecord->GetLinkId(ImageField(*pkRecord)));
}

bool NiTextureEffect::CollectForWrite(NiStream& kStream) {
    if (!NiDynamicEffect::CollectForWrite(kStream)) return false;
    if (m_spImage) m_spImage->CollectForWrite(kStream);
    return true;
}

void NiTextureEffect::WriteToStream(NiStream& kStream) const {
    NiDynamicEffect::WriteToStream(kStream);
    m_modelProjMat.WriteToStream(kStream);
    m_modelProjTrans.WriteToStream(kStream);
    kStream.WriteUInt32(m_eFilter);
    kStream.WriteUInt32(m_eClamp);
    kStream.WriteUInt32(m_eTextureMode);
    kStream.WriteUInt32(m_eCoordMode);
    kStream.WriteLinkId(m_spImage);
    kStream.WriteUInt8(m_bPlaneEnable);
    m_modelPlane.Write(kStream);
    kStream.WriteInt16(m_sL);
    kStream.WriteInt16(m_sK);
    kStream.WriteUInt8(flagA);
    kStream.WriteUInt8(flagB);
}

bool NiTextureEffect::IsEqualTo(const NiObject* pkOther) const {
    if (!NiDynamicEffect::IsEqualTo(pkOther)) return false;
    const NiTextureEffect* pkEffect = NiCastTo<NiTextureEffect>(pkOther);
    return pkEffect && m_modelProjMat == pkEffect->m_modelProjMat &&
           m_modelProjTrans == pkEffect->m_modelProjTrans && m_eFilter == pkEffect->m_eFilter &&
           m_eClamp == pkEffect->m_eClamp && m_eTextureMode == pkEffect->m_eTextureMode &&
           m_eCoordMode == pkEffect->m_eCoordMode && m_bPlaneEnable == pkEffect->m_bPlaneEnable &&
           m_modelPlane == pkEffect->m_modelPlane && flagA == pkEffect->flagA &&
           flagB == pkEffect->flagB && m_sL == pkEffect->m_sL && m_sK == pkEffect->m_sK;
}

void NiTextureEffect::AppendDebugStrings(NiDebugLines& kLines) const {
    NiDynamicEffect::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTextureEffect"));
    NiAppendDebugLine(kLines, m_modelProjMat.FormatDebugLine("m_modelProjMat"));
    NiAppendDebugLine(kLines, m_modelProjTrans.FormatDebugLine("m_modelProjTrans"));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eTextureMode", m_eTextureMode, s_apcTextureModeNames));
    NiAppendDebugLine(kLines, NiTextureModeProperty::FilterDebugLine("m_eFilter", m_eFilter));
    NiAppendDebugLine(kLines, NiTextureModeProperty::ClampDebugLine("m_eClamp", m_eClamp));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eCoordMode", m_eCoordMode, s_apcCoordModeNames));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_bPlaneEnable", m_bPlaneEnable ? 1u : 0u));
    NiAppendDebugLine(kLines, m_modelPlane.FormatDebugLine("m_modelPlane"));
    NiAppendDebugLine(kLines, NiDebugLineShort("m_sL", m_sL));
    NiAppendDebugLine(kLines, NiDebugLineShort("m_sK", m_sK));
}
