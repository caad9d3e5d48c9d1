// Registration of the render-state property classes.
#include "engine/core/NiRenderStateRegistration.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCorrectionProperty.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiShadeProperty.h"
#include "engine/core/NiSpecularProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTransparentProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/core/NiZBufferProperty.h"

namespace {
template <class T>
void RegisterPropertyClass() {
    T::RegisterLoader();
    NiProperty::RegisterDefault(T::GetDefault()->GetPropertyType(), &T::GetDefaultProperty);
}
}  // namespace

void NiRegisterRenderStateProperties() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;

    // The abstract base first (filing it twice does nothing).
    NiProperty::RegisterLoader();
    RegisterPropertyClass<NiAlphaProperty>();
    RegisterPropertyClass<NiCorrectionProperty>();
    RegisterPropertyClass<NiDitherProperty>();
    RegisterPropertyClass<NiFogProperty>();
    RegisterPropertyClass<NiShadeProperty>();
    RegisterPropertyClass<NiSpecularProperty>();
    RegisterPropertyClass<NiStencilProperty>();
    RegisterPropertyClass<NiTransparentProperty>();
    RegisterPropertyClass<NiVertexColorProperty>();
    RegisterPropertyClass<NiWireframeProperty>();
    RegisterPropertyClass<NiZBufferProperty>();
}
