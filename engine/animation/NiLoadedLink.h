// Plain links read from a file: a load holds one reference to every object it read and
// releases it when the load ends, so an object nothing else holds goes then. AfterLinks
// steps drop plain links to such objects while they can still tell.
#pragma once

template <class T>
T* NiKeepIfHeld(T* pkObject) {
    return pkObject && pkObject->GetRefCount() > 1 ? pkObject : nullptr;
}
