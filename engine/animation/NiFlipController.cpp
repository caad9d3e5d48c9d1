// NiFlipController: image list with its timing invariant, image choice by local time,
// copy, record, equality and debug lines.
#include "engine/animation/NiFlipController.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"

NI_IMPLEMENT_CLASS(NiFlipController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiFlipController)

namespace {
// Link-record fields: the image count, then one id per image.
constexpr uint32_t IMAGE_COUNT_FIELD = NiTimeController::LINK_FIELD_COUNT;
constexpr uint32_t FIRST_IMAGE_FIELD = IMAGE_COUNT_FIELD + 1;
}  // namespace

NiFlipController::NiFlipController() = default;
NiFlipController::~NiFlipController() = default;

void NiFlipController::UpdateDuration() {
    const uint32_t uiCount = GetImageCount();
    m_fDuration = static_cast<float>(uiCount) * m_fFrameInterval;
    SetKeyTimes(GetLoKeyTime(), m_fStartKeyTime + m_fDuration);
    if (m_uiCurrentIndex >= uiCount) m_uiCurrentIndex = 0;
}

void NiFlipController::SetImageAt(NiImage* pkImage, uint32_t uiIndex) {
    m_kImages.PutAtGrowing(uiIndex, pkImage);
    UpdateDuration();
}

void NiFlipController::SetStartKeyTime(float fTime) {
    m_fStartKeyTime = fTime;
    SetKeyTimes(fTime, fTime + m_fDuration);
}

void NiFlipController::SetFrameInterval(float fInterval) {
    m_fFrameInterval = fInterval;
    UpdateDuration();
}

void NiFlipController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    NiTextureProperty* pkTexture = NiCastTo<NiTextureProperty>(GetTarget());
    const uint32_t uiCount = GetImageCount();
    if (!pkTexture || uiCount == 0) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    uint32_t uiIndex = 0;
    if (m_fDuration > 0.0f) {
        // Limited before the conversion: a float beyond the integer range has no value.
        const float fFrame =
            (fKeyTime - GetLoKeyTime()) * static_cast<float>(uiCount) / m_fDuration;
        if (fFrame >= static_cast<float>(uiCount)) uiIndex = uiCount - 1;
        else if (fFrame > 0.0f) uiIndex = static_cast<uint32_t>(fFrame);
    }
    m_uiCurrentIndex = uiIndex;
    NiImage* pkImage = m_kImages.GetAt(uiIndex);
    if (pkTexture->GetImage() != pkImage) pkTexture->SetImage(pkImage);
}

bool NiFlipController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiTextureProperty>(pkObject) != nullptr;
}

NiObject* NiFlipController::CreateCopy() {
    auto* pkCopy = new NiFlipController;
    CopyMembers(pkCopy);
    pkCopy->m_fStartKeyTime = m_fStartKeyTime;
    pkCopy->SetKeyTimes(m_fStartKeyTime, pkCopy->GetHiKeyTime());
    pkCopy->m_fFrameInterval = m_fFrameInterval;
    for (uint32_t i = 0; i < GetImageCount(); ++i) {
        pkCopy->m_kImages.PutAtGrowing(i, m_kImages.GetAt(i));
    }
    pkCopy->UpdateDuration();
    return pkCopy;
}

void NiFlipController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    kStream.ReadFloat(m_fStartKeyTime);
    kStream.ReadFloat(m_fFrameInterval);
    uint32_t uiCount = 0;
    kStream.ReadUInt32(uiCount);
    if (!kStream.CheckCount(uiCount, 4, "flip image count")) return;
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (pkRecord) pkRecord->SetLinkId(IMAGE_COUNT_FIELD, uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) {
        uint32_t uiId = 0;
        if (!kStream.ReadLinkId(uiId)) return;
        if (pkRecord) pkRecord->SetLinkId(FIRST_IMAGE_FIELD + i, uiId);
    }
}

void NiFlipController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    // Images only for a controller with a target; the timing is brought up to date either way.
    const uint32_t uiCount = pkRecord && GetTarget() ? pkRecord->GetLinkId(IMAGE_COUNT_FIELD) : 0;
    // Room for every entry at once: growing one entry per store would take time quadratic
    // in the count the file gives.
    if (uiCount > m_kImages.GetCapacity() && m_kImages.GetGrowBy() > 0) m_kImages.Resize(uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) {
        const uint32_t uiId = pkRecord->GetLinkId(FIRST_IMAGE_FIELD + i);
        // An empty slot keeps its place in the list.
        m_kImages.PutAtGrowing(i, uiId ? kStream.LookupLinkAs<NiImage>(uiId) : nullptr);
    }
    // The low key time stays as read.
    m_fDuration = static_cast<float>(GetImageCount()) * m_fFrameInterval;
    SetKeyTimes(GetLoKeyTime(), m_fStartKeyTime + m_fDuration);
}

bool NiFlipController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    for (uint32_t i = 0; i < GetImageCount(); ++i) {
        if (NiImage* pkImage = m_kImages.GetAt(i)) pkImage->CollectForWrite(kStream);
    }
    return true;
}

void NiFlipController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteFloat(m_fStartKeyTime);
    kStream.WriteFloat(m_fFrameInterval);
    kStream.WriteUInt32(GetImageCount());
    for (uint32_t i = 0; i < GetImageCount(); ++i) kStream.WriteLinkId(m_kImages.GetAt(i));
}

bool NiFlipController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkFlip = NiCastTo<NiFlipController>(pkOther);
    return pkFlip && m_fStartKeyTime == pkFlip->m_fStartKeyTime &&
           m_fDuration == pkFlip->m_fDuration && m_fFrameInterval == pkFlip->m_fFrameInterval;
}

void NiFlipController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiFlipController"));
}
