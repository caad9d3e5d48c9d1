// The menu pilot's keyframe file.
#include "game/sampledata/SampleMenuPilotBuilder.h"

#include <cmath>
#include <vector>

#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiRotKey.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiStringExtraData.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

constexpr int KEYS = 9;

// The bone's turn at the phase (0..1 over the loop; the first and last keys are equal).
NiQuat MenuPose(const std::string& kBone, float fPhase)
{
    const float s = std::sin(fPhase * 2.0f * 3.14159265f);
    NiQuat q(1, 0, 0, 0);
    if (kBone == "Bip01 Spine")
        q.FromAngleAxis(0.15f * s, NiVec3(0, 1, 0));
    else if (kBone == "Bip01 Head")
        q.FromAngleAxis(0.35f * s, NiVec3(0, 1, 0));
    else if (kBone == "Bip01 R UpperArm")
        q.FromAngleAxis(-1.9f + 0.4f * s, NiVec3(1, 0, 0));
    else if (kBone == "Bip01 L UpperArm")
        q.FromAngleAxis(-0.3f, NiVec3(1, 0, 0));
    return q;
}

}  // namespace

bool WriteMenuPilotAnimation(const std::string& kKartFolder, std::string& rkError)
{
    const float fLength = static_cast<float>(MENU_PILOT_FRAMES) * MENU_PILOT_FRAME_SECONDS;
    const std::vector<std::string> kBones = PilotBoneNames();
    NiRef<NiSequenceStreamHelper> spHelper = new NiSequenceStreamHelper();
    spHelper->AssignName("Current_Animation");
    // The helper's lists take new entries at their front: the bones go in backwards.
    for (size_t i = kBones.size(); i-- > 0;) {
        auto** ppkKeys = new NiRotKey*[KEYS];
        for (int k = 0; k < KEYS; ++k) {
            const float fPhase = static_cast<float>(k) / (KEYS - 1);
            ppkKeys[k] = new NiLinRotKey(fPhase * fLength, MenuPose(kBones[i], fPhase));
        }
        auto* pkController = new NiKeyframeController();
        pkController->SetRotationKeys(ppkKeys, KEYS, NiAnimationKey::KEY_LINEAR, true);
        pkController->AttachToTarget(spHelper);
        spHelper->AddExtraData(new NiStringExtraData(kBones[i].c_str()));
    }
    return WriteSceneIfChanged(spHelper, kKartFolder + "/ph_100cc_menu1.kf", rkError);
}
