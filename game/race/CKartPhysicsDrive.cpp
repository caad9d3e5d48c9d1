// CKartPhysics, the drive model: controls from input events, the throttle and steering
// ramps, steering angle, engine with gears and torque curve, brakes and rear lock,
// unsticking, carburettor boost and slipstream.
#include "game/race/CKartPhysics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float KMH = 0.2777778f;

// The value of a joystick direction event: the axis its index names (0 for any other event).
float AxisValue(const InputEvent& e)
{
    switch (e.axisIndex) {
    case 0: return e.axisX;
    case 1: return e.axisY;
    case 2: return e.axisZ;
    default: return 0.0f;
    }
}

} // namespace

void CKartPhysics::EndBoostNow()
{
    m_iCarbMode = 0;
    if (m_pkCar)
        m_pkCar->EndBoost();
    m_dCarbEnd = 0.0;
}

void CKartPhysics::BoostTest()
{
    if (m_fSpeed < m_kProperties.carbu_low_speed_percent * m_fCarbSavedSpeed) {
        m_iCarbMode = 3;
        if (m_pkCar)
            m_pkCar->AddBoostForce(GetMaxSpeed() * m_kProperties.carbu_acc_factor *
                                   m_kProperties.body_mass);
        m_dCarbEnd = m_dClock + m_kProperties.carbu_boost_duration;
    } else {
        m_iCarbMode = 0;
    }
}

void CKartPhysics::OnInputEvent(const InputEvent* pkEvent)
{
    if (!pkEvent)
        return;
    const KartPhysicsProperties& p = m_kProperties;
    if (m_bAI || m_iState == STATE_DIRECT_GHOST || m_iState == STATE_DIRECT) {
        // The AI pilot and the replay give the controls directly: steering from the X
        // axis (right positive), throttle from the Y axis.
        m_fSteering = -pkEvent->axisX;
        m_fThrottle = pkEvent->axisY;
        m_iSteeringMode = 1;
        m_iThrottleMode = 1;
        return;
    }
    InputEvent e = *pkEvent;
    // A digital joystick drives like keys: a deflection presses, the centre releases.
    if (m_iJoystickType == 0 && e.state == InputEvent::MOVED && e.action != 0)
        e.state = e.code != InputEvent::CODE_CENTRED ? InputEvent::PRESSED : InputEvent::RELEASED;
    const float fValue = std::fabs(AxisValue(e));
    auto Rate = [](float fNumerator, float fTime) { return fTime > 0.0f ? fNumerator / fTime : fNumerator * 1e6f; };
    switch (e.action) {
    case InputEvent::ACTION_ACCELERATE:
        if (e.state == InputEvent::RELEASED) {
            if (m_iThrottleMode == 0) {
                m_iThrottleMode = 4;
                m_fThrottleRate = Rate(-1.0f, p.time_full_throttle);
            } else if (m_iThrottleMode == 3) {
                m_iThrottleMode = 2;
            }
            if (m_iCarbMode == 3)
                EndBoostNow();
        } else if (e.state == InputEvent::PRESSED) {
            if (m_iThrottleMode == 1 || m_iThrottleMode == 4) {
                m_iThrottleMode = 0;
                m_fThrottleRate = Rate(1.0f, p.time_full_throttle);
            } else if (m_iThrottleMode == 2) {
                m_iThrottleMode = 3;
            }
            if (m_iCarbMode == 1)
                m_iCarbMode = 0;
            else if (m_iCarbMode == 2)
                BoostTest();
        } else {
            m_iThrottleMode = 1;
            m_fThrottle = fValue;
            if (m_iCarbMode == 2 && e.code != InputEvent::CODE_CENTRED)
                BoostTest();
            else if (m_iCarbMode == 3 && e.code == InputEvent::CODE_CENTRED)
                EndBoostNow();
        }
        break;
    case InputEvent::ACTION_BRAKE:
        if (e.state == InputEvent::RELEASED) {
            if (m_iThrottleMode == 2) {
                m_iThrottleMode = 4;
                m_fThrottleRate = Rate(5.0f, p.time_full_throttle);
            } else if (m_iThrottleMode == 3) {
                m_iThrottleMode = 0;
                m_fThrottleRate = Rate(1.0f, p.time_full_throttle);
            }
        } else if (e.state == InputEvent::PRESSED) {
            if (m_iThrottleMode == 0) {
                m_iThrottleMode = 3;
                m_fThrottleRate = Rate(-1.0f, p.time_full_brake);
            } else if (m_iThrottleMode == 1 || m_iThrottleMode == 4) {
                m_iThrottleMode = 2;
                m_fThrottleRate = Rate(-1.0f, p.time_full_brake);
            }
            if (m_iCarbMode == 2)
                m_iCarbMode = 0;
        } else {
            m_iThrottleMode = 1;
            m_fThrottle = -fValue;
            if (m_iCarbMode == 2 && e.code != InputEvent::CODE_CENTRED)
                m_iCarbMode = 0;
        }
        break;
    case InputEvent::ACTION_STEER_PLUS:
        if (e.state == InputEvent::RELEASED) {
            if (m_iSteeringMode == 0) {
                m_iSteeringMode = 3;
                m_fSteeringRate = Rate(-1.0f, p.time_return_center);
            }
        } else if (e.state == InputEvent::PRESSED) {
            m_iSteeringMode = 0;
            m_fSteeringRate = m_fSteering >= 0.0f ? Rate(1.0f, p.time_full_steering)
                                                  : Rate(p.counterbrake_factor, p.time_full_steering);
        } else {
            m_iSteeringMode = 1;
            m_fSteering = fValue;
        }
        break;
    case InputEvent::ACTION_STEER_MINUS:
        if (e.state == InputEvent::RELEASED) {
            if (m_iSteeringMode == 2) {
                m_iSteeringMode = 3;
                m_fSteeringRate = Rate(1.0f, p.time_return_center);
            }
        } else if (e.state == InputEvent::PRESSED) {
            m_iSteeringMode = 2;
            m_fSteeringRate = m_fSteering <= 0.0f ? Rate(-1.0f, p.time_full_steering)
                                                  : Rate(-p.counterbrake_factor, p.time_full_steering);
        } else {
            m_iSteeringMode = 1;
            m_fSteering = -fValue;
        }
        break;
    case InputEvent::ACTION_CARBURETTOR:
        if (e.state == InputEvent::PRESSED) {
            if (m_iCarbMode == 0 && m_fSpeed > p.carbu_speed_threshold) {
                m_iCarbMode = 1;
                m_fCarbSavedSpeed = m_fSpeed;
            }
        } else if (m_iCarbMode == 1) {
            m_iCarbMode = 2;
        }
        break;
    default:
        break;
    }
}

