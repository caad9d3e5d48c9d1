// NiSequenceStreamHelper: the top-level object of a KF file. Its extra-data list holds the
// sequence's text keys (optionally, first) and one NiStringExtraData per animated object
// naming it; its controller list holds one NiKeyframeController per animated object, in
// the same order.
#pragma once

#include "engine/core/NiObjectNET.h"

class NiSequenceStreamHelper : public NiObjectNET {
    NI_DECLARE_CLASS(NiSequenceStreamHelper)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiSequenceStreamHelper();
    ~NiSequenceStreamHelper() override;

    // Makes no copy.
    NiObject* CreateCopy() override;
};
