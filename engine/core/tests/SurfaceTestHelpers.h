// Helpers of the surface-property, texture-effect and special-node tests: record parts
// built independently of the engine's writer, loading, the body of a written file and
// debug lines as strings.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"

namespace surface_test {

inline RecordBuilder& I16(RecordBuilder& b, int16_t sValue) {
    return b.U16(static_cast<uint16_t>(sValue));
}

inline RecordBuilder& F64(RecordBuilder& b, double dValue) {
    uint8_t aucBytes[8];
    std::memcpy(aucBytes, &dValue, 8);
    return b.Raw(aucBytes, 8);
}

// The named-object part: class name, own id, name, no extra data, no controller.
inline RecordBuilder& NamedPart(RecordBuilder& b, const char* pcClass, uint32_t uiId,
                                const char* pcName = nullptr) {
    return b.Record(pcClass, uiId).Str(pcName).Link(0).Link(0);
}

// The property part: the named part and the flags word.
inline RecordBuilder& PropertyPart(RecordBuilder& b, const char* pcClass, uint32_t uiId,
                                   uint16_t usFlags) {
    return NamedPart(b, pcClass, uiId).U16(usFlags);
}

// The AV-object part: flags, identity transform (unless a translation is given), no
// velocity, no properties, no collision data.
inline RecordBuilder& AVPart(RecordBuilder& b, const char* pcClass, uint32_t uiId,
                             uint16_t usFlags, float fX = 0.0f, float fScale = 1.0f) {
    NamedPart(b, pcClass, uiId).U16(usFlags);
    b.F32(fX).F32(0.0f).F32(0.0f);
    const float afIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float f : afIdentity) b.F32(f);
    b.F32(fScale);
    b.F32(0.0f).F32(0.0f).F32(0.0f);
    return b.U32(0).U32(0);
}

// The node part: the AV part, the child ids and no effects.
inline RecordBuilder& NodePart(RecordBuilder& b, const char* pcClass, uint32_t uiId,
                               uint16_t usFlags, const std::vector<uint32_t>& kChildren) {
    AVPart(b, pcClass, uiId, usFlags);
    b.U32(static_cast<uint32_t>(kChildren.size()));
    for (uint32_t uiChild : kChildren) b.Link(uiChild);
    return b.U32(0);
}

// An image record with no file name and no pixels (readable without an image factory);
// files older than 3.04 hold no image scale.
inline RecordBuilder& EmptyImage(RecordBuilder& b, uint32_t uiId, bool bWithScale = true) {
    b.Record("NiImage", uiId).U8(0).Link(0).U32(7);
    return bWithScale ? b.F32(1.0f) : b;
}

inline std::string VersionHeader(const char* pcVersion) {
    return std::string("Nimbusware File Format, Version ") + pcVersion;
}

// Bytes after the four header lines.
inline std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

// The lines of an object, freed on return.
inline std::vector<std::string> DebugLines(const NiObject& kObject) {
    NiDebugLines kLines;
    kObject.AppendDebugStrings(kLines);
    std::vector<std::string> kTexts;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) kTexts.emplace_back(kLines.GetAt(i));
    NiFreeDebugLines(kLines);
    return kTexts;
}

// The lines after the given header line.
inline std::vector<std::string> LinesAfter(const NiObject& kObject, const char* pcHeader) {
    std::vector<std::string> kAll = DebugLines(kObject);
    for (std::size_t i = 0; i < kAll.size(); ++i)
        if (kAll[i] == pcHeader)
            return std::vector<std::string>(kAll.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            kAll.end());
    return {};
}

template <class T>
T* TopAs(const NiStream& kStream, uint32_t uiIndex) {
    return NiCastTo<T>(kStream.TopLevelObject(uiIndex));
}

// Saves the stream's top-level objects again through a fresh stream and answers the bytes.
inline std::vector<uint8_t> Resave(const NiStream& kLoaded) {
    NiStream kOut;
    for (uint32_t i = 0; i < kLoaded.GetTopLevelCount(); ++i) kOut.AddTopLevelObject(kLoaded.TopLevelObject(i));
    std::vector<uint8_t> kBytes;
    kOut.SaveToMemory(kBytes);
    return kBytes;
}

}  // namespace surface_test
