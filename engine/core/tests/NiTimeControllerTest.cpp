// Time controllers: key-time mapping, flags, activation, the controller chain and target
// attachment, subtree walks, chain copies, records and equality.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/core/tests/NamedTestClasses.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

using Controllers = std::vector<NiTimeController*>;

Controllers ListOf(const NiObjectNET* pkObject) {
    Controllers kList;
    for (NiTimeController* p = pkObject->FirstController(); p; p = p->GetNext()) {
        kList.push_back(p);
    }
    return kList;
}

NetTestController* Controller(uint32_t uiTag) {
    NetTestController* pkController = new NetTestController;
    pkController->m_uiTag = uiTag;
    return pkController;
}

}  // namespace

TEST(NiTimeControllerTest, DefaultsAreActiveClampAppTimeWithoutKeys) {
    NiRef<NetTestController> sp = new NetTestController;
    EXPECT_EQ(sp->GetFlags(), 12);
    EXPECT_TRUE(sp->IsActive());
    EXPECT_EQ(sp->GetCycleType(), NiTimeController::CLAMP);
    EXPECT_EQ(sp->GetAnimType(), NiTimeController::APP_TIME);
    EXPECT_EQ(sp->GetFrequency(), 1.0f);
    EXPECT_EQ(sp->GetPhase(), 0.0f);
    EXPECT_EQ(sp->GetLoKeyTime(), FLT_MAX);
    EXPECT_EQ(sp->GetHiKeyTime(), -FLT_MAX);
    EXPECT_EQ(sp->GetStartTime(), -FLT_MAX);
    EXPECT_EQ(sp->GetLastTime(), -FLT_MAX);
    // Without keys every time maps to -FLT_MAX.
    EXPECT_EQ(sp->ComputeLocalTime(3.0f), -FLT_MAX);
    EXPECT_EQ(sp->GetLastTime(), 3.0f);
}

TEST(NiTimeControllerTest, ComputeLocalTimeMapsApplicationTimeToKeyTime) {
    using C = NiTimeController;
    struct Case {
        C::CycleType eCycle;
        float fLo, fHi, fFrequency, fPhase, fTime, fExpected;
    };
    const float NaN = std::nanf("");
    const Case akCases[] = {
        {C::LOOP, 0, 2, 1, 0, 5.0f, 1.0f},
        {C::LOOP, 0, 2, 1, 0, -0.5f, 0.0f},  // fmod keeps the sign: below the range
        {C::LOOP, 1, 3, 1, 0, 4.5f, 1.5f},   // fmod(4.5, 2) + 1
        {C::LOOP, 1, 1, 1, 0, 7.0f, 1.0f},   // empty span
        {C::LOOP, 0, 2, 2, 0.5f, 1.0f, 0.5f},
        {C::REVERSE, 0, 2, 1, 0, 2.5f, 1.5f},
        {C::REVERSE, 0, 2, 1, 0, 4.5f, 0.5f},
        {C::REVERSE, 0, 2, 1, 0, 0.5f, 0.5f},
        {C::REVERSE, 0, 2, 1, 0, -2.5f, 2.0f},  // odd negative count: -0.5 mirrors to 2.5, clamped
        {C::REVERSE, 1, 1, 1, 0, 5.0f, 1.0f},
        {C::REVERSE, 0, 2, 1, 0, 3.0e30f, 0.0f},  // huge quotient, even
        {C::CLAMP, 0, 2, 2, 1, 0.25f, 1.5f},
        {C::CLAMP, 0, 2, 2, 1, 3.0f, 2.0f},
        {C::CLAMP, 0, 2, 1, 0, -1.0f, 0.0f},
        {C::CLAMP, 0, 2, 1, 0, NaN, 0.0f},  // not a number: the low key time
        {C::LOOP, 0, 2, 1, 0, NaN, 0.0f},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(::testing::Message() << "cycle " << c.eCycle << " keys " << c.fLo << ".."
                                          << c.fHi << " f " << c.fFrequency << " p " << c.fPhase
                                          << " t " << c.fTime);
        NiRef<NetTestController> sp = new NetTestController;
        sp->SetCycleType(c.eCycle);
        sp->SetKeyTimes(c.fLo, c.fHi);
        sp->SetFrequency(c.fFrequency);
        sp->SetPhase(c.fPhase);
        EXPECT_EQ(sp->ComputeLocalTime(c.fTime), c.fExpected);
    }
}

