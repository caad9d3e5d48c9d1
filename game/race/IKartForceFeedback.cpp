// The kart input driver as the physics' force feedback.
#include "game/race/IKartForceFeedback.h"

#include "game/io/CKartInputDriver.h"

bool KartInputForceFeedback::HasForceFeedback() const
{
    return m_kDriver.HasForceFeedback();
}

void KartInputForceFeedback::SetEngineVibration(bool bOn, float fLevel)
{
    m_kDriver.SetEngineVibration(bOn, fLevel);
}

void KartInputForceFeedback::StopForceFeedback()
{
    m_kDriver.StopForceFeedback();
}
