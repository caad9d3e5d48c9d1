// NiStringMap: the engine's text-keyed hash map (a heap copy of each key per entry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/NiHashMap.h"

// Text keys: h = h * 33 + c over the bytes, each taken as a signed byte (explicitly, so the
// result does not depend on the machine's char), wrapping at 32 bits. Equality is byte for
// byte (case matters). Entries keep a heap copy of the key.
struct NiStringKeyRules {
    using Stored = char*;
    static uint32_t Hash(const char* pcKey) {
        if (!pcKey) pcKey = "";
        uint32_t h = 0;
        for (const char* p = pcKey; *p; ++p) {
            h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        }
        return h;
    }
    static bool Equal(const Stored& pcStored, const char* pcKey) {
        return std::strcmp(pcStored, pcKey ? pcKey : "") == 0;
    }
    static Stored Store(const char* pcKey) {
        if (!pcKey) pcKey = "";
        std::size_t uiLen = std::strlen(pcKey);
        char* pcCopy = new char[uiLen + 1];
        std::memcpy(pcCopy, pcKey, uiLen + 1);
        return pcCopy;
    }
    static const char* View(const Stored& pcStored) { return pcStored; }
    static void Free(Stored& pcStored) {
        delete[] pcStored;
        pcStored = nullptr;
    }
};

// Text-keyed map (37 buckets unless given). A null key is taken as the empty text.
template <class TValue>
class NiStringMap : public NiHashMap<const char*, TValue, NiStringKeyRules> {
public:
    explicit NiStringMap(uint32_t uiBuckets = 37)
        : NiHashMap<const char*, TValue, NiStringKeyRules>(uiBuckets) {}
    static uint32_t HashText(const char* pcKey) { return NiStringKeyRules::Hash(pcKey); }
};
