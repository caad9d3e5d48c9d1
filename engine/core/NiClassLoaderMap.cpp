// NiClassLoaderMap: the class-name registry, made on first use and freed at exit.
#include "engine/core/NiClassLoaderMap.h"

#include <memory>

#include "engine/core/NiStringMap.h"

namespace {

using LoaderMap = NiStringMap<NiCreateFunction>;

std::unique_ptr<LoaderMap>& TheMap() {
    static std::unique_ptr<LoaderMap> s_spMap;
    return s_spMap;
}

}  // namespace

void NiCreateNothing(NiStream&, NiObject*&) {}

void NiClassLoaderMap::Insert(const char* pcClassName, NiCreateFunction pfnCreate) {
    if (!pcClassName) return;
    std::unique_ptr<LoaderMap>& rspMap = TheMap();
    if (!rspMap) rspMap = std::make_unique<LoaderMap>(BUCKET_COUNT);
    rspMap->SetAt(pcClassName, pfnCreate);
}

NiCreateFunction NiClassLoaderMap::Find(const char* pcClassName) {
    const std::unique_ptr<LoaderMap>& rspMap = TheMap();
    NiCreateFunction pfnCreate = nullptr;
    if (!rspMap || !pcClassName || !rspMap->GetAt(pcClassName, pfnCreate)) return nullptr;
    return pfnCreate;
}

uint32_t NiClassLoaderMap::GetCount() {
    const std::unique_ptr<LoaderMap>& rspMap = TheMap();
    return rspMap ? rspMap->GetCount() : 0;
}

void NiClassLoaderMap::ForEach(const std::function<void(const char*, NiCreateFunction)>& kVisit) {
    const std::unique_ptr<LoaderMap>& rspMap = TheMap();
    if (!rspMap) return;
    rspMap->ForEach([&kVisit](const char* pcName, NiCreateFunction pfnCreate) {
        kVisit(pcName, pfnCreate);
    });
}
