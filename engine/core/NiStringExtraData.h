// NiStringExtraData: an extra-data record that carries a text.
#pragma once

#include "engine/core/NiExtraData.h"

class NiStringExtraData : public NiExtraData {
    NI_DECLARE_CLASS(NiStringExtraData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiStringExtraData() = default;
    explicit NiStringExtraData(const char* pcString) { SetString(pcString); }
    ~NiStringExtraData() override;

    const char* GetString() const { return m_pString; }
    // Stores a copy of the text (none for null).
    void SetString(const char* pcString);

    NiObject* CreateCopy() override;

    // Record: the NiExtraData part (no bytes), then m_pString as a string.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class and size, and both texts none or equal. The next records are not
    // compared: the owner compares its list record by record.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiExtraData's lines, "--- NiStringExtraData ---" and m_pString.
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    char* m_pString = nullptr;
};
