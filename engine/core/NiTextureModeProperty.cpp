// NiTextureModeProperty: defaults, the older files' apply numbering, record, copy,
// equality, debug lines.
#include "engine/core/NiTextureModeProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTextureModeProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiTextureModeProperty)

namespace {
const char* const s_apcApplyNames[] = {"APPLY_REPLACE", "APPLY_DECAL", "APPLY_MODULATE",
                                       "APPLY_HILIGHT", "APPLY_HILIGHT2"};
const char* const s_apcFilterNames[] = {"FILTER_NEAREST",           "FILTER_BILERP",
                                        "FILTER_TRILERP",           "FILTER_NEAREST_MIPNEAREST",
                                        "FILTER_NEAREST_MIPLERP",   "FILTER_BILERP_MIPNEAREST"};
const char* const s_apcClampNames[] = {"CLAMP_S_CLAMP_T", "CLAMP_S_WRAP_T", "WRAP_S_CLAMP_T",
                                       "WRAP_S_WRAP_T"};
// Files older than this number the apply modes differently.
constexpr const char* NEW_APPLY_VERSION = "3.02";
// Files from this version on carry m_sL and m_sK.
constexpr const char* LK_VERSION = "3.04";
}  // namespace

NiTextureModeProperty::NiTextureModeProperty() { SetFlags(DEFAULT_FLAGS); }

uint32_t NiTextureModeProperty::TranslateOldApplyMode(uint32_t uiStored) {
    static const uint32_t s_auiNew[8] = {APPLY_REPLACE,  APPLY_DECAL,   APPLY_MODULATE,
                                         APPLY_MODULATE, APPLY_MODULATE, APPLY_HILIGHT,
                                         APPLY_HILIGHT2, 7};
    return s_auiNew[uiStored & APPLY_MASK];
}

char* NiTextureModeProperty::FilterDebugLine(const char* pcName, uint32_t uiFilter) {
    return NiDebugLineEnum(pcName, uiFilter, s_apcFilterNames);
}

char* NiTextureModeProperty::ClampDebugLine(const char* pcName, uint32_t uiClamp) {
    return NiDebugLineEnum(pcName, uiClamp, s_apcClampNames);
}

NiRef<NiTextureModeProperty> NiTextureModeProperty::GetDefault() {
    static NiRef<NiTextureModeProperty> s_spDefault(new NiTextureModeProperty);
    return s_spDefault;
}

NiProperty* NiTextureModeProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiTextureModeProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiTextureModeProperty* pkCopy = new NiTextureModeProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTextureModeProperty::CopyMembers(NiTextureModeProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_sL = m_sL;
    pkCopy->m_sK = m_sK;
}

void NiTextureModeProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    if (kStream.IsVersionBelow(NEW_APPLY_VERSION)) {
        SetFlagField(TranslateOldApplyMode(GetFlagField(APPLY_MASK, APPLY_POS)), APPLY_MASK, APPLY_POS);
    }
    if (!kStream.IsVersionBelow(LK_VERSION)) {
        kStream.ReadInt16(m_sL);
        kStream.ReadInt16(m_sK);
    }
}

void NiTextureModeProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteInt16(m_sL);
    kStream.WriteInt16(m_sK);
}

bool NiTextureModeProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiTextureModeProperty* pkMode = NiCastTo<NiTextureModeProperty>(pkOther);
    return pkMode && ((GetFlags() ^ pkMode->GetFlags()) & COMPARED_BITS) == 0 &&
           m_sL == pkMode->m_sL && m_sK == pkMode->m_sK;
}

void NiTextureModeProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTextureModeProperty"));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_apply", GetApplyMode(), s_apcApplyNames));
    NiAppendDebugLine(kLines, FilterDebugLine("m_filter", GetFilterMode()));
    NiAppendDebugLine(kLines, ClampDebugLine("m_clamp", GetClampMode()));
    NiAppendDebugLine(kLines, NiDebugLineShort("m_sL", m_sL));
    NiAppendDebugLine(kLines, NiDebugLineShort("m_sK", m_sK));
}
