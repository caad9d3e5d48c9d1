// NiProvider_Info: one usable 3D provider of the sound layer, by its enumerated name.
#pragma once

#include <string>

#include "engine/core/NiObject.h"
#include "platform/miles/mss.h"

class NiProvider_Info : public NiObject {
    NI_DECLARE_CLASS(NiProvider_Info)
public:
    NiProvider_Info(const char* pcName, HPROVIDER hProvider);
    // Closes the provider when this entry opened it.
    ~NiProvider_Info() override;
    // An entry is never copied: the copy is the entry itself.
    NiObject* CreateCopy() override { return this; }

    // Opens the provider (two-speaker output); false when the layer refuses.
    bool Open();
    bool IsOpened() const { return m_bOpened; }
    const char* GetName() const { return m_kName.c_str(); }
    HPROVIDER GetProvider() const { return m_hProvider; }

private:
    std::string m_kName;
    HPROVIDER m_hProvider = 0;
    bool m_bOpened = false;
};
