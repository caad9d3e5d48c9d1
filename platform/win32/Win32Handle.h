// Kernel-object handles shared by the file and synchronisation calls of this layer.
// A handle is a number registered in one process-wide table (never an object address),
// so a closed or made-up handle is refused with ERROR_INVALID_HANDLE instead of being
// followed. Objects are shared: a thread keeps its own object alive after its handle
// is closed.
#pragma once

#include "platform/win32/Win32Types.h"

#include <memory>

#define INFINITE 0xFFFFFFFFu

// Closes any handle of this layer. FALSE and ERROR_INVALID_HANDLE for an unknown handle.
BOOL CloseHandle(HANDLE hObject);

// What lies behind a handle. Only this layer derives from it.
class KartKernelObject {
public:
    virtual ~KartKernelObject() = default;
    // Called when a handle to the object is closed (before the object may be freed).
    virtual void OnHandleClosed() {}
};

// Registers an object and returns a new handle for it.
HANDLE KartRegisterHandle(std::shared_ptr<KartKernelObject> pkObject);

// The object of a handle, or null (with ERROR_INVALID_HANDLE) when it is not open.
std::shared_ptr<KartKernelObject> KartLookupHandle(HANDLE hObject);

// The object of a handle when it is of the kind T, else null with ERROR_INVALID_HANDLE.
template <typename T>
std::shared_ptr<T> KartLookupHandleAs(HANDLE hObject);

DWORD KartInvalidHandleError();

template <typename T>
std::shared_ptr<T> KartLookupHandleAs(HANDLE hObject)
{
    std::shared_ptr<T> pkTyped = std::dynamic_pointer_cast<T>(KartLookupHandle(hObject));
    if (!pkTyped && hObject)
        KartInvalidHandleError();
    return pkTyped;
}
