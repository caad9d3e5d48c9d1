// NiFlipController: switches the image of a texture property through a list of images at
// a fixed frame interval.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/NiImage.h"
#include "engine/core/NiRefArray.h"
#include "engine/core/NiTimeController.h"

class NiFlipController : public NiTimeController {
    NI_DECLARE_CLASS(NiFlipController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // 1/30 s.
    static constexpr float DEFAULT_FRAME_INTERVAL = 0.033333335f;

    // No images, start time unset (+FLT_MAX), duration 0, 1/30 s per image.
    NiFlipController();
    ~NiFlipController() override;

    // Every change below keeps duration = image count x frame interval and high key time =
    // start time + duration; the current index returns to 0 when it is not below the
    // image count.
    // Stores the image at the index (the list grows to index + 1 entries when needed).
    void SetImageAt(NiImage* pkImage, uint32_t uiIndex);
    // Start time and low key time become the time.
    void SetStartKeyTime(float fTime);
    void SetFrameInterval(float fInterval);

    uint32_t GetImageCount() const { return m_kImages.GetSize(); }
    NiImage* GetImageAt(uint32_t uiIndex) const { return m_kImages.GetAt(uiIndex); }
    uint32_t GetCurrentIndex() const { return m_uiCurrentIndex; }
    float GetStartKeyTime() const { return m_fStartKeyTime; }
    float GetDuration() const { return m_fDuration; }
    float GetFrameInterval() const { return m_fFrameInterval; }

    // The target's image becomes image trunc((k - low key time) x count / duration) of the
    // local time k, limited to the last image (the first one when the duration is 0).
    void AdvanceTo(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    // A new controller with the start time, frame interval and the same images.
    NiObject* CreateCopy() override;
    // Record: the controller part, start time, frame interval, image count, one image
    // link id per image (0 for an empty slot). Images are linked only for a controller
    // that has a target.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The controller part, start time, duration and frame interval (not the images).
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    void UpdateDuration();

    NiRefArray<NiImage> m_kImages{1, 1};
    uint32_t m_uiCurrentIndex = 0;
    float m_fStartKeyTime = FLT_MAX;
    float m_fDuration = 0.0f;
    float m_fFrameInterval = DEFAULT_FRAME_INTERVAL;
};
