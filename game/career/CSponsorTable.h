// CSponsorTable: the career's sponsors of each kart class (read from
// "data/championnat/sponsors.txt"), the random offers and withdrawals steered by a kart's
// market value, their payments for podiums and poles, and the queue of sponsor screens
// to show after a race.
#pragma once

#include <string>
#include <vector>

class KartRecord;

constexpr const char* SPONSORS_PATH = "data/championnat/sponsors.txt";
constexpr int SPONSOR_CLASS_COUNT = 3;
constexpr int MAX_SPONSORS_PER_CLASS = 5;
constexpr int SPONSOR_QUEUE_SIZE = 6;
constexpr const char* SPONSOR_OFFER_CONTAINER = "container_carriere_offre_commandite";
constexpr const char* SPONSOR_WITHDRAWAL_CONTAINER = "container_carriere_retrait_commandite";

struct CSponsorRecord {
    int PoleBonus = 0;
    int Pay[3] = {};
    std::string Name;
};

class CSponsorTable {
public:
    // Reads the file; a class whose count lies outside 0-5 keeps 0-5 (the records beyond
    // five are read and dropped), a record cut short ends the reading with a "LOAD ERROR"
    // line and what was read stays. A missing file leaves every class without sponsors.
    // Answers whether the whole file was read.
    bool ReadSponsors(const char* pcPath = SPONSORS_PATH);

    // After a race: a draw in 0-0.99 withdraws a sponsor (negative market value) or,
    // below the market value, brings one. The player's queue is emptied first.
    void Review(KartRecord& kKart, int iClass, bool bPlayer);
    void Offer(float fDraw, int iClass, KartRecord& kKart, bool bPlayer);
    void Withdraw(float fDraw, int iClass, KartRecord& kKart, bool bPlayer);
    void QueueOffer(int iSlot, int iClass);
    // Every backing sponsor pays its place money for places 0-2 (nothing otherwise).
    void PayForPlace(KartRecord& kKart, int iClass, int iPlace) const;
    void PayPolePosition(KartRecord& kKart, int iClass) const;
    std::vector<const CSponsorRecord*> ListSponsors(int iClass) const;

    int GetSponsorCount(int iClass) const;
    // Null outside the class's count.
    const CSponsorRecord* GetSponsor(int iSlot, int iClass) const;
    void SetSponsor(int iSlot, int iClass, const CSponsorRecord& kRecord);
    void SetSponsorCount(int iClass, int iCount);

    // The sponsor screens' queue.
    bool Pending = false;
    int QueueCount = 0;
    int QueuePosition = 0;
    std::string ContainerName;
    const CSponsorRecord* Queue[SPONSOR_QUEUE_SIZE] = {};

    void ClearQueue();

private:
    void Enqueue(const char* pcContainer, const CSponsorRecord* pkRecord);

    // Record 3 x slot + class; the three spares after them.
    CSponsorRecord m_akRecords[MAX_SPONSORS_PER_CLASS * SPONSOR_CLASS_COUNT + SPONSOR_CLASS_COUNT];
    int m_aiCount[SPONSOR_CLASS_COUNT] = {};
};

// The pole bonus label of a payment.
constexpr const char* POLE_POSITION_TEXT = "Pole position";
