// NiStripLookupCache: remembers where the last strip walk of NiTriStripsData ended, so that
// asking for triangles 0, 1, 2, … in turn costs constant time per triangle.
#pragma once

#include <cstdint>

class NiTriStripsData;

class NiStripLookupCache {
public:
    // Indices of triangle usTriangle of the data. Continues from the remembered place when
    // the same data object (same address and same identifier) asked for the triangle
    // before this one; otherwise walks from the first strip. False, writing nothing and
    // forgetting the place, when the strips do not hold the triangle.
    static bool Lookup(const NiTriStripsData* pkData, uint16_t usTriangle, uint16_t& rusI0,
                       uint16_t& rusI1, uint16_t& rusI2);
    // Forgets the remembered place when it belongs to this data (its destructor calls it),
    // so that a later object at the same address never continues a walk of a freed one.
    static void Forget(const NiTriStripsData* pkData);
    // Back to the state before the first query.
    static void Reset();

    // The remembered place, for tests.
    static uint16_t RememberedDataId() { return ms_usDataId; }
    static uint32_t RememberedTriangle() { return ms_uiLastTriangle; }
    static uint16_t RememberedStrip() { return ms_usStrip; }

    // Identifier and last triangle before the first query.
    static constexpr uint16_t NO_DATA_ID = 0xFFFF;
    static constexpr uint32_t NO_TRIANGLE = 0xFFFF;

private:
    static inline const NiTriStripsData* ms_pkData = nullptr;
    static inline uint16_t ms_usDataId = NO_DATA_ID;
    static inline uint32_t ms_uiLastTriangle = NO_TRIANGLE;
    static inline uint16_t ms_usStrip = 0;
    static inline uint32_t ms_uiPosition = 0;  // index of the strip's first entry
    static inline uint32_t ms_uiOffset = 0;    // triangle within the strip
};
