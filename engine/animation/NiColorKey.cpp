// Colour key operations: stream form, equality, linear interpolation, evaluation.
#include "engine/animation/NiColorKey.h"

NiColorKeyTable::Operations NiColorKeyTable::ms_akOperations[NiAnimationKey::KEY_LINEAR + 1];

namespace {

const NiRgba kNeutral(0.0f, 0.0f, 0.0f, 1.0f);

NiRgba Neutral(float, const NiColorKey*, const NiColorKey*) { return kNeutral; }
bool LinearEqual(const NiColorKey* pkA, const NiColorKey* pkB) {
    return pkA->m_fTime == pkB->m_fTime && pkA->m_kColor == pkB->m_kColor;
}
NiColorKey* ReadLinear(NiStream& kStream, uint32_t) {
    NiLinColorKey* pkKey = new NiLinColorKey;
    kStream.ReadFloat(pkKey->m_fTime);
    pkKey->m_kColor.ReadFromStream(kStream);
    return pkKey;
}
void WriteLinear(NiStream& kStream, const NiColorKey* pkKey) {
    kStream.WriteFloat(pkKey->m_fTime);
    pkKey->m_kColor.WriteToStream(kStream);
}
// u·c1 + (1 - u)·c0 per channel.
NiRgba InterpolateLinear(float fU, const NiColorKey* pkKey0, const NiColorKey* pkKey1) {
    const NiRgba& kC0 = pkKey0->m_kColor;
    const NiRgba& kC1 = pkKey1->m_kColor;
    const float fV = 1.0f - fU;
    return {fU * kC1.r + fV * kC0.r, fU * kC1.g + fV * kC0.g, fU * kC1.b + fV * kC0.b,
            fU * kC1.a + fV * kC0.a};
}

void InstallAllOnce() {
    static const bool s_bInstalled = [] {
        NiColorKeyTable::InstallType0();
        NiColorKeyTable::InstallType1();
        return true;
    }();
    (void)s_bInstalled;
}

}  // namespace

bool NiColorKeyTable::InstallType0() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_NONE];
    if (kOps.pfnInterpolate) return false;
    kOps = {nullptr, nullptr, &LinearEqual, nullptr, &Neutral, 0, 0};
    return true;
}

bool NiColorKeyTable::InstallType1() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_LINEAR];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadLinear, &WriteLinear, &LinearEqual, nullptr, &InterpolateLinear, 20, 0};
    return true;
}

void NiColorKeyTable::InstallAll() { InstallAllOnce(); }

const NiColorKeyTable::Operations* NiColorKeyTable::GetOperations(uint32_t eType) {
    InstallAllOnce();
    return eType <= NiAnimationKey::KEY_LINEAR ? &ms_akOperations[eType] : nullptr;
}

NiRgba NiColorKeyTable::Evaluate(float fTime, NiColorKey* const* ppkKeys, uint32_t eType,
                                 uint32_t uiNumKeys, uint32_t& ruiCursor) {
    const Operations* pkOps = GetOperations(eType);
    if (!pkOps || eType == NiAnimationKey::KEY_NONE || !ppkKeys || uiNumKeys == 0)
        return kNeutral;
    return NiEvaluateKeyRun(fTime, ppkKeys, uiNumKeys, ruiCursor, &NiColorKey::m_kColor,
                            pkOps->pfnInterpolate);
}
