// Writes a fuzz input to a file of this process, for readers that take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string WriteFuzzInput(const std::uint8_t* pData, std::size_t uiSize,
                                  const char* pcSuffix)
{
    const std::string kPath = "/tmp/kart_fuzz_" + std::to_string(getpid()) + pcSuffix;
    if (std::FILE* pkFile = std::fopen(kPath.c_str(), "wb")) {
        std::fwrite(pData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
    return kPath;
}
