// NiPickQuery and NiPickRecord: a ray-pick request, in which the hits accumulate, and one
// hit. Header only, so that scene-graph nodes can pick without the geometry library.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"

// One hit. A record for a bound hit holds only the object; its colour is (0,0,0,0).
struct NiPickRecord {
    NiRef<NiAVObject> object;  // the shape hit, or a node in bound mode
    NiRef<NiAVObject> other;   // no picker fills it
    NiVec3 point;
    float distance = 0.0f;  // ray parameter: point = origin + distance · direction
    uint16_t triangle = 0;
    uint16_t vertex0 = 0;
    uint16_t vertex1 = 0;
    uint16_t vertex2 = 0;
    NiVec2 texCoord;
    NiVec3 normal;
    NiRgba color{0.0f, 0.0f, 0.0f, 0.0f};
};

struct NiPickQuery {
    NiPickQuery() = default;
    // The query owns its records.
    ~NiPickQuery() { ClearResults(); }
    NiPickQuery(const NiPickQuery&) = delete;
    NiPickQuery& operator=(const NiPickQuery&) = delete;

    int32_t firstHitMode = 0;  // 1: one hit is enough
    int32_t orderMode = 0;     // 1: no ordering wanted (with firstHitMode 1: stop at once)
    int32_t triangleMode = 1;  // 0: the world bound decides; otherwise triangles
    int32_t worldResults = 1;  // 1: points and normals in world space, else model space
    uint8_t cullBackFaces = 0;
    uint8_t skipAppCulled = 0;
    uint8_t useCollisionTrees = 0;
    NiPtrArray<NiPickRecord> results{0, 8};
    NiPickRecord* lastRecord = nullptr;
    uint8_t wantTexCoord = 0;
    uint8_t wantNormal = 0;
    uint8_t interpolateNormal = 0;
    uint8_t wantColor = 0;

    // Appends a record (taken over) at the first empty slot and makes it the last one.
    void AddRecord(NiPickRecord* pkRecord) {
        if (!pkRecord) return;
        if (results.AddFirstEmpty(pkRecord) == 0) {
            delete pkRecord;  // the array cannot grow: the record is dropped
            return;
        }
        lastRecord = pkRecord;
    }
    // True when one record is enough and one is there (nodes stop descending then).
    bool IsSatisfied() const {
        return firstHitMode == 1 && orderMode == 1 && results.GetUsed() > 0;
    }
    // Frees every record.
    void ClearResults() {
        for (uint32_t i = 0; i < results.GetSize(); ++i) delete results.GetAt(i);
        results.RemoveAll();
        lastRecord = nullptr;
    }
    // Packs the records to the front, nearest first (stable for equal distances).
    void SortByDistance() {
        uint32_t uiUsed = 0;
        NiPickRecord** ppRecords = new NiPickRecord*[results.GetSize() + 1];
        for (uint32_t i = 0; i < results.GetSize(); ++i) {
            if (results.GetAt(i)) ppRecords[uiUsed++] = results.GetAt(i);
        }
        std::stable_sort(ppRecords, ppRecords + uiUsed,
                         [](const NiPickRecord* a, const NiPickRecord* b) {
                             return a->distance < b->distance;
                         });
        results.RemoveAll();
        for (uint32_t i = 0; i < uiUsed; ++i) results.PutAt(i, ppRecords[i]);
        delete[] ppRecords;
    }
};
