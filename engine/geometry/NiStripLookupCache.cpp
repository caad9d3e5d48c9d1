// NiStripLookupCache: the strip walk with its remembered place.
#include "engine/geometry/NiStripLookupCache.h"

#include "engine/geometry/NiTriStripsData.h"

bool NiStripLookupCache::Lookup(const NiTriStripsData* pkData, uint16_t usTriangle,
                                uint16_t& rusI0, uint16_t& rusI1, uint16_t& rusI2) {
    if (!pkData || !pkData->m_pStripLengths || !pkData->m_pStripLists) return false;
    const uint16_t usDataId = pkData->GetDataId();

    // Without 16-bit wrap: after triangle 0xFFFF nothing continues at 0.
    if (ms_pkData == pkData && ms_usDataId == usDataId && usTriangle == ms_uiLastTriangle + 1) {
        ++ms_uiOffset;
    } else {
        ms_pkData = pkData;
        ms_usDataId = usDataId;
        ms_usStrip = 0;
        ms_uiPosition = 0;
        ms_uiOffset = usTriangle;
    }

    const uint32_t uiIndexCount = pkData->IndexCount();
    for (;;) {
        if (ms_usStrip >= pkData->m_usStrips) {
            Forget(pkData);
            return false;
        }
        uint32_t uiLength = pkData->m_pStripLengths[ms_usStrip];
        uint32_t uiTriangles = uiLength >= 2 ? uiLength - 2 : 0;
        if (ms_uiOffset < uiTriangles) break;
        ms_uiOffset -= uiTriangles;
        ms_uiPosition += uiLength;
        ++ms_usStrip;
    }
    if (ms_uiPosition + ms_uiOffset + 2 >= uiIndexCount) {
        Forget(pkData);
        return false;
    }

    const uint16_t* p = pkData->m_pStripLists + ms_uiPosition;
    const uint32_t o = ms_uiOffset;
    if (o % 2) {
        rusI0 = p[o + 1];
        rusI1 = p[o];
    } else {
        rusI0 = p[o];
        rusI1 = p[o + 1];
    }
    rusI2 = p[o + 2];
    ms_uiLastTriangle = usTriangle;
    return true;
}

void NiStripLookupCache::Forget(const NiTriStripsData* pkData) {
    if (ms_pkData == pkData) Reset();
}

void NiStripLookupCache::Reset() {
    ms_pkData = nullptr;
    ms_usDataId = NO_DATA_ID;
    ms_uiLastTriangle = NO_TRIANGLE;
    ms_usStrip = 0;
    ms_uiPosition = 0;
    ms_uiOffset = 0;
}