TEST(NiTimeControllerTest, AppInitStartsAtTheFirstUpdateAndActivateRestartsIt) {
    NiRef<NetTestController> sp = new NetTestController;
    sp->SetAnimType(NiTimeController::APP_INIT);
    sp->SetKeyTimes(1.0f, 2.0f);
    EXPECT_EQ(sp->ComputeLocalTime(10.0f), 1.0f);
    EXPECT_EQ(sp->GetStartTime(), 10.0f);
    EXPECT_EQ(sp->ComputeLocalTime(10.5f), 1.5f);

    sp->Activate();
    EXPECT_EQ(sp->GetStartTime(), -FLT_MAX);
    EXPECT_EQ(sp->GetLastTime(), -FLT_MAX);
    EXPECT_EQ(sp->ComputeLocalTime(20.25f), 1.0f);
    EXPECT_EQ(sp->ComputeLocalTime(20.5f), 1.25f);

    sp->ActivateAt(30.0f);
    EXPECT_EQ(sp->ComputeLocalTime(30.75f), 1.75f);

    sp->Deactivate();
    EXPECT_FALSE(sp->IsActive());
    EXPECT_EQ(sp->GetStartTime(), -FLT_MAX);
    sp->Activate();
    EXPECT_TRUE(sp->IsActive());
}

TEST(NiTimeControllerTest, FlagFieldsAndBitsKeepTheOtherBits) {
    NiRef<NetTestController> sp = new NetTestController;
    sp->SetFlagField(0xF, 0xF, 4);  // bits of a derived class
    sp->SetCycleType(NiTimeController::LOOP);
    sp->SetAnimType(NiTimeController::APP_INIT);
    EXPECT_EQ(sp->GetFlags(), 0xF0 | 8 | 1);
    sp->SetCycleType(NiTimeController::REVERSE);
    sp->SetFlagBit(false, NiTimeController::ACTIVE_BIT);
    EXPECT_EQ(sp->GetFlags(), 0xF0 | 2 | 1);
}

TEST(NiTimeControllerTest, ControllerListAddsAtTheHeadAndUnlinksFromAnywhere) {
    const int iBefore = NetTestController::s_iLive;
    {
        NiRef<NetTestObject> spOwner = new NetTestObject;
        NiRef<NetTestController> spA = Controller(1), spB = Controller(2), spC = Controller(3);
        spOwner->AddController(spA);
        spOwner->AddController(spB);
        spOwner->AddController(spC);
        spOwner->AddController(nullptr);
        EXPECT_EQ(ListOf(spOwner), (Controllers{spC, spB, spA}));
        EXPECT_EQ(spC->CountChain(), 3u);
        EXPECT_TRUE(spOwner->HoldsController(spA));

        spOwner->AddController(spA);  // already held: moves to the head, no loop
        EXPECT_EQ(ListOf(spOwner), (Controllers{spA, spC, spB}));

        NiRef<NetTestController> spStranger = Controller(9);
        spOwner->UnlinkController(spStranger);
        EXPECT_EQ(ListOf(spOwner), (Controllers{spA, spC, spB}));
        spOwner->UnlinkController(spC);
        EXPECT_EQ(ListOf(spOwner), (Controllers{spA, spB}));
        EXPECT_EQ(spC->GetNext(), nullptr);
        EXPECT_EQ(spC->GetRefCount(), 1);
        spOwner->UnlinkController(spA);
        EXPECT_EQ(ListOf(spOwner), (Controllers{spB}));

        // Unlinking the only holder frees the controller.
        spOwner->AddController(Controller(4));
        spOwner->UnlinkController(spOwner->FirstController());
        EXPECT_EQ(ListOf(spOwner), (Controllers{spB}));

        spOwner->ClearControllers();
        EXPECT_EQ(spOwner->FirstController(), nullptr);
        EXPECT_EQ(spB->GetRefCount(), 1);
    }
    EXPECT_EQ(NetTestController::s_iLive, iBefore);
}