float CKartPhysics::GetSteeringAngle(float t, float fSteering)
{
    const KartPhysicsProperties& p = m_kProperties;
    // While the rear wheels are locked, full steering at any speed; after, the reference
    // speed falls back to the speed of full steering (where it starts).
    if (m_bRearLocked) {
        m_fSteerReference = p.max_speed + 5.0f;
    } else if (m_fSteerReference > p.max_speed_full_steering_angle) {
        m_fSteerReference -= (p.max_speed - p.max_speed_full_steering_angle) * t * 0.7692308f;
        m_fSteerReference = std::max(m_fSteerReference, p.max_speed_full_steering_angle);
    }
    const float v = m_fSteerReference * KMH;
    const float fSpeed = std::fabs(m_fSpeed);
    if (fSpeed <= v)
        return fSteering * p.max_steering_angle;
    const float q = v / fSpeed;
    return fSteering * p.max_steering_angle * q * q;
}

void CKartPhysics::SteeringRamp(float t)
{
    if (m_iSteeringMode != 1) {
        const float fNew = m_fSteering + m_fSteeringRate * t;
        if (m_iSteeringMode == 3 && (fNew == 0.0f || (fNew > 0.0f) == (m_fSteeringRate > 0.0f))) {
            m_fSteering = 0.0f;
            m_iSteeringMode = 1;
        } else {
            m_fSteering = fNew;
        }
        m_fSteering = std::clamp(m_fSteering, -1.0f, 1.0f);
    }
    if (m_pkCar)
        m_pkCar->SetSteering(GetSteeringAngle(t, m_fSteering));
}

