// KartPhysicsProperties: a kart's physical tuning, read from the kart property files of
// its class (script-object format) and adjusted for a career kart's parts.
#pragma once

#include "game/race/IKartRecordParts.h"
#include "game/shell/Anything.h"

#include <string>

// Every key of the property files, in binding order: X(member, "key", kind) with kind F
// (float), I (int), B (bool) or L (list of floats).
#define KART_PHYSICS_KEYS(X)                                                                \
    X(body_mass, "body_mass", F) X(body_friction_factor, "body_friction_factor", F)         \
    X(body_elasticity, "body_elasticity", F)                                                \
    X(body_speed_damp_factor, "body_speed_damp_factor", F)                                  \
    X(body_rot_speed_damp_factor_x, "body_rot_speed_damp_factor_x", F)                      \
    X(body_rot_speed_damp_factor_y, "body_rot_speed_damp_factor_y", F)                      \
    X(body_rot_speed_damp_factor_z, "body_rot_speed_damp_factor_z", F)                      \
    X(body_rot_inertia_factor_x, "body_rot_inertia_factor_x", F)                            \
    X(body_rot_inertia_factor_y, "body_rot_inertia_factor_y", F)                            \
    X(body_rot_inertia_factor_z, "body_rot_inertia_factor_z", F)                            \
    X(body_mass_center_override_x, "body_mass_center_override_x", F)                        \
    X(body_mass_center_override_y, "body_mass_center_override_y", F)                        \
    X(body_mass_center_override_z, "body_mass_center_override_z", F)                        \
    X(body_extra_gravity, "body_extra_gravity", F)                                          \
    X(body_counter_torque_factor, "body_counter_torque_factor", F)                          \
    X(body_fast_turn_factor, "body_fast_turn_factor", F)                                    \
    X(wheel_radius_factor, "wheel_radius_factor", F)                                        \
    X(wheel_mass_front, "wheel_mass_front", F) X(wheel_mass_rear, "wheel_mass_rear", F)     \
    X(wheel_elasticity_front, "wheel_elasticity_front", F)                                  \
    X(wheel_elasticity_rear, "wheel_elasticity_rear", F)                                    \
    X(wheel_rot_inertia_front, "wheel_rot_inertia_front", F)                                \
    X(wheel_rot_inertia_rear, "wheel_rot_inertia_rear", F)                                  \
    X(wheel_rot_speed_damp_factor_front, "wheel_rot_speed_damp_factor_front", F)            \
    X(wheel_rot_speed_damp_factor_rear, "wheel_rot_speed_damp_factor_rear", F)              \
    X(wheel_friction_factor_front, "wheel_friction_factor_front", F)                        \
    X(wheel_friction_factor_rear, "wheel_friction_factor_rear", F)                          \
    X(wheel_friction_factor_front_x, "wheel_friction_factor_front_x", F)                    \
    X(wheel_friction_factor_rear_x, "wheel_friction_factor_rear_x", F)                      \
    X(wheel_friction_x_enabled, "wheel_friction_x_enabled", B)                              \
    X(spring_length, "spring_length", F)                                                    \
    X(stabilizer_constant_front, "stabilizer_constant_front", F)                            \
    X(stabilizer_constant_rear, "stabilizer_constant_rear", F)                              \
    X(max_steering_angle, "max_steering_angle", F)                                          \
    X(max_speed_full_steering_angle, "max_speed_full_steering_angle", F)                    \
    X(dual_slope_x_value, "dual_slope_x_value", F)                                          \
    X(dual_slope_y_value, "dual_slope_y_value", F) X(engine_power, "engine_power", F)       \
    X(max_engine_rpm_torque, "max_engine_rpm_torque", F)                                    \
    X(max_engine_rpm, "max_engine_rpm", L) X(min_engine_rpm, "min_engine_rpm", L)           \
    X(brake_deceleration_front, "brake_deceleration_front", F)                              \
    X(brake_deceleration_rear, "brake_deceleration_rear", F) X(min_speed, "min_speed", F)   \
    X(max_speed, "max_speed", F) X(axle_ratio, "axle_ratio", F)                             \
    X(nr_of_gears, "nr_of_gears", I) X(gear_ratio, "gear_ratio", L)                         \
    X(carbu_boost_duration, "carbu_boost_duration", F)                                      \
    X(carbu_acc_factor, "carbu_acc_factor", F)                                              \
    X(carbu_low_speed_percent, "carbu_low_speed_percent", F)                                \
    X(carbu_speed_threshold, "carbu_speed_threshold", F)                                    \
    X(aspiration_factor, "aspiration_factor", F)                                            \
    X(aspiration_min_distance, "aspiration_min_distance", F)                                \
    X(help_torque_time_threshold, "help_torque_time_threshold", F)                          \
    X(help_torque_rot_threshold, "help_torque_rot_threshold", F)                            \
    X(help_torque_value, "help_torque_value", F) X(avg_energy, "avg_energy", F)             \
    X(threshold_factor, "threshold_factor", F) X(min_Torque, "min_Torque", F)               \
    X(torque_factor, "torque_factor", F) X(ratio_x, "ratio_x", F)                           \
    X(sigmoid_slope, "sigmoid_slope", F) X(crown_teeth, "crown_teeth", F)                   \
    X(axis_width_factor, "axis_width_factor", F)                                            \
    X(axis_width_front, "axis_width_front", F) X(axis_width_rear, "axis_width_rear", F)     \
    X(mc_force_factor, "mc_force_factor", F) X(mc_damp_factor, "mc_damp_factor", F)         \
    X(mc_torque_factor, "mc_torque_factor", F)                                              \
    X(mc_angular_damp_factor, "mc_angular_damp_factor", F)                                  \
    X(mc_max_trans_factor, "mc_max_trans_factor", F)                                        \
    X(mc_max_torque_factor, "mc_max_torque_factor", F)                                      \
    X(time_full_throttle, "time_full_throttle", F)                                          \
    X(time_full_brake, "time_full_brake", F)                                                \
    X(time_full_steering, "time_full_steering", F)                                          \
    X(time_return_center, "time_return_center", F)                                          \
    X(counterbrake_factor, "counterbrake_factor", F)                                        \
    X(Tires_Hard_1, "Tires.Hard.1", F) X(Tires_Hard_2, "Tires.Hard.2", F)                   \
    X(Tires_Hard_DamageSpeed, "Tires.Hard.DamageSpeed", F)                                  \
    X(Tires_Soft_1, "Tires.Soft.1", F) X(Tires_Soft_2, "Tires.Soft.2", F)                   \
    X(Tires_Soft_DamageSpeed, "Tires.Soft.DamageSpeed", F)                                  \
    X(Tires_Rain_1, "Tires.Rain.1", F) X(Tires_Rain_2, "Tires.Rain.2", F)                   \
    X(Tires_Rain_DamageSpeed, "Tires.Rain.DamageSpeed", F)                                  \
    X(Tires_Pressure_Friction, "Tires.Pressure.Friction", F)                                \
    X(Tires_Pressure_DamageSpeed, "Tires.Pressure.DamageSpeed", F)                          \
    X(Tires_Damage_Friction, "Tires.Damage.Friction", F)                                    \
    X(Tires_Damage_Inertia, "Tires.Damage.Inertia", F)                                      \
    X(Tires_Damage_Damp, "Tires.Damage.Damp", F)                                            \
    X(Tires_Damage_MaxPercent, "Tires.Damage.MaxPercent", F)                                \
    X(Crown_Speed_Factor, "Crown.Speed.Factor", L)                                          \
    X(Crown_Accel_Factor, "Crown.Accel.Factor", L)                                          \
    X(Crown_Slope_Factor, "Crown.Slope.Factor", L)                                          \
    X(Crown_MaxRpmTorque, "Crown.MaxRpmTorque", L)                                          \
    X(Frame_Percent_MaxTranslate, "Frame.Percent.MaxTranslate", F)                          \
    X(Frame_Rigidity_Inertia, "Frame.Rigidity.Inertia", F)                                  \
    X(Frame_Rigidity_Damp, "Frame.Rigidity.Damp", F)                                        \
    X(Frame_Rigidity_Elasticity, "Frame.Rigidity.Elasticity", F)                            \
    X(Frame_Damage_Inertia, "Frame.Damage.Inertia", F)                                      \
    X(Frame_Damage_MaxPercent, "Frame.Damage.MaxPercent", F)                                \
    X(Frame_Damage_HitFactor, "Frame.Damage.HitFactor", F)                                  \
    X(Brakes_Damage_Deceleration, "Brakes.Damage.Deceleration", F)                          \
    X(Brakes_Damage_HitFactor, "Brakes.Damage.HitFactor", F)                                \
    X(Brakes_Damage_MaxPercent, "Brakes.Damage.MaxPercent", F)                              \
    X(Engine_Damage_RpmThreshold, "Engine.Damage.RpmThreshold", F)                          \
    X(Engine_Damage_HitFactor, "Engine.Damage.HitFactor", F)                                \
    X(Engine_Damage_MaxPercent, "Engine.Damage.MaxPercent", F)                              \
    X(Engine_Damage_Power, "Engine.Damage.Power", F)                                        \
    X(Pipes_Front_Gain, "Pipes.Front.Gain", F) X(Pipes_Rear_Gain, "Pipes.Rear.Gain", F)

