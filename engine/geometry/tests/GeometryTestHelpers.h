// Helpers of the geometry tests: arrays in the engine's allocation, a small mesh, the
// record parts of shapes and their data written byte by byte, and a registered fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMemory.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/render/NiRenderRegistration.h"

template <class T>
T* MakeArray(std::initializer_list<T> kValues) {
    T* pArray = NiAllocArray<T>(kValues.size());
    std::size_t i = 0;
    for (const T& v : kValues) pArray[i++] = v;
    return pArray;
}

inline void ExpectVec3Near(const NiVec3& kActual, const NiVec3& kExpected, float fTol = 1e-5f) {
    EXPECT_NEAR(kActual.x, kExpected.x, fTol);
    EXPECT_NEAR(kActual.y, kExpected.y, fTol);
    EXPECT_NEAR(kActual.z, kExpected.z, fTol);
}

// A unit square in the XY plane at z = 0 made of two triangles (0,1,2) and (0,2,3), both
// facing +Z, with normals, colours and texture coordinates.
inline NiTriShape* MakeSquareShape() {
    return new NiTriShape(
        4, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
        MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}),
        MakeArray<NiRgba>({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}),
        MakeArray<NiVec2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 2,
        MakeArray<uint16_t>({0, 1, 2, 0, 2, 3}));
}

// The NiObjectNET and NiAVObject parts of a record: no name, extra data or controllers;
// the given flags and translation; identity rotation; the given scale; no velocity,
// properties or collision data.
inline RecordBuilder& AVPart(RecordBuilder& b, const NiVec3& kTranslate = {}, uint16_t usFlags = 4,
                             float fScale = 1.0f) {
    b.Str(nullptr).Link(0).Link(0);
    b.U16(usFlags).F32(kTranslate.x).F32(kTranslate.y).F32(kTranslate.z);
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    b.F32(fScale).F32(0).F32(0).F32(0);
    return b.U32(0).U32(0);
}

// The geometry-data part of a record, with every array given (empty vectors for absent
// arrays); texture coordinates are written set after set as given.
struct DataPart {
    uint16_t usVertices = 0;
    std::vector<NiVec3> kVertices;
    std::vector<NiVec3> kNormals;
    NiVec3 kCentre;
    float fRadius = 0.0f;
    std::vector<NiRgba> kColors;
    uint16_t usTextureSets = 0;
    std::vector<NiVec2> kTexture;
    uint16_t usTriangles = 0;

    RecordBuilder& Write(RecordBuilder& b) const {
        b.U16(usVertices);
        b.U32(kVertices.empty() ? 0 : 1);
        for (const NiVec3& v : kVertices) b.F32(v.x).F32(v.y).F32(v.z);
        b.U32(kNormals.empty() ? 0 : 1);
        for (const NiVec3& v : kNormals) b.F32(v.x).F32(v.y).F32(v.z);
        b.F32(kCentre.x).F32(kCentre.y).F32(kCentre.z).F32(fRadius);
        b.U32(kColors.empty() ? 0 : 1);
        for (const NiRgba& c : kColors) b.F32(c.r).F32(c.g).F32(c.b).F32(c.a);
        b.U16(usTextureSets);
        b.U32(kTexture.empty() ? 0 : 1);
        for (const NiVec2& t : kTexture) b.F32(t.x).F32(t.y);
        return b.U16(usTriangles);
    }
};

// The triangle-list part: length, entries, then the groups (each a count and indices).
inline RecordBuilder& ListPart(RecordBuilder& b, const std::vector<uint16_t>& kList,
                               const std::vector<std::vector<uint16_t>>& kGroups = {},
                               bool bWithGroups = true, int64_t iLengthOverride = -1) {
    b.U32(iLengthOverride >= 0 ? static_cast<uint32_t>(iLengthOverride)
                               : static_cast<uint32_t>(kList.size()));
    for (uint16_t e : kList) b.U16(e);
    if (!bWithGroups) return b;
    b.U16(static_cast<uint16_t>(kGroups.size()));
    for (const auto& kGroup : kGroups) {
        b.U16(static_cast<uint16_t>(kGroup.size()));
        for (uint16_t e : kGroup) b.U16(e);
    }
    return b;
}

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiRegisterGeometryClasses();
        NiRegisterRenderClasses();
    }
};