void CKartPhysics::PreStep(float t)
{
    m_dClock += t;
    if (!m_pkCar)
        return;
    const KartPhysicsProperties& p = m_kProperties;
    if (m_iState != STATE_RECEIVED)
        m_fSpeed = m_pkCar->GetSpeed();
    switch (m_iState) {
    case STATE_DRIVEN:
    case STATE_DIRECT_GHOST:
    case STATE_DIRECT: {
        SteeringRamp(t);
        if (m_iThrottleMode != 1) {
            const float fNew = m_fThrottle + m_fThrottleRate * t;
            if (m_iThrottleMode == 4 && (fNew == 0.0f || (fNew > 0.0f) == (m_fThrottleRate > 0.0f))) {
                m_fThrottle = 0.0f;
                m_iThrottleMode = 1;
            } else {
                m_fThrottle = fNew;
            }
            m_fThrottle = std::clamp(m_fThrottle, -1.0f, 1.0f);
        }
        const float fGas = std::max(m_fThrottle, 0.0f);
        const float fBrake = std::max(-m_fThrottle, 0.0f);
        if (fBrake > 0.9f)
            m_bBrakeLatch = true;
        if (m_bBrakeLatch) {
            m_fBrakeHold += t;
            if (m_fBrakeHold > 0.2f && !m_bRearLocked) {
                m_pkCar->SetWheelLocked(2, true);
                m_pkCar->SetWheelLocked(3, true);
                m_bRearLocked = true;
                m_dLockTime = m_dClock;
            }
        } else {
            if (m_bRearLocked && m_dLockTime < m_dClock) {
                m_pkCar->SetWheelLocked(2, false);
                m_pkCar->SetWheelLocked(3, false);
                m_bRearLocked = false;
            }
            m_fBrakeHold = 0.0f;
        }
        UpdateEngine(fGas, fBrake, t);
        if (m_iCarbMode == 3 && m_dClock > m_dCarbEnd) {
            m_iCarbMode = m_iCategory == 0 ? 0 : 4;
            m_pkCar->EndBoost();
            m_dCarbEnd = 0.0;
        }
        const KitVec3 w = m_pkBody->GetAngularVelocity();
        const KitVec3 y = m_pkBody->ToWorldDirection({0.0f, 1.0f, 0.0f});
        const float fYaw = w.x * y.x + w.y * y.y + w.z * y.z;
        if (m_fSpeed < 2.0f * p.min_speed && m_fThrottle > 0.5f && std::fabs(m_fSteering) > 0.5f &&
            std::fabs(fYaw) < p.help_torque_rot_threshold && !m_bHeld &&
            m_kContacts.GetContactCount() != 0) {
            m_fHelpTimer += t;
            if (m_fHelpTimer > p.help_torque_time_threshold) {
                const float f = p.help_torque_value * m_fSteering;
                m_pkBody->AddAngularVelocity({y.x * f, y.y * f, y.z * f});
                m_fHelpTimer = 0.0f;
            }
        } else {
            m_fHelpTimer = 0.0f;
        }
        break;
    }
    case STATE_RECEIVED:
    case STATE_RECEIVED_GHOST:
        if (m_bReceived) {
            m_iWithoutReceive = 0;
            ApplyReceivedFrame();
            m_pkCar->SetSteering(GetSteeringAngle(t, m_fSteering));
        } else if (++m_iWithoutReceive > MAX_FRAMES_WITHOUT_RECEIVE && m_pkMotion) {
            m_pkMotion->SetOn(false);
        }
        m_bReceived = false;
        if (m_pkShadowTarget && m_pkMotion && m_kReceived.m_kPosition.y < m_pkShadowTarget[0].y)
            m_pkMotion->Snap(*m_pkBody);
        break;
    case STATE_HELD_AFTER_RESET:
        m_fState5 += t;
        UpdateEngine(0.0f, 0.0f, t);
        SteeringRamp(t);
        if (m_fState5 > HOLD_AFTER_RESET) {
            m_fState5 = 0.0f;
            SetState(STATE_DRIVEN);
            DeleteHold();
        }
        break;
    default:
        // Frozen and removed karts: nothing beyond the clock.
        break;
    }
}