// What a kart's property files are picked by.
struct KartPropertyRequest {
    int m_iCategory = 0;           // 0 = 100cc, 1 = 125cc, 2 = 250cc
    bool m_bAI = false;
    bool m_bCareer = false;
    int m_iPreferredPrebuilt = 0;  // the profile's preferred prebuilt kart of the category
    float m_fFrontWheelSize = 0.0f;
    float m_fRearWheelSize = 0.0f;
    std::string m_kFolder = "data/scripts/kartphysics/";
};

class KartPhysicsProperties : public Anything {
public:
    static constexpr int KEY_COUNT = 113;
    static constexpr int LIST_GROW_STEP = 25;
    static constexpr int FIRST_CROWN_TEETH = 78;

    KartPhysicsProperties();
    ~KartPhysicsProperties() override = default;
    const char* GetClassName() const override { return "KartPhysicsProperties"; }

    // Reads the common file, the class file (player or AI) and, for a player's kart that is
    // not the career kart, the preferred prebuilt kart, each strictly into this record
    // (later files override, lists included); then the wheel radii and the unit conversions. False, with a
    // message naming the file and the fault, when a file cannot be read or the values
    // cannot make a kart (a mass not above zero, no gears, gear lists shorter than the
    // gear count, empty crown lists...): the race load must stop.
    bool LoadProperties(const KartPropertyRequest& kRequest, std::string& kError);
    // Loads one file strictly; false with a message when it cannot be opened or parsed.
    bool LoadOne(const std::string& kPath, std::string& kError);
    // The checks LoadProperties makes after reading; usable alone on a loaded record.
    bool Validate(std::string& kError) const;

