// NiStringExtraData: text record, its stream part, copy and equality.
#include "engine/core/NiStringExtraData.h"

#include <cstring>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiStringExtraData, NiExtraData)
NI_IMPLEMENT_CONCRETE_LOADER(NiStringExtraData)

NiStringExtraData::~NiStringExtraData() { delete[] m_pString; }

void NiStringExtraData::SetString(const char* pcString) {
    char* pcCopy = nullptr;
    if (pcString) {
        std::size_t uiLength = std::strlen(pcString);
        pcCopy = new char[uiLength + 1];
        std::memcpy(pcCopy, pcString, uiLength + 1);
    }
    delete[] m_pString;
    m_pString = pcCopy;
}

NiObject* NiStringExtraData::CreateCopy() {
    NiStringExtraData* pkCopy = new NiStringExtraData;
    CopyMembers(pkCopy);
    pkCopy->SetString(m_pString);
    return pkCopy;
}

void NiStringExtraData::ReadFromStream(NiStream& kStream) {
    NiExtraData::ReadFromStream(kStream);
    char* pcString = nullptr;
    kStream.ReadString(pcString);
    delete[] m_pString;
    m_pString = pcString;
}

void NiStringExtraData::WriteToStream(NiStream& kStream) const {
    NiExtraData::WriteToStream(kStream);
    kStream.WriteString(m_pString);
}

bool NiStringExtraData::IsEqualTo(const NiObject* pkOther) const {
    // The class comes first: the text of a record of another class is not a text.
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiStringExtraData* pkString = NiCastTo<NiStringExtraData>(pkOther);
    if (!pkString || GetSize() != pkString->GetSize()) return false;
    if (!m_pString || !pkString->m_pString) return !m_pString && !pkString->m_pString;
    return std::strcmp(m_pString, pkString->m_pString) == 0;
}

void NiStringExtraData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiExtraData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiStringExtraData"));
    NiAppendDebugLine(kLines, NiDebugLineString("m_pString", m_pString));
}
