// NiPathController: moves an object along a position-key curve, with the curve parameter
// taken from float keys, optionally at constant speed and turning to follow the curve.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiPosData.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiPathController : public NiTimeController {
    NI_DECLARE_CLASS(NiPathController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bits of the controller's flags word (besides the base's bits 0 to 3).
    static constexpr uint16_t ARC_STALE_BIT = 4;     // arc-length table must be rebuilt
    static constexpr uint16_t OPEN_PATH_BIT = 5;     // clear: closed path, blending wraps
    static constexpr uint16_t CURVE_FRAME_BIT = 6;   // clear: frame from the world up axis
    static constexpr uint16_t BANK_BIT = 7;
    static constexpr uint16_t CONST_VELOCITY_BIT = 8;
    static constexpr uint16_t FOLLOW_BIT = 9;
    static constexpr uint16_t FLIP_BIT = 10;

    // Flags 0x3C (the base's defaults, table stale, open path), no data, no table.
    NiPathController();
    ~NiPathController() override;

    NiPosData* GetPathData() const { return m_spPathData; }
    NiFloatData* GetPercentageData() const { return m_spPercentData; }
    // Share new data; cursors restart and the arc-length table becomes stale.
    void SetPathData(NiPosData* pkData);
    void SetPercentageData(NiFloatData* pkData);

    bool GetFlag(uint16_t usBit) const { return (GetFlags() >> usBit) & 1u; }
    void SetFlag(uint16_t usBit, bool bOn) { SetFlagBit(bOn, usBit); }
    void SetOpenPath(bool bOpen) { SetFlag(OPEN_PATH_BIT, bOpen); }
    void SetCurveFrame(bool bOn) { SetFlag(CURVE_FRAME_BIT, bOn); }
    void SetBank(bool bOn) { SetFlag(BANK_BIT, bOn); }
    void SetConstantVelocity(bool bOn) { SetFlag(CONST_VELOCITY_BIT, bOn); }
    void SetFollow(bool bOn) { SetFlag(FOLLOW_BIT, bOn); }
    void SetFlip(bool bOn) { SetFlag(FLIP_BIT, bOn); }

    int32_t GetBankDirection() const { return m_iBankDir; }
    void SetBankDirection(int32_t iDir) { m_iBankDir = iDir; }
    float GetMaxBankAngle() const { return m_fMaxBankAngle; }
    void SetMaxBankAngle(float fAngle) { m_fMaxBankAngle = fAngle; }
    float GetSmoothing() const { return m_fSmoothing; }
    void SetSmoothing(float fSmoothing) { m_fSmoothing = fSmoothing; }
    int16_t GetFollowAxis() const { return m_sFollowAxis; }
    void SetFollowAxis(int16_t sAxis) { m_sFollowAxis = sAxis; }

    uint32_t GetPathCursor() const { return m_uiLastPathIdx; }

    // The total arc length, computing the table when none exists (total negative).
    float ComputeArcLengths();
    // ComputeArcLengths when the table is marked stale, then clears the mark.
    void UpdateArcLengths();
    // Cumulative arc length at path key i (0 when there is no table or i is out of range).
    float GetArcLength(uint32_t uiIndex) const;
    float GetTotalLength() const { return m_fTotalLength; }

    // The segment (i0, i1 = i0 + 1) and its parameter u for a percentage value, by key
    // time or, with constant velocity, by arc length. False when the path has fewer than
    // two keys or no segment holds the value (keys out of time order).
    bool FindSegment(float fPercent, uint32_t& ruiI0, uint32_t& ruiI1, float& rfU);
    // The orientation of the object on segment (i0, i1) at u: columns are its local axes
    // in the parent's space. False (matrix untouched) when the curve has no direction
    // there (a zero derivative).
    bool ComputeOrientation(uint32_t uiI0, uint32_t uiI1, float fU, NiMat3& rkRotation) const;

    // Moves the target: percentage at the local time, the segment for it, the rotation
    // when following, then the position on the curve.
    void AdvanceTo(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    NiObject* CreateCopy() override;
    // Record: the controller part, bank direction (i32), maximum bank angle, smoothing
    // (f32), follow axis (i16), path data link id, percentage data link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    // Curve frame of segment (i0, i1) at u: unit tangent, normal and binormal. False when
    // the derivative is zero.
    bool CurveFrame(uint32_t uiI0, uint32_t uiI1, float fU, NiVec3& rkT, NiVec3& rkN,
                    NiVec3& rkB) const;
    NiVec3 Derivative(uint32_t uiI0, uint32_t uiI1, float fU) const;
    // Arc length of segment (i0, i1) from 0 to u (5-point Gauss-Legendre).
    float SegmentLength(uint32_t uiI0, uint32_t uiI1, float fU) const;
    bool SegmentByParameter(float fPercent, uint32_t& ruiI0, uint32_t& ruiI1, float& rfU);
    bool SegmentByArcLength(float fPercent, uint32_t& ruiI0, uint32_t& ruiI1, float& rfU);

    uint32_t m_uiLastPathIdx = 0;
    uint32_t m_uiLastPercentIdx = 0;
    NiRef<NiPosData> m_spPathData;
    NiRef<NiFloatData> m_spPercentData;
    std::unique_ptr<float[]> m_spArcLengths;
    uint32_t m_uiArcLengthCount = 0;
    float m_fTotalLength = -1.0f;
    float m_fMaxBankAngle = 0.0f;
    float m_fSmoothing = 0.0f;
    int16_t m_sFollowAxis = 0;
    int32_t m_iBankDir = 1;
};
