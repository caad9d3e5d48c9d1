// CKartRecordParts: the career kart record behind the physics' parts interface.
#include "game/race/CKartRecordParts.h"

#include "game/career/KartRecord.h"

namespace {

constexpr float METRES_PER_MILLIMETRE = 0.001f;

} // namespace

CKartPart* CKartRecordParts::PartOf(Part ePart) const
{
    KartRecord& r = m_kRecord;
    switch (ePart) {
    case FRONT_TYRES: return &r.FrontTires;
    case REAR_TYRES: return &r.RearTires;
    case FRONT_BRAKE: return &r.FrontBrake;
    case REAR_BRAKE: return &r.RearBrake;
    case ENGINE: return &r.Engine;
    case FRAME: return &r.Frame;
    case CROWN: return &r.Crown;
    default: return nullptr;
    }
}

float CKartRecordParts::GetDamage(Part ePart) const
{
    const CKartPart* pk = PartOf(ePart);
    return pk ? pk->Damage : 0.0f;
}

void CKartRecordParts::SetDamage(Part ePart, float fPercent)
{
    if (CKartPart* pk = PartOf(ePart))
        pk->Damage = fPercent;
}

int CKartRecordParts::GetTyreCompound(bool bRear) const
{
    return (bRear ? m_kRecord.RearTires : m_kRecord.FrontTires).KartPartId;
}

float CKartRecordParts::GetTyrePressure(bool bRear) const
{
    return (bRear ? m_kRecord.RearTires : m_kRecord.FrontTires).Pressure;
}

float CKartRecordParts::GetBrakePercentage(bool bRear) const
{
    return (bRear ? m_kRecord.RearBrake : m_kRecord.FrontBrake).Percent;
}

float CKartRecordParts::GetFrameReferenceWidth(bool bRear) const
{
    const CFramePart& f = m_kRecord.Frame;
    return (bRear ? f.DefaultWheelSpaceRear : f.DefaultWheelSpaceFront) * METRES_PER_MILLIMETRE;
}

float CKartRecordParts::GetFrameTrackWidth(bool bRear) const
{
    const CFramePart& f = m_kRecord.Frame;
    return (bRear ? f.WheelSpacingBack : f.WheelSpacingFront) * METRES_PER_MILLIMETRE;
}

float CKartRecordParts::GetFrameSetupA() const
{
    return m_kRecord.Frame.Percent;
}

float CKartRecordParts::GetFrameSetupB() const
{
    return m_kRecord.Frame.Rigidity;
}

int CKartRecordParts::GetCrownTeeth() const
{
    return m_kRecord.Crown.NbTeeths;
}

void CKartRecordParts::SetCrownFactors(float fSpeed, float fAcceleration)
{
    m_kRecord.Crown.m_fFactorA = fSpeed;
    m_kRecord.Crown.m_fFactorB = fAcceleration;
}

void CKartRecordParts::SetCrownFollowingValue(float fValue)
{
    m_kRecord.Crown.m_iReferenceTeeth = static_cast<int>(fValue);
}

int CKartRecordParts::GetFrontPipe() const
{
    return m_kRecord.FrontTorsionPipe ? 1 : 0;
}

int CKartRecordParts::GetRearPipe() const
{
    return m_kRecord.BackTorsionPipe ? 1 : 0;
}