TEST(NiTimeControllerTest, AttachToTargetMovesTheControllerBetweenLists) {
    const int iBefore = NetTestController::s_iLive;
    {
        NiRef<NetTestObject> spOld = new NetTestObject, spNew = new NetTestObject;
        NiRef<NetTestController> spOther = Controller(1);
        spNew->AddController(spOther);

        NetTestController* pk = Controller(2);
        pk->AttachToTarget(spOld);  // a fresh controller: the list takes the first reference
        EXPECT_EQ(pk->GetTarget(), spOld.Get());
        EXPECT_EQ(ListOf(spOld), (Controllers{pk}));
        EXPECT_EQ(pk->GetRefCount(), 1);

        pk->AttachToTarget(spOld);  // same target: nothing
        EXPECT_EQ(ListOf(spOld), (Controllers{pk}));
        EXPECT_EQ(pk->GetRefCount(), 1);

        pk->AttachToTarget(spNew);  // survives leaving the list that was its only holder
        EXPECT_EQ(pk->GetTarget(), spNew.Get());
        EXPECT_EQ(spOld->FirstController(), nullptr);
        EXPECT_EQ(ListOf(spNew), (Controllers{pk, spOther}));
        EXPECT_EQ(pk->GetRefCount(), 1);

        // A target whose list already holds the controller is not pushed twice.
        NiRef<NetTestController> spHeld = Controller(3);
        spOld->AddController(spHeld);
        spHeld->AttachToTarget(spOld);
        EXPECT_EQ(ListOf(spOld), (Controllers{spHeld}));

        // No target and no other holder: the controller is deleted.
        const int iLive = NetTestController::s_iLive;
        pk->AttachToTarget(nullptr);
        EXPECT_EQ(NetTestController::s_iLive, iLive - 1);
        EXPECT_EQ(ListOf(spNew), (Controllers{spOther}));
    }
    EXPECT_EQ(NetTestController::s_iLive, iBefore);
}

TEST(NiTimeControllerTest, ControllerOutlivingItsTargetLosesTheTarget) {
    NiRef<NetTestController> spController = Controller(1);
    {
        NiRef<NetTestObject> spTarget = new NetTestObject;
        spController->AttachToTarget(spTarget);
    }
    EXPECT_EQ(spController->GetTarget(), nullptr);
}

TEST(NiTimeControllerTest, SubtreeWalksReachEveryControllerBelow) {
    NiRef<NetTestObject> spRoot = new NetTestObject;
    NiRef<NetTestObject> spChild = new NetTestObject, spGrandChild = new NetTestObject;
    spRoot->m_kMembers = {spChild, nullptr};
    spChild->m_kMembers = {spGrandChild};
    NiRef<NetTestController> spA = Controller(1), spB = Controller(2), spC = Controller(3);
    spA->AttachToTarget(spRoot);
    spB->AttachToTarget(spRoot);
    spC->AttachToTarget(spGrandChild);
    const Controllers kAll = {spA, spB, spC};

    NiTimeController::DeactivateSubtree(spRoot);
    for (NiTimeController* p : kAll) EXPECT_FALSE(p->IsActive());
    NiTimeController::ActivateSubtreeAt(spRoot, 4.0f);
    for (NiTimeController* p : kAll) {
        EXPECT_TRUE(p->IsActive());
        EXPECT_EQ(p->GetStartTime(), 4.0f);
    }
    NiTimeController::ActivateSubtree(spRoot);
    for (NiTimeController* p : kAll) EXPECT_EQ(p->GetStartTime(), -FLT_MAX);
    NiTimeController::DeactivateSubtree(spChild);
    EXPECT_TRUE(spA->IsActive());
    EXPECT_FALSE(spC->IsActive());
    NiTimeController::ActivateSubtree(nullptr);
}