    // The career player's kart set-up (before the crown lookup).
    void ApplyKartRecord(IKartRecordParts& kRecord, bool bBadWeather);
    // Picks the crown entries for crown_teeth: the rpm of maximum torque, the speed,
    // acceleration and slope factors (kept here and written into the record when given). A
    // teeth value outside the lists is clamped to them with a "LOAD ERROR" line.
    void ApplyCrown(IKartRecordParts* pkRecord);

    // Read-only views.
    float GetMaxSpeed() const { return max_speed * 0.2777778f; }
    float GetRpmScale() const { return max_engine_rpm_torque * 1.5f; }
    int GetGearCount() const { return nr_of_gears; }
    // Per-gear values with the gear clamped to the lists.
    float GetGearRatio(int iGear) const { return ListValue(gear_ratio, iGear); }
    float GetMaxEngineRpm(int iGear) const { return ListValue(max_engine_rpm, iGear); }
    float GetMinEngineRpm(int iGear) const { return ListValue(min_engine_rpm, iGear); }
    static float ListValue(const ScriptArray<float>& kList, int iIndex);

    int GetWheelCount() const { return m_iWheelCount; }
    int GetAxleCount() const { return m_iAxleCount; }
    int GetAxleOfWheel(int iWheel) const { return (m_iAxleCount * iWheel) / m_iWheelCount; }
    const std::string& GetLastFile() const { return m_kLastFile; }

#define KART_PHYSICS_MEMBER_F(name) float name = 0.0f;
#define KART_PHYSICS_MEMBER_I(name) int name = 0;
#define KART_PHYSICS_MEMBER_B(name) bool name = false;
#define KART_PHYSICS_MEMBER_L(name) ScriptArray<float> name{LIST_GROW_STEP};
#define KART_PHYSICS_MEMBER(name, key, kind) KART_PHYSICS_MEMBER_##kind(name)
    KART_PHYSICS_KEYS(KART_PHYSICS_MEMBER)
#undef KART_PHYSICS_MEMBER

    // Derived on load and during set-up.
    float m_fFrontWheelRadius = 0.0f;
    float m_fRearWheelRadius = 0.0f;
    float m_afTyreFactor[2] = {1.0f, 1.0f};  // front, rear (career karts)
    float m_fCrownSpeedFactor = 1.0f;
    float m_fCrownAccelFactor = 1.0f;
    float m_fCrownSlopeFactor = 1.0f;

private:
    int m_iWheelCount = 4;
    int m_iAxleCount = 2;
    std::string m_kLastFile;
};
