// Fuzz target: arbitrary bytes as a track's ".COLL" border file. A file that loads builds
// its walls and strips in a physics world (a damaged one nothing), and a box is dropped on
// them for a few steps.
#include "game/race/CTrackCollision.h"
#include "game/race/fuzz/FuzzInputFile.h"
#include "platform/win32/Win32Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    // One world for every input (making one is slow); each input's objects leave it again.
    static KitWorld* s_pkWorld = [] {
        KartSetDebugOutputSink([](const char*) {});
        return new KitWorld;
    }();
    const std::string kCollPath = WriteFuzzInput(pData, uiSize, ".COLL");
    const std::string kTrackPath = kCollPath.substr(0, kCollPath.size() - 5) + ".nif";
    CKitObjectStore kStore;
    CTrackCollision kTrack;
    std::string kError;
    const int iKind = uiSize > 0 ? 6 + pData[0] % 6 : 11;
    kTrack.Build(*s_pkWorld, kStore, 0.5f, 0.1f, 0.8f, 0.0f, iKind, kTrackPath, kError);
    // A damaged file builds nothing.
    if (!kError.empty() && (!kTrack.GetWalls().empty() || !kTrack.GetStrips().empty() ||
                            !kTrack.GetInnerBorder().empty()))
        __builtin_trap();
    KitMovableTemplate kBox;
    kBox.pkShape = KitShape::CreateBox({1, 1, 1});
    kBox.fMass = 10.0f;
    const std::vector<NiVec3>& kBorder = kTrack.GetInnerBorder();
    KitVec3 kAt{0, 5, 0};
    if (!kBorder.empty())
        kAt = {kBorder[0].x, kBorder[0].y + 5.0f, kBorder[0].z};
    KitObject* pkBox = s_pkWorld->CreateMovableObject(kBox, {kAt, {}});
    for (int i = 0; i < 5; ++i)
        s_pkWorld->Step(1.0f / 85.0f);
    s_pkWorld->DeleteObject(pkBox);
    for (KitObject* pk : kTrack.GetWalls())
        s_pkWorld->DeleteObject(pk);
    for (KitObject* pk : kTrack.GetStrips())
        s_pkWorld->DeleteObject(pk);
    if (s_pkWorld->GetObjectCount() != 0)
        __builtin_trap();
    std::remove(kCollPath.c_str());
    return 0;
}
