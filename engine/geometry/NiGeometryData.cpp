// NiGeometryData: arrays taken over, identifier and change count, record, equality and
// debug lines.
#include "engine/geometry/NiGeometryData.h"

#include <type_traits>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiGeometryData, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiGeometryData)

uint16_t NiGeometryDataIdCounter = 1;

namespace {
// Bytes of one element in the record, for the count checks before allocation.
constexpr uint64_t VEC3_BYTES = 12;
constexpr uint64_t RGBA_BYTES = 16;
constexpr uint64_t VEC2_BYTES = 8;

// Vectors and colours are plain runs of floats in memory and in the record: each array is
// read and written in one piece.
template <class T, uint32_t FLOATS>
bool ReadFloatRun(NiStream& kStream, T* pkArray, uint32_t uiCount) {
    static_assert(sizeof(T) == FLOATS * sizeof(float) && std::is_standard_layout_v<T>);
    return kStream.ReadFloatArray(reinterpret_cast<float*>(pkArray), uiCount * FLOATS);
}

template <class T, uint32_t FLOATS>
void WriteFloatRun(NiStream& kStream, const T* pkArray, uint32_t uiCount) {
    static_assert(sizeof(T) == FLOATS * sizeof(float) && std::is_standard_layout_v<T>);
    kStream.WriteFloatArray(reinterpret_cast<const float*>(pkArray), uiCount * FLOATS);
}

template <class T>
bool ArraysEqual(const T* pA, const T* pB, uint32_t uiCount) {
    for (uint32_t i = 0; i < uiCount; ++i) {
        if (!(pA[i] == pB[i])) return false;
    }
    return true;
}
}  // namespace

NiGeometryData::NiGeometryData() : m_usDataId(NiGeometryDataIdCounter++) {}

NiGeometryData::NiGeometryData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                               NiRgba* pkColor, NiVec2* pkTexture)
    : m_usVertices(usVertices),
      m_usTextureSets(pkTexture ? 1 : 0),
      m_usDataId(NiGeometryDataIdCounter++),
      m_pVertex(pkVertex),
      m_pNormal(pkNormal),
      m_pColor(pkColor),
      m_pTexture(pkTexture) {
    if (usVertices && pkVertex) m_bound.ComputeFromPoints(usVertices, pkVertex);
}

NiGeometryData::~NiGeometryData() {
    NiRender::ForgetGeometryDataEverywhere(this);
    FreeArrays();
}

void NiGeometryData::FreeArrays() {
    NiFreeArray(m_pVertex);
    NiFreeArray(m_pNormal);
    NiFreeArray(m_pColor);
    NiFreeArray(m_pTexture);
}

void NiGeometryData::SetArrays(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                               NiRgba* pkColor, NiVec2* pkTexture) {
    m_usVertices = usVertices;
    m_usTextureSets = pkTexture ? 1 : 0;
    m_pVertex = pkVertex;
    m_pNormal = pkNormal;
    m_pColor = pkColor;
    m_pTexture = pkTexture;
    if (usVertices) m_bound.ComputeFromPoints(pkVertex ? usVertices : 0, pkVertex);
}

void NiGeometryData::ReplaceArrays(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                                   NiRgba* pkColor, NiVec2* pkTexture) {
    // An array passed in again is kept, not freed under the caller.
    if (m_pVertex != pkVertex) NiFreeArray(m_pVertex);
    if (m_pNormal != pkNormal) NiFreeArray(m_pNormal);
    if (m_pColor != pkColor) NiFreeArray(m_pColor);
    if (m_pTexture != pkTexture) NiFreeArray(m_pTexture);
    SetArrays(usVertices, pkVertex, pkNormal, pkColor, pkTexture);
}

void NiGeometryData::CreateNormals(bool bZero) {
    if (!m_pNormal) {
        m_pNormal = NiAllocArray<NiVec3>(m_usVertices);  // zero-filled
        return;
    }
    if (bZero) {
        for (uint32_t i = 0; i < m_usVertices; ++i) m_pNormal[i] = NiVec3::Zero;
    }
}

NiVec2* NiGeometryData::TexCoordSet(uint16_t usSet) const {
    if (!m_pTexture || usSet >= m_usTextureSets) return nullptr;
    return m_pTexture + static_cast<uint32_t>(usSet) * m_usVertices;
}

void NiGeometryData::ChangeActiveVertexCount(uint16_t) {}
void NiGeometryData::SpareHook() {}

NiObject* NiGeometryData::CreateCopy() { return nullptr; }

// ------------------------------------------------------------------------------ stream

