// NiAlphaProperty: alpha blending (on/off, source and destination factors) and alpha
// testing (on/off, comparison, reference byte).
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiAlphaProperty : public NiProperty {
    NI_DECLARE_CLASS(NiAlphaProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Blend factors (4 bits of the flags word; 11 to 15 have no name).
    enum AlphaFunction : uint32_t {
        ALPHA_ONE = 0,
        ALPHA_ZERO = 1,
        ALPHA_SRCCOLOR = 2,
        ALPHA_INVSRCCOLOR = 3,
        ALPHA_DESTCOLOR = 4,
        ALPHA_INVDESTCOLOR = 5,
        ALPHA_SRCALPHA = 6,
        ALPHA_INVSRCALPHA = 7,
        ALPHA_DESTALPHA = 8,
        ALPHA_INVDESTALPHA = 9,
        ALPHA_SRCALPHASAT = 10
    };
    // Alpha-test comparisons (3 bits): a fragment passes when its alpha compares with the
    // reference byte this way. Note the order differs from the stencil comparisons.
    enum TestFunction : uint32_t {
        TEST_ALWAYS = 0,
        TEST_LESS = 1,
        TEST_EQUAL = 2,
        TEST_LESSEQUAL = 3,
        TEST_GREATER = 4,
        TEST_NOTEQUAL = 5,
        TEST_GREATEREQUAL = 6,
        TEST_NEVER = 7
    };

    // Bit fields of the flags word: shift of the lowest bit and width mask, as taken by
    // SetFlagField. Bit 13 asks the alpha accumulator not to depth-sort the object; it is
    // kept, streamed and copied, but neither compared nor printed. Bits 14-15 are unused.
    static constexpr uint32_t ALPHA_BLEND_BIT = 0;
    static constexpr uint32_t SRC_BLEND_SHIFT = 1;
    static constexpr uint32_t DEST_BLEND_SHIFT = 5;
    static constexpr uint32_t BLEND_MASK = 0xF;
    static constexpr uint32_t ALPHA_TEST_BIT = 9;
    static constexpr uint32_t TEST_FUNC_SHIFT = 10;
    static constexpr uint32_t TEST_FUNC_MASK = 0x7;
    static constexpr uint32_t NO_SORT_BIT = 13;
    // The bits that equality compares (0-12).
    static constexpr uint16_t COMPARED_BITS = 0x1FFF;
    // The flags word of a new object: blending off, ALPHA_SRCALPHA, ALPHA_INVSRCALPHA, test
    // off, TEST_ALWAYS.
    static constexpr uint16_t DEFAULT_FLAGS = 0x00EC;

    NiAlphaProperty();

    bool GetAlphaBlending() const { return GetFlagBit(ALPHA_BLEND_BIT); }
    void SetAlphaBlending(bool bOn) { SetFlagBit(bOn, ALPHA_BLEND_BIT); }
    AlphaFunction GetSrcBlendMode() const {
        return static_cast<AlphaFunction>(GetFlagField(BLEND_MASK, SRC_BLEND_SHIFT));
    }
    void SetSrcBlendMode(AlphaFunction eMode) { SetFlagField(eMode, BLEND_MASK, SRC_BLEND_SHIFT); }
    AlphaFunction GetDestBlendMode() const {
        return static_cast<AlphaFunction>(GetFlagField(BLEND_MASK, DEST_BLEND_SHIFT));
    }
    void SetDestBlendMode(AlphaFunction eMode) {
        SetFlagField(eMode, BLEND_MASK, DEST_BLEND_SHIFT);
    }
    bool GetAlphaTesting() const { return GetFlagBit(ALPHA_TEST_BIT); }
    void SetAlphaTesting(bool bOn) { SetFlagBit(bOn, ALPHA_TEST_BIT); }
    TestFunction GetTestMode() const {
        return static_cast<TestFunction>(GetFlagField(TEST_FUNC_MASK, TEST_FUNC_SHIFT));
    }
    void SetTestMode(TestFunction eMode) { SetFlagField(eMode, TEST_FUNC_MASK, TEST_FUNC_SHIFT); }
    bool GetNoSorter() const { return GetFlagBit(NO_SORT_BIT); }
    void SetNoSorter(bool bOn) { SetFlagBit(bOn, NO_SORT_BIT); }

    // Reference value of the alpha test, 0-255.
    uint8_t GetTestRef() const { return m_ucTestThreshold; }
    void SetTestRef(uint8_t ucRef) { m_ucTestThreshold = ucRef; }

    int GetPropertyType() const override { return ALPHA; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiAlphaProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // Record: the property part, then the threshold as u8.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Bits 0-12 of the flags word and the threshold.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // m_bAlpha and m_destBlend (the source factor and test fields are not printed).
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiAlphaProperty* pkCopy);

private:
    uint8_t m_ucTestThreshold = 0;  // testThreshold
};
