// Plain links read from a file: a load holds one reference to every object it read and
// releases it when the load ends, so an object that nothing else holds goes then, and with
// it whatever it alone held. A plain link is kept only to an object that the file's
// top-level objects hold through their links, judged once every link step of the load has
// run (NiStream::OnceLinked), when every holding link is taken or dropped.
#pragma once

#include "engine/core/NiStream.h"

template <class T>
T* NiKeepIfHeld(T* pkObject, const NiHeldObjects& kHeld) {
    return kHeld.Contains(pkObject) ? pkObject : nullptr;
}
