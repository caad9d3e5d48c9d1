// NiColorKeyController: the shared body of the controllers that drive a colour from position
// keys read as (r, g, b). TDerived is the concrete class (its own type record, loader and
// colour write); the type chain stays TDerived -> NiTimeController.
#pragma once

#include <cstdint>

#include "engine/animation/NiPosData.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgb.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"

template <class TDerived>
class NiColorKeyController : public NiTimeController {
public:
    NiPosData* GetPosData() const { return m_spPosData; }
    // Shares the data; the cursor restarts at key 0.
    void SetPosData(NiPosData* pkData) {
        m_spPosData = pkData;
        m_uiLastIdx = 0;
    }

    // The key colour at the local time, each component clamped to [0, 1], handed to
    // WriteColor. Nothing when inactive, for the time handled last, or without keys.
    void AdvanceTo(float fTime) override {
        if (!IsActive() || fTime == GetLastTime()) return;
        // Evaluation needs a key: without one nothing changes.
        if (!m_spPosData || m_spPosData->GetNumKeys() == 0) return;
        const float fKeyTime = ComputeLocalTime(fTime);
        const NiVec3 kValue = NiPosKeyTable::Evaluate(fKeyTime, m_spPosData->GetKeys(),
                                                      m_spPosData->GetKeyType(),
                                                      m_spPosData->GetNumKeys(), m_uiLastIdx);
        WriteColor(NiRgb(Clamp01(kValue.x), Clamp01(kValue.y), Clamp01(kValue.z)));
    }

    // A new controller (flags and so the colour choice copied) sharing the data.
    NiObject* CreateCopy() override {
        auto* pkCopy = new TDerived;
        CopyMembers(pkCopy);
        static_cast<NiColorKeyController*>(pkCopy)->m_spPosData = m_spPosData;
        return pkCopy;
    }

    // Record: the controller part, then the data's link id.
    void ReadFromStream(NiStream& kStream) override {
        NiTimeController::ReadFromStream(kStream);
        uint32_t uiData = 0;
        kStream.ReadLinkId(uiData);
        if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
            pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
        }
    }
    void ResolveLinks(NiStream& kStream) override {
        NiTimeController::ResolveLinks(kStream);
        SetPosData(kStream.LookupLinkField<NiPosData>(DATA_LINK_FIELD));
    }
    bool CollectForWrite(NiStream& kStream) override {
        if (!NiTimeController::CollectForWrite(kStream)) return false;
        if (m_spPosData) m_spPosData->CollectForWrite(kStream);
        return true;
    }
    void WriteToStream(NiStream& kStream) const override {
        NiTimeController::WriteToStream(kStream);
        kStream.WriteLinkId(m_spPosData);
    }

    // The controller part, the flag field of the colour choice (TDerived::CHOICE_BITS)
    // and equal data (or both without).
    bool IsEqualTo(const NiObject* pkOther) const override {
        if (!NiTimeController::IsEqualTo(pkOther)) return false;
        const TDerived* pkDerived = NiCastTo<TDerived>(pkOther);
        if (!pkDerived) return false;
        const auto* pkController = static_cast<const NiColorKeyController*>(pkDerived);
        const uint16_t usChoice = TDerived::CHOICE_BITS;
        if ((GetFlags() & usChoice) != (pkController->GetFlags() & usChoice)) return false;
        const NiPosData* pkA = m_spPosData;
        const NiPosData* pkB = pkController->m_spPosData;
        if (!pkA || !pkB) return !pkA && !pkB;
        return pkA->IsEqualTo(pkB);
    }

    void AppendDebugStrings(NiDebugLines& kLines) const override {
        NiTimeController::AppendDebugStrings(kLines);
        NiAppendDebugLine(kLines,
                          NiDebugLineHeader(TDerived::ms_kTypeRecord.GetClassName()));
    }

protected:
    NiColorKeyController() = default;
    ~NiColorKeyController() override = default;

    // Writes the clamped colour into the target; nothing when the target is not of the
    // driven class.
    virtual void WriteColor(const NiRgb& kColor) = 0;

private:
    static constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;

    static float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

    uint32_t m_uiLastIdx = 0;
    NiRef<NiPosData> m_spPosData;
};
