// NiIKMaster: the goals and the solver of one inverse-kinematics chain, and the chain of
// joints in solving order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKSolver.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiRef.h"

class NiIKController;

class NiIKMaster : public NiObject {
    NI_DECLARE_CLASS(NiIKMaster)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum ChainOrder : uint32_t { ORDER_MIXED = 0, ORDER_INCREASING = 1, ORDER_DECREASING = 2 };
    static constexpr float DEFAULT_TOLERANCE = 0.1f;

    NiIKMaster() = default;
    // Takes the solver and becomes its master.
    explicit NiIKMaster(NiIKSolver* pkSolver) { SetSolver(pkSolver); }
    ~NiIKMaster() override;

    NiIKSolver* GetSolver() const { return m_spSolver; }
    void SetSolver(NiIKSolver* pkSolver);
    uint32_t GetGoalCount() const { return static_cast<uint32_t>(m_kGoals.size()); }
    NiIKGoal* GetGoal(uint32_t i) const { return i < m_kGoals.size() ? m_kGoals[i].Get() : nullptr; }
    void AddGoal(NiIKGoal* pkGoal) { m_kGoals.emplace_back(pkGoal); }
    NiIKController* GetRootController() const { return m_pkRootController; }
    void SetRootController(NiIKController* pkController) { m_pkRootController = pkController; }
    const std::vector<NiIKController*>& GetChain() const { return m_kChain; }
    std::vector<NiIKController*>& Chain() { return m_kChain; }
    uint32_t GetChainOrder() const { return m_uiChainOrder; }
    void SetChainOrder(uint32_t uiOrder) { m_uiChainOrder = uiOrder; }

    // Runs the solver when the chain has a root.
    virtual void Solve(float fTime);
    // Largest squared position and orientation error over the goals.
    void MaxErrors(float& rfPosition, float& rfOrientation) const;
    // Appends the joints below pkController (children first) and then pkController to
    // the chain; answers the order of the chain indices so far (3: not known yet).
    uint32_t CollectChain(NiIKController* pkController, uint32_t uiOrderSoFar);

    // Masters are shared by copies.
    NiObject* CreateCopy() override { return this; }
    // Record: tolerances, goal ids, solver id, root id, chain ids, chain order.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // Drops links to joints that the file's top-level objects do not hold.
    void AfterLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Tolerances, goal counts, solvers, root controllers (their controller part only: a
    // joint compares its master in turn), chain counts and order.
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fPositionTolerance = DEFAULT_TOLERANCE;
    float m_fOrientationTolerance = DEFAULT_TOLERANCE;

private:
    friend class NiIKController;  // a joint going away leaves the chain
    std::vector<NiRef<NiIKGoal>> m_kGoals;
    NiRef<NiIKSolver> m_spSolver;
    NiIKController* m_pkRootController = nullptr;
    std::vector<NiIKController*> m_kChain;
    uint32_t m_uiChainOrder = ORDER_MIXED;
};
