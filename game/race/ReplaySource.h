// IReplaySource: what the replay recorder reads of the race game (its karts in slot order
// with their current frames, the slot-to-kart map, the race clock); and the race game's
// own form of it.
#pragma once

class CRaceGame;
class CReplayFrame;

class IReplaySource {
public:
    virtual ~IReplaySource() = default;
    virtual int GetKartCount() const = 0;
    // The kart's current frame; null outside the karts.
    virtual const CReplayFrame* GetKartFrame(int iSlot) const = 0;
    virtual int KartOfSlot(int iSlot) const = 0;
    virtual float GetRaceClock() const = 0;
};

class CRaceGameReplaySource : public IReplaySource {
public:
    void SetRaceGame(const CRaceGame* pkGame) { m_pkGame = pkGame; }
    const CRaceGame* GetRaceGame() const { return m_pkGame; }

    int GetKartCount() const override;
    const CReplayFrame* GetKartFrame(int iSlot) const override;
    int KartOfSlot(int iSlot) const override;
    float GetRaceClock() const override;

private:
    const CRaceGame* m_pkGame = nullptr;
};
