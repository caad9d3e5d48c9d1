// NiProvider_Info: open and close of one 3D provider.
#include "engine/sound/NiProvider_Info.h"

#include "engine/core/NiClassLoaderMap.h"

NI_IMPLEMENT_CLASS(NiProvider_Info, NiObject)

// Not a stream class: nothing is filed under its name.
bool NiProvider_Info::RegisterLoader() { return false; }

NiProvider_Info::NiProvider_Info(const char* pcName, HPROVIDER hProvider)
    : m_kName(pcName ? pcName : ""), m_hProvider(hProvider) {}

NiProvider_Info::~NiProvider_Info() {
    if (m_bOpened) AIL_close_3D_provider(m_hProvider);
}

bool NiProvider_Info::Open() {
    if (AIL_open_3D_provider(m_hProvider) != 0) return false;
    AIL_set_3D_speaker_type(m_hProvider, 0);
    m_bOpened = true;
    return true;
}