TEST(NiTimeControllerTest, CopiesFollowTheOwnersCopyAndSkipControllersWithoutCopies) {
    NiRef<NetTestObject> spOwner = new NetTestObject;
    NiRef<NetTestObject> spOutside = new NetTestObject;
    NiRef<NetTestController> spLast = Controller(3);
    spLast->AttachToTarget(spOutside);  // animates an object that is not copied
    spOwner->AddController(spLast);
    NiRef<NetTestController> spUncopied = new NetTestUncopiedController;
    spUncopied->AttachToTarget(spOwner);
    NiRef<NetTestController> spFirst = Controller(1);
    spFirst->AttachToTarget(spOwner);
    spFirst->SetKeyTimes(0.5f, 4.0f);
    spFirst->SetCycleType(NiTimeController::REVERSE);
    spFirst->ComputeLocalTime(2.0f);
    ASSERT_EQ(ListOf(spOwner), (Controllers{spFirst, spUncopied, spLast}));

    NiRef<NetTestObject> spCopy = NiCastTo<NetTestObject>(spOwner->MakeCopy());
    Controllers kCopies = ListOf(spCopy);
    ASSERT_EQ(kCopies.size(), 2u);
    NetTestController* pkFirstCopy = static_cast<NetTestController*>(kCopies[0]);
    NetTestController* pkLastCopy = static_cast<NetTestController*>(kCopies[1]);
    EXPECT_EQ(pkFirstCopy->m_uiTag, 1u);
    EXPECT_EQ(pkFirstCopy->GetTarget(), spCopy.Get());
    EXPECT_EQ(pkFirstCopy->GetLoKeyTime(), 0.5f);
    EXPECT_EQ(pkFirstCopy->GetCycleType(), NiTimeController::REVERSE);
    EXPECT_EQ(pkFirstCopy->GetLastTime(), 2.0f);
    EXPECT_EQ(pkLastCopy->m_uiTag, 3u);
    EXPECT_EQ(pkLastCopy->GetTarget(), nullptr);  // its target has no copy
    // FinishCopy pairs each source with its own copy, past the one that made none.
    EXPECT_EQ(spFirst->m_pkFinishedWith, pkFirstCopy);
    EXPECT_EQ(spLast->m_pkFinishedWith, pkLastCopy);
    EXPECT_EQ(spUncopied->m_pkFinishedWith, nullptr);
    EXPECT_EQ(ListOf(spOwner), (Controllers{spFirst, spUncopied, spLast}));
}

TEST(NiTimeControllerTest, EqualityIgnoresActivityStartTimeAndLastTime) {
    struct Case {
        const char* pcWhat;
        void (*pfnChange)(NetTestController*);
        bool bEqual;
    };
    const Case akCases[] = {
        {"active bit", [](NetTestController* p) { p->Deactivate(); }, true},
        {"start time", [](NetTestController* p) { p->ActivateAt(3.0f); }, true},
        {"last time", [](NetTestController* p) { p->ComputeLocalTime(1.0f); }, true},
        {"bits of a derived class", [](NetTestController* p) { p->SetFlagField(1, 1, 4); }, true},
        {"cycle type", [](NetTestController* p) { p->SetCycleType(NiTimeController::LOOP); }, false},
        {"anim type", [](NetTestController* p) { p->SetAnimType(NiTimeController::APP_INIT); }, false},
        {"frequency", [](NetTestController* p) { p->SetFrequency(2.0f); }, false},
        {"phase", [](NetTestController* p) { p->SetPhase(0.1f); }, false},
        {"low key", [](NetTestController* p) { p->SetKeyTimes(0.0f, -FLT_MAX); }, false},
        {"high key", [](NetTestController* p) { p->SetKeyTimes(FLT_MAX, 1.0f); }, false},
    };
    NiRef<NetTestObject> spTarget = new NetTestObject;
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NetTestController> spA = Controller(1), spB = Controller(1);
        c.pfnChange(spB);
        EXPECT_EQ(spA->IsEqualTo(spB), c.bEqual);
        EXPECT_EQ(spB->IsEqualTo(spA), c.bEqual);
    }
    NiRef<NetTestController> spA = Controller(1), spB = Controller(1);
    spB->AttachToTarget(spTarget);
    EXPECT_FALSE(spA->IsEqualTo(spB));  // a target on one side only
    EXPECT_FALSE(spA->IsEqualTo(nullptr));
}

