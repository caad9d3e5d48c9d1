// CKartRecordParts: a career KartRecord as the parts record the kart physics tunes the
// kart from and wears during the race. Every value is read from and written to the
// record itself, so the repair shop finds the race's damage there.
#pragma once

#include "game/race/IKartRecordParts.h"

class CKartPart;
class KartRecord;

class CKartRecordParts : public IKartRecordParts {
public:
    explicit CKartRecordParts(KartRecord& kRecord) : m_kRecord(kRecord) {}

    KartRecord& GetRecord() const { return m_kRecord; }

    float GetDamage(Part ePart) const override;
    void SetDamage(Part ePart, float fPercent) override;
    // The tyre's part type: 0 hard, 1 soft, 2 rain.
    int GetTyreCompound(bool bRear) const override;
    float GetTyrePressure(bool bRear) const override;
    float GetBrakePercentage(bool bRear) const override;
    // The record keeps track widths in millimetres; the physics works in metres.
    float GetFrameReferenceWidth(bool bRear) const override;
    float GetFrameTrackWidth(bool bRear) const override;
    float GetFrameSetupA() const override;
    float GetFrameSetupB() const override;
    int GetCrownTeeth() const override;
    void SetCrownFactors(float fSpeed, float fAcceleration) override;
    void SetCrownFollowingValue(float fValue) override;
    int GetFrontPipe() const override;
    int GetRearPipe() const override;

private:
    CKartPart* PartOf(Part ePart) const;

    KartRecord& m_kRecord;
};