void CKartPhysics::UpdateEngine(float fGas, float fBrake, float t)
{
    const KartPhysicsProperties& p = m_kProperties;
    if (!m_pkCar)
        return;
    if (m_bHeld) {
        const float fTop = p.max_engine_rpm_torque * 1.1f;
        if (fGas <= 0.0f)
            m_fRevTimer = std::max(std::min(m_fRevTimer, 3.0f) - 2.0f * t, 0.0f);
        else
            m_fRevTimer += t;
        if (m_fRpm <= p.max_engine_rpm_torque || m_bAI) {
            if (fGas > 0.0f)
                m_fRpm = std::min(m_fRpm + fTop * fGas / 27.0f, fTop);
            else
                m_fRpm = std::max(m_fRpm - fTop / 27.0f, 0.0f);
        } else if (fGas > 0.0f) {
            m_fRpm = (p.max_engine_rpm_torque - fTop) *
                         std::sin((m_fRevTimer - 3.0f) * 7.3919825069894f) + fTop;
        } else {
            m_fRpm = std::max(m_fRpm - fTop / 27.0f, 0.0f);
        }
        return;
    }
    auto Rpm = [&] {
        const float w = std::fabs(m_pkCar->GetWheelSpin(2)) + std::fabs(m_pkCar->GetWheelSpin(3));
        return p.GetGearRatio(m_iGear) * p.axle_ratio * w * 0.07957747f * 60.0f;
    };
    float fRpm = Rpm();
    while (fRpm > p.GetMaxEngineRpm(m_iGear) && m_iGear < p.nr_of_gears - 1) {
        ++m_iGear;
        fRpm = Rpm();
    }
    while (fRpm < p.GetMinEngineRpm(m_iGear) && m_iGear >= 1) {
        --m_iGear;
        fRpm = Rpm();
    }
    const bool bOverSpeed = std::fabs(m_fSpeed) > p.max_speed * KMH && fGas > 0.0f;
    if (fBrake != 0.0f || bOverSpeed) {
        const float F = fBrake != 0.0f ? fBrake : 0.05f;
        const float fWeight = (2.0f * (p.wheel_mass_front + p.wheel_mass_rear) + p.body_mass) * m_fGravity;
        for (int w = 0; w < 4; ++w) {
            const bool bFront = p.GetAxleOfWheel(w) == 0;
            float fTorque = (bFront ? p.brake_deceleration_front : p.brake_deceleration_rear) *
                            WheelRadius(w) * fWeight * F * 0.3f;
            if (!(m_pkCar->GetWheelSpin(w) > 0.0f) || m_fSpeed <= p.min_speed * 2.777778f) {
                fTorque = 0.0f;
                m_bBrakeLatch = true;
            }
            m_pkCar->SetWheelTorque(w, fTorque);
        }
    } else {
        // Driving lets the brake's latch go (the rear wheels unlock in the next step). A kart
        // standing with both pedals up is held by its wheels' rolling resistance.
        m_bBrakeLatch = false;
        float T = 0.0f;
        if (m_iCarbMode != 1) {
            const float P = p.GetGearRatio(0) * p.engine_power * p.axle_ratio * fGas * 0.0015915494f;
            const float CA = p.m_fCrownAccelFactor;
            const float CS = p.m_fCrownSpeedFactor;
            const float M = p.max_engine_rpm_torque;
            if (fRpm <= M / 3.0f) {
                const float x = p.ratio_x * fRpm / (M != 0.0f ? M : 1.0f);
                T = P * CA * (p.min_Torque + p.torque_factor * std::sin(3.14159265f * std::min(x, 1.5f)));
            } else {
                const float K = p.m_fCrownSlopeFactor * p.sigmoid_slope;
                const float R0 = p.ratio_x != 0.0f ? M / p.ratio_x * CA : 0.0f;
                const float A = (p.min_Torque - p.torque_factor) * CS * P;
                const float B = (p.min_Torque + p.torque_factor) * P * CA - A;
                float W = B * M / (P * p.torque_factor * p.ratio_x * 12.566371f);
                if (!std::isfinite(W))
                    W = 0.0f;
                // W × K of 0 (no gas, a curve with no slope) makes the sigmoid a step.
                T = A + B / (1.0f + std::exp((fRpm - R0) / (W * K)));
            }
            // Exactly at the step's revs the curve is 0 / 0: no torque.
            if (!std::isfinite(T))
                T = 0.0f;
        }
        m_pkCar->SetWheelTorque(0, 0.0f);
        m_pkCar->SetWheelTorque(1, 0.0f);
        m_pkCar->SetWheelTorque(2, -0.5f * T);
        m_pkCar->SetWheelTorque(3, -0.5f * T);
    }
    m_pkCar->Update();
    m_fRpm = fRpm;
}

void CKartPhysics::ApplyAspiration(float fDistance, bool bActive)
{
    float fForce = 0.0f;
    if (fDistance <= 6.0f && fDistance >= m_kProperties.aspiration_min_distance && bActive &&
        m_fThrottle > 0.0f) {
        const float e = GetMaxSpeed() * m_kProperties.aspiration_factor * m_kProperties.body_mass;
        fForce = e - fDistance * e / 6.0f;
    }
    if (m_pkCar)
        m_pkCar->SetAspirationForce(fForce);
}
