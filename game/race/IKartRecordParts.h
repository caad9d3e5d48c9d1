// IKartRecordParts: what the kart physics reads and writes of a career kart's record
// (its parts, set-up and damage). The career's kart record implements it.
#pragma once

class IKartRecordParts {
public:
    enum Part {
        FRONT_TYRES,
        REAR_TYRES,
        FRONT_BRAKE,
        REAR_BRAKE,
        ENGINE,
        FRAME,
        CROWN,
        PART_COUNT
    };

    virtual ~IKartRecordParts() = default;

    // Damage of a part in percent.
    virtual float GetDamage(Part ePart) const = 0;
    virtual void SetDamage(Part ePart, float fPercent) = 0;
    // Tyres (front or rear): compound 0 hard, 1 soft, 2 rain; pressure value.
    virtual int GetTyreCompound(bool bRear) const = 0;
    virtual float GetTyrePressure(bool bRear) const = 0;
    // Brake percentage of the front or rear brake.
    virtual float GetBrakePercentage(bool bRear) const = 0;
    // Frame: reference and actual track widths, set-up A (mass centre) and B (stiffness),
    // 50 neutral.
    virtual float GetFrameReferenceWidth(bool bRear) const = 0;
    virtual float GetFrameTrackWidth(bool bRear) const = 0;
    virtual float GetFrameSetupA() const = 0;
    virtual float GetFrameSetupB() const = 0;
    // Crown: teeth; speed and acceleration factors and the value after them (written by
    // the physics).
    virtual int GetCrownTeeth() const = 0;
    virtual void SetCrownFactors(float fSpeed, float fAcceleration) = 0;
    virtual void SetCrownFollowingValue(float fValue) = 0;
    // Exhaust pipes fitted (0 or 1).
    virtual int GetFrontPipe() const = 0;
    virtual int GetRearPipe() const = 0;
};
