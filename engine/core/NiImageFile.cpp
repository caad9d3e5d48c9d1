// NiLoadImageFile: name handling, extension dispatch and the scene-file image reader.
#include "engine/core/NiImageFile.h"

#include <cstring>

#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"

namespace {

constexpr const char* FILE_PREFIX = "file://";
constexpr std::size_t FILE_PREFIX_LENGTH = 7;
// The working name's buffer, terminating zero included.
constexpr std::size_t NAME_CAPACITY = 256;

bool IsExtension(const char* pcExtension, const char* pcWanted) {
    return NiCompareTextNoCase(pcExtension, pcWanted) == 0;
}

// A scene file whose only top-level object is a raw image.
bool ReadNifImage(const char* pcName, NiRawImageData* pkTarget) {
    NiStream kStream;
    if (!kStream.LoadFile(pcName) || kStream.GetTopLevelCount() != 1) return false;
    NiRawImageData* pkLoaded = NiCastTo<NiRawImageData>(kStream.TopLevelObject(0));
    if (!pkLoaded) return false;
    pkTarget->TakeOver(pkLoaded);
    return true;
}

}  // namespace

bool NiLoadImageFile(const char* pcFileName, NiRawImageData* pkTarget) {
    if (!pcFileName || !pkTarget) return false;
    const char* pcName = pcFileName;
    if (NiCompareTextNoCaseN(pcName, FILE_PREFIX, FILE_PREFIX_LENGTH) == 0)
        pcName += FILE_PREFIX_LENGTH;
    if (std::strlen(pcName) >= NAME_CAPACITY) return false;

    const char* pcExtension = std::strrchr(pcName, '.');
    if (!pcExtension) return false;

    if (IsExtension(pcExtension, ".nif")) return ReadNifImage(pcName, pkTarget);

    NiBufferedFile kFile(pcName, NiBufferedFile::READ);
    if (!kFile.IsGood()) return false;
    if (IsExtension(pcExtension, ".tga")) return NiReadTgaImage(kFile, pkTarget);
    if (IsExtension(pcExtension, ".bmp")) return NiReadBmpImage(kFile, pkTarget);
    if (IsExtension(pcExtension, ".rgb") || IsExtension(pcExtension, ".rgba") ||
        IsExtension(pcExtension, ".int") || IsExtension(pcExtension, ".inta"))
        return NiReadSgiImage(kFile, pkTarget);
    return false;
}
