// Debug-line helpers: each makes one "name = value" line as a new[] heap string that the
// caller frees with delete[] (NiFreeDebugLines frees a whole list).
#pragma once

#include <cstdint>

#include "engine/core/NiPtrArray.h"

// "--- <class name> ---"
char* NiDebugLineHeader(const char* pcClassName);
char* NiDebugLineBool(const char* pcName, bool bValue);           // "<name> = true/false"
char* NiDebugLineUChar(const char* pcName, uint8_t ucValue);      // "%u"
char* NiDebugLineShort(const char* pcName, int16_t sValue);       // "%hd"
char* NiDebugLineUShort(const char* pcName, uint16_t usValue);    // "%hu"
char* NiDebugLineInt(const char* pcName, int32_t iValue);         // "%d"
char* NiDebugLineUInt(const char* pcName, uint32_t uiValue);      // "%u"
char* NiDebugLineFloat(const char* pcName, float fValue);         // "%.6e"
char* NiDebugLineDouble(const char* pcName, double dValue);       // "%.6e"
char* NiDebugLinePointer(const char* pcName, const void* pvValue);  // "%p"
char* NiDebugLineString(const char* pcName, const char* pcValue);   // "%s", or "NULL"

// printf-style line of any length (the buffer is sized by the text), for the value
// formatters of other classes (matrices, colours, bounds...).
char* NiDebugLineFormat(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));

// Appends a line at the list's size (growing by its grow-by step).
void NiAppendDebugLine(NiPtrArray<char>& kLines, char* pcLine);
// Frees every line and empties the list.
void NiFreeDebugLines(NiPtrArray<char>& kLines);
