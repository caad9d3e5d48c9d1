// NiListener: the one point the 3D sources are heard from; a scene object whose world
// transform gives its position and facing.
#pragma once

#include "engine/core/NiAVObject.h"
#include "platform/miles/mss.h"

class NiProvider_Info;

class NiListener : public NiAVObject {
    NI_DECLARE_CLASS(NiListener)
public:
    // Identity rotation, zero translation and velocity.
    NiListener();
    // Closes the layer's listener when open.
    ~NiListener() override;

    // Opens the layer's listener on the entry's provider (opening the provider when it is
    // not yet open); without success the listener has no handle.
    void Open(NiProvider_Info* pkEntry);
    void Close();
    bool IsOpen() const { return m_hListener != nullptr; }
    // Position, facing (world rotation times face and up) and velocity to the layer.
    void Update();

    // A listener is not copied.
    NiObject* CreateCopy() override { return nullptr; }
    // Record after NiAVObject's: face (3 f32), up (3 f32).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Also collects the sound system, so a stream that writes the listener writes it too.
    bool CollectForWrite(NiStream& kStream) override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    // Reads the record into the sound system's listener.
    static void CreateFromStream(NiStream& kStream, NiObject*& rpkObject);

    NiVec3 m_kFace{1.0f, 0.0f, 0.0f};
    NiVec3 m_kUp{0.0f, 1.0f, 0.0f};

private:
    H3DPOBJECT m_hListener = nullptr;
};

// Sends a scene object's world position, velocity and (when asked) facing to a 3D object of
// the layer, in the layer's frame: z negated, velocity per millisecond divided by the
// velocity scale.
void NiSendMotionToLayer(H3DPOBJECT hObject, const NiAVObject& kObject, const NiVec3* pkFace,
                         const NiVec3* pkUp);
