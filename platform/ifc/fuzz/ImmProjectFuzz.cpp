// Fuzz target: arbitrary text read as an effect project. A refused text always says why;
// an accepted one is used: every effect is created on a recording device by its kind,
// started, changed and stopped, and compound effects are built with their members.
#include "platform/ifc/ImmProjectFile.h"
#include "platform/ifc/ifc.h"
#include "platform/win32/Win32Debug.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class RecordingDevice : public CImmDevice {
public:
    RecordingDevice() { m_pkBackend = std::make_unique<ImmRecordingBackend>(); }
};

std::unique_ptr<CImmEffect> Make(ImmEffectParams::Type eType) {
    switch (eType) {
    case ImmEffectParams::Spring: return std::make_unique<CImmSpring>();
    case ImmEffectParams::Damper: return std::make_unique<CImmDamper>();
    case ImmEffectParams::Constant: return std::make_unique<CImmConstant>();
    case ImmEffectParams::Compound: return std::make_unique<CImmCompoundEffect>();
    default: return std::make_unique<CImmPeriodic>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KartSetDebugOutputSink([](const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, std::size_t uiSize) {
    std::string kText(reinterpret_cast<const char*>(pucData), uiSize);
    RecordingDevice kDevice;
    CImmProject kProject;
    if (!kProject.OpenText(kText, "fuzz", &kDevice)) {
        if (kProject.GetErrorText().empty())
            __builtin_trap();
        return 0;
    }
    std::vector<std::unique_ptr<CImmEffect>> kEffects;
    for (const ImmEffectDefinition& kDefinition : kProject.GetDefinitions()) {
        std::unique_ptr<CImmEffect> pkEffect = Make(kDefinition.kParams.eType);
        if (!pkEffect->InitializeFromProject(kProject, kDefinition.kName.c_str(), &kDevice, 0))
            __builtin_trap();  // every accepted definition can be created on a device that takes all
        pkEffect->Start(IMM_INFINITE, IMM_START_SOLO, TRUE);
        pkEffect->ChangeDirection(static_cast<LONG>(uiSize * 977));
        if (auto* pkPeriodic = dynamic_cast<CImmPeriodic*>(pkEffect.get()))
            pkPeriodic->ChangeMagnitude(static_cast<DWORD>(uiSize * 31));
        if (auto* pkCompound = dynamic_cast<CImmCompoundEffect*>(pkEffect.get())) {
            for (int i = 0; i < pkCompound->GetNumberOfContainedEffects(); ++i)
                pkCompound->GetContainedEffect(i)->ChangeMagnitude(5000);
            std::unique_ptr<CImmCompoundEffect> pkCopy(kProject.CreateEffect(kDefinition.kName.c_str(), &kDevice, 0));
            if (!pkCopy)
                __builtin_trap();
        }
        kEffects.push_back(std::move(pkEffect));
    }
    // Half the effects outlive the device's other effects being stopped; all are released.
    for (std::size_t i = 0; i < kEffects.size(); i += 2)
        kEffects[i]->Stop();
    return 0;
}
