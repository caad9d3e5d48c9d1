// NiStencilProperty: stencil buffering: switch, comparison, reference, mask and the three
// actions. Uses no bits of the flags word.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiStencilProperty : public NiProperty {
    NI_DECLARE_CLASS(NiStencilProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Stencil comparisons. Note the order differs from the alpha-test comparisons.
    enum TestFunc : uint32_t {
        TEST_NEVER = 0,
        TEST_LESS = 1,
        TEST_EQUAL = 2,
        TEST_LESSEQUAL = 3,
        TEST_GREATER = 4,
        TEST_NOTEQUAL = 5,
        TEST_GREATEREQUAL = 6,
        TEST_ALWAYS = 7
    };
    // What happens to the stencil value.
    enum Action : uint32_t {
        ACTION_KEEP = 0,
        ACTION_ZERO = 1,
        ACTION_REPLACE = 2,
        ACTION_INCREMENT = 3,
        ACTION_DECREMENT = 4,
        ACTION_INVERT = 5
    };

    // Disabled, TEST_GREATER, reference 0, mask 0xFFFFFFFF, fail and z-fail ACTION_KEEP,
    // pass ACTION_INCREMENT.
    NiStencilProperty();

    // Values read from a file are kept as read, named or not.
    bool GetStencilOn() const { return m_bEnable != 0; }
    void SetStencilOn(bool bOn) { m_bEnable = bOn ? 1 : 0; }
    // The enable byte as stored (a file may hold any value; non-zero is on).
    uint8_t GetEnableByte() const { return m_bEnable; }
    TestFunc GetStencilFunction() const { return m_eTest; }
    void SetStencilFunction(TestFunc eTest) { m_eTest = eTest; }
    uint32_t GetStencilReference() const { return m_uiRef; }
    void SetStencilReference(uint32_t uiRef) { m_uiRef = uiRef; }
    uint32_t GetStencilMask() const { return m_uiMask; }
    void SetStencilMask(uint32_t uiMask) { m_uiMask = uiMask; }
    // Action when the stencil test fails.
    Action GetStencilFailAction() const { return m_eFailAct; }
    void SetStencilFailAction(Action eAction) { m_eFailAct = eAction; }
    // Action when the stencil test passes and the depth test fails.
    Action GetStencilPassZFailAction() const { return m_eZFailAct; }
    void SetStencilPassZFailAction(Action eAction) { m_eZFailAct = eAction; }
    // Action when both tests pass.
    Action GetStencilPassAction() const { return m_ePassAct; }
    void SetStencilPassAction(Action eAction) { m_ePassAct = eAction; }

    int GetPropertyType() const override { return STENCIL; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiStencilProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // Record: the property part, then m_bEnable (u8), m_eTest, m_uiRef, m_uiMask,
    // m_eFailAct, m_eZFailAct, m_ePassAct (u32 each).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The seven fields; the flags word is not compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiStencilProperty* pkCopy);

private:
    uint8_t m_bEnable = 0;
    TestFunc m_eTest = TEST_GREATER;
    uint32_t m_uiRef = 0;
    uint32_t m_uiMask = 0xFFFFFFFFu;
    Action m_eFailAct = ACTION_KEEP;
    Action m_eZFailAct = ACTION_KEEP;
    Action m_ePassAct = ACTION_INCREMENT;
};
