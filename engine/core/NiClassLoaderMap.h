// NiClassLoaderMap: the process-wide registry from class name to create function.
#pragma once

#include <cstdint>
#include <functional>

class NiObject;
class NiStream;

// Makes an object of the class, makes its link record current and reads its body
// (NiCreateFromStream in engine/core/NiStream.h). Abstract classes file NiCreateNothing,
// which leaves the out-parameter null.
using NiCreateFunction = void (*)(NiStream& kStream, NiObject*& rpkObject);
void NiCreateNothing(NiStream& kStream, NiObject*& rpkObject);

// A 37-bucket string map, made by the first Insert and freed at process exit. Filled by
// the registration functions before the first scene file is read; read-only afterwards.
class NiClassLoaderMap {
public:
    static constexpr uint32_t BUCKET_COUNT = 37;

    // Files the create function under the name; a name already present gets the new
    // function (one entry per name).
    static void Insert(const char* pcClassName, NiCreateFunction pfnCreate);
    // The create function, or null when the name is not registered (case matters).
    static NiCreateFunction Find(const char* pcClassName);
    // Number of registered names (0 before the first Insert).
    static uint32_t GetCount();
    // Every name with its create function, in the map's order (tools list them).
    static void ForEach(const std::function<void(const char*, NiCreateFunction)>& kVisit);
};
