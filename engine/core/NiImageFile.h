// Image file readers: NiLoadImageFile chooses a reader by the file name's extension
// (scene files holding one raw image, TGA, BMP and SGI files) and fills an NiRawImageData
// with rows from the top down.
#pragma once

#include <cstdint>

class NiBufferedFile;
class NiRawImageData;

// Reads the named file (an optional "file://" prefix in any case is dropped) into the
// target, replacing its buffers. Extensions, whole and in any case: ".nif", ".tga",
// ".bmp", ".rgb", ".rgba", ".int", ".inta". False for no name, a name of more than 255
// characters, no or an unknown extension, a file that cannot be opened and a file the
// reader refuses; the target may then have been reset.
bool NiLoadImageFile(const char* pcFileName, NiRawImageData* pkTarget);

// The readers, each from the start of an open file. Header values they refuse (and sizes
// beyond NiRawImageData::MAX_PIXEL_BYTES) give false; a file that ends early gives true
// with the missing bytes read as 0.
bool NiReadTgaImage(NiBufferedFile& kFile, NiRawImageData* pkTarget);
bool NiReadBmpImage(NiBufferedFile& kFile, NiRawImageData* pkTarget);
bool NiReadSgiImage(NiBufferedFile& kFile, NiRawImageData* pkTarget);