void NiGeometryData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usVertices);

    uint32_t uiPresent = 0;
    kStream.ReadUInt32(uiPresent);
    if (uiPresent) {
        if (!kStream.CheckCount(m_usVertices, VEC3_BYTES, "NiGeometryData vertices")) return;
        m_pVertex = kStream.AllocArray<NiVec3>(m_usVertices);
        ReadFloatRun<NiVec3, 3>(kStream, m_pVertex, m_usVertices);
    }
    kStream.ReadUInt32(uiPresent);
    if (uiPresent) {
        if (!kStream.CheckCount(m_usVertices, VEC3_BYTES, "NiGeometryData normals")) return;
        m_pNormal = kStream.AllocArray<NiVec3>(m_usVertices);
        ReadFloatRun<NiVec3, 3>(kStream, m_pNormal, m_usVertices);
    }
    // The stored bound keeps its unset flag: the first world-bound update recomputes it.
    m_bound.ReadFromStream(kStream);
    kStream.ReadUInt32(uiPresent);
    if (uiPresent) {
        if (!kStream.CheckCount(m_usVertices, RGBA_BYTES, "NiGeometryData colours")) return;
        m_pColor = kStream.AllocArray<NiRgba>(m_usVertices);  // zero-filled before the read
        if (!ReadFloatRun<NiRgba, 4>(kStream, m_pColor, m_usVertices)) return;
    }
    kStream.ReadUInt16(m_usTextureSets);
    kStream.ReadUInt32(uiPresent);
    if (uiPresent) {
        // The full product: a set count that makes more than 65535 coordinates is read
        // whole rather than cut short.
        uint32_t uiCount = TexCoordCount();
        if (!kStream.CheckCount(uiCount, VEC2_BYTES, "NiGeometryData texture coordinates")) {
            return;
        }
        m_pTexture = kStream.AllocArray<NiVec2>(uiCount);
        if (!ReadFloatRun<NiVec2, 2>(kStream, m_pTexture, uiCount)) return;
    }
}

void NiGeometryData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt16(m_usVertices);
    kStream.WritePresence(m_pVertex != nullptr);
    if (m_pVertex) {
        WriteFloatRun<NiVec3, 3>(kStream, m_pVertex, m_usVertices);
    }
    kStream.WritePresence(m_pNormal != nullptr);
    if (m_pNormal) {
        WriteFloatRun<NiVec3, 3>(kStream, m_pNormal, m_usVertices);
    }
    m_bound.WriteToStream(kStream);
    kStream.WritePresence(m_pColor != nullptr);
    if (m_pColor) {
        WriteFloatRun<NiRgba, 4>(kStream, m_pColor, m_usVertices);
    }
    kStream.WriteUInt16(m_usTextureSets);
    kStream.WritePresence(m_pTexture != nullptr);
    if (m_pTexture) {
        uint32_t uiCount = TexCoordCount();
        WriteFloatRun<NiVec2, 2>(kStream, m_pTexture, uiCount);
    }
}

// ------------------------------------------------------------------------------ equality, debug

bool NiGeometryData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiGeometryData* pkData = NiCastTo<NiGeometryData>(pkOther);
    if (!pkData || m_usVertices != pkData->m_usVertices) return false;
    if ((m_pVertex != nullptr) != (pkData->m_pVertex != nullptr)) return false;
    if (m_pVertex && !ArraysEqual(m_pVertex, pkData->m_pVertex, m_usVertices)) return false;
    if ((m_pNormal != nullptr) != (pkData->m_pNormal != nullptr)) return false;
    if (m_pNormal && !ArraysEqual(m_pNormal, pkData->m_pNormal, m_usVertices)) return false;
    if (!m_bound.Equals(pkData->m_bound)) return false;
    if ((m_pColor != nullptr) != (pkData->m_pColor != nullptr)) return false;
    if (m_pColor && !ArraysEqual(m_pColor, pkData->m_pColor, m_usVertices)) return false;
    if (!m_pTexture && !pkData->m_pTexture) return true;
    if (!m_pTexture || !pkData->m_pTexture) return false;
    if (m_usTextureSets != pkData->m_usTextureSets) return false;
    return ArraysEqual(m_pTexture, pkData->m_pTexture, TexCoordCount());
}

void NiGeometryData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiGeometryData"));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usVertices", m_usVertices));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pVertex", m_pVertex));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pNormal", m_pNormal));
    NiAppendDebugLine(kLines, m_bound.FormatDebugLine("m_bound"));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pColor", m_pColor));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usTextureSets", m_usTextureSets));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pTexture", m_pTexture));
}
