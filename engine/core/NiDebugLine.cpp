// Debug-line helpers: every buffer is sized by the text it holds.
#include "engine/core/NiDebugLine.h"

#include <cstdarg>
#include <cstdio>

namespace {

char* FormatV(const char* pcFormat, va_list kArgs) {
    va_list kCopy;
    va_copy(kCopy, kArgs);
    int iLength = std::vsnprintf(nullptr, 0, pcFormat, kCopy);
    va_end(kCopy);
    if (iLength < 0) iLength = 0;
    char* pcLine = new char[static_cast<std::size_t>(iLength) + 1];
    std::vsnprintf(pcLine, static_cast<std::size_t>(iLength) + 1, pcFormat, kArgs);
    return pcLine;
}

const char* NameOf(const char* pcName) { return pcName ? pcName : ""; }

}  // namespace

char* NiDebugLineFormat(const char* pcFormat, ...) {
    va_list kArgs;
    va_start(kArgs, pcFormat);
    char* pcLine = FormatV(pcFormat, kArgs);
    va_end(kArgs);
    return pcLine;
}

char* NiDebugLineHeader(const char* pcClassName) {
    return NiDebugLineFormat("--- %s ---", NameOf(pcClassName));
}

char* NiDebugLineBool(const char* pcName, bool bValue) {
    return NiDebugLineFormat("%s = %s", NameOf(pcName), bValue ? "true" : "false");
}

char* NiDebugLineUChar(const char* pcName, uint8_t ucValue) {
    return NiDebugLineFormat("%s = %u", NameOf(pcName), static_cast<unsigned>(ucValue));
}

char* NiDebugLineShort(const char* pcName, int16_t sValue) {
    return NiDebugLineFormat("%s = %hd", NameOf(pcName), sValue);
}

char* NiDebugLineUShort(const char* pcName, uint16_t usValue) {
    return NiDebugLineFormat("%s = %hu", NameOf(pcName), usValue);
}

char* NiDebugLineInt(const char* pcName, int32_t iValue) {
    return NiDebugLineFormat("%s = %d", NameOf(pcName), iValue);
}

char* NiDebugLineUInt(const char* pcName, uint32_t uiValue) {
    return NiDebugLineFormat("%s = %u", NameOf(pcName), uiValue);
}

char* NiDebugLineFloat(const char* pcName, float fValue) {
    return NiDebugLineFormat("%s = %.6e", NameOf(pcName), static_cast<double>(fValue));
}

char* NiDebugLineDouble(const char* pcName, double dValue) {
    return NiDebugLineFormat("%s = %.6e", NameOf(pcName), dValue);
}

char* NiDebugLinePointer(const char* pcName, const void* pvValue) {
    return NiDebugLineFormat("%s = %p", NameOf(pcName), pvValue);
}

char* NiDebugLineString(const char* pcName, const char* pcValue) {
    return NiDebugLineFormat("%s = %s", NameOf(pcName), pcValue ? pcValue : "NULL");
}

void NiAppendDebugLine(NiPtrArray<char>& kLines, char* pcLine) {
    uint32_t uiIndex = kLines.GetSize();
    if (uiIndex >= kLines.GetCapacity() && kLines.GetGrowBy() == 0) {
        // A list that cannot grow would drop the line; keep it instead.
        kLines.SetGrowBy(1);
    }
    kLines.PutAtGrowing(uiIndex, pcLine);
}

void NiFreeDebugLines(NiPtrArray<char>& kLines) {
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) delete[] kLines.GetAt(i);
    kLines.RemoveAll();
}