TEST(NiTimeControllerTest, ControllerChainLoadsFromBuiltBytesAndWritesBackTheSameBytes) {
    RegisterNamedTestClasses();
    RecordBuilder b;
    b.Header();
    b.TopLevel().Record("NetTestObject", 1).Str("spinner").Link(0).Link(2).I32(0).Link(0);
    b.Record("NetTestController", 2).Link(3).U16(0x0B).F32(2.0f).F32(0.25f).F32(0.0f).F32(4.0f);
    b.Link(1).U32(77);
    b.Record("NetTestController", 3).Link(0).U16(0x04).F32(1.0f).F32(0.0f).F32(-1.0f).F32(1.0f);
    b.Link(1).U32(78);
    b.End();

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NetTestObject* pkOwner = NiCastTo<NetTestObject>(kStream.TopLevelObject(0));
    ASSERT_NE(pkOwner, nullptr);
    Controllers kList = ListOf(pkOwner);
    ASSERT_EQ(kList.size(), 2u);
    NetTestController* pkFirst = static_cast<NetTestController*>(kList[0]);
    EXPECT_EQ(pkFirst->m_uiTag, 77u);
    EXPECT_EQ(pkFirst->GetFlags(), 0x0B);
    EXPECT_EQ(pkFirst->GetAnimType(), NiTimeController::APP_INIT);
    EXPECT_EQ(pkFirst->GetCycleType(), NiTimeController::REVERSE);
    EXPECT_EQ(pkFirst->GetFrequency(), 2.0f);
    EXPECT_EQ(pkFirst->GetPhase(), 0.25f);
    EXPECT_EQ(pkFirst->GetHiKeyTime(), 4.0f);
    EXPECT_EQ(pkFirst->GetStartTime(), -FLT_MAX);
    EXPECT_EQ(pkFirst->GetTarget(), pkOwner);
    EXPECT_EQ(static_cast<NetTestController*>(kList[1])->m_uiTag, 78u);

    std::vector<uint8_t> kWritten;
    ASSERT_TRUE(kStream.SaveToMemory(kWritten));
    ASSERT_GE(kWritten.size(), 47u + 23u + 19u);
    // Same records after the header lines.
    auto Body = [](const std::vector<uint8_t>& k) {
        std::size_t i = 0, uiLines = 0;
        while (i < k.size() && uiLines < 4) uiLines += k[i++] == '\n';
        return std::vector<uint8_t>(k.begin() + static_cast<std::ptrdiff_t>(i), k.end());
    };
    EXPECT_EQ(Body(kWritten), Body(b.Bytes()));
    NiStream kReload;
    ASSERT_TRUE(kReload.LoadFromMemory(kWritten.data(), kWritten.size())) << NiStreamErrorText;
    EXPECT_TRUE(kReload.TopLevelObject(0)->IsEqualTo(pkOwner));
}

TEST(NiTimeControllerTest, MalformedControllerLinksFailTheLoadWithoutLeaks) {
    RegisterNamedTestClasses();
    const int iBefore = NetTestController::s_iLive;
    struct Case {
        const char* pcWhat;
        uint32_t uiNext, uiTarget;
        int32_t iCode;
    };
    const Case akCases[] = {
        {"next controller is itself", 2, 1, NI_STREAM_BAD_VALUE},
        {"next controller is the owner", 1, 1, NI_STREAM_WRONG_LINK_CLASS},
        {"target is a controller", 0, 2, NI_STREAM_WRONG_LINK_CLASS},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcWhat);
        RecordBuilder b;
        b.Header();
        b.TopLevel().Record("NetTestObject", 1).Str("x").Link(0).Link(2).I32(0).Link(0);
        b.Record("NetTestController", 2).Link(c.uiNext).U16(12).F32(1).F32(0).F32(0).F32(1);
        b.Link(c.uiTarget).U32(0).End();
        {
            NiStream kStream;
            EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
            EXPECT_EQ(NiStreamErrorCode, c.iCode) << NiStreamErrorText;
        }
        EXPECT_EQ(NetTestController::s_iLive, iBefore);
    }
}

TEST(NiTimeControllerTest, LongControllerChainsAreWalkedAndFreedWithoutDeepRecursion) {
    const int iBefore = NetTestController::s_iLive;
    {
        NiRef<NetTestObject> spOwner = new NetTestObject;
        NiTimeController* pkLast = new NetTestController;
        spOwner->AddController(pkLast);
        for (int i = 1; i < 200000; ++i) {
            NiTimeController* pkNext = new NetTestController;
            pkLast->SetNext(pkNext);
            pkLast = pkNext;
        }
        EXPECT_EQ(spOwner->FirstController()->CountChain(), 200000u);
        const int iClearsBefore = NetTestController::s_iClearCalls;
        spOwner->FirstController()->ClearAppliedFlags();
        EXPECT_EQ(NetTestController::s_iClearCalls - iClearsBefore, 200000);
    }
    EXPECT_EQ(NetTestController::s_iLive, iBefore);
}
