// CSessionLobbyListener: each lobby event to its operation of the session controller.
#include "game/net/CSessionLobbyListener.h"

#include "game/net/CMultiSession.h"

void CSessionLobbyListener::OnNetworkFailure() { m_pkSession->ShowStatePopup(); }
void CSessionLobbyListener::OnServerFound(const CNetServerInfo& kInfo) { m_pkSession->AddFoundServerRow(kInfo); }
void CSessionLobbyListener::OnConnectionFailed() { m_pkSession->ShowStatePopup(); }
void CSessionLobbyListener::OnConnectionLost() { m_pkSession->ShowStatePopup(); }
void CSessionLobbyListener::OnPlayerJoined(const CNetPlayerEntry& kEntry) { m_pkSession->OnPlayerJoined(kEntry); }
void CSessionLobbyListener::OnPlayerLeft(int iKartNumber) { m_pkSession->OnPlayerLeft(iKartNumber); }
void CSessionLobbyListener::OnChat(int iKartNumber, const std::string& kText) { m_pkSession->OnChatMessage(iKartNumber, kText); }
void CSessionLobbyListener::OnGameSettings(const CNetGameSettings& kSettings) { m_pkSession->OnGameSettings(kSettings); }
void CSessionLobbyListener::OnProfileUpdate(const CPilotProfile& kProfile) { m_pkSession->OnPlayerProfileChanged(kProfile); }
void CSessionLobbyListener::OnRaceSetup(const CNetPlayerList& kPlayers) { m_pkSession->OnRaceSetup(kPlayers); }
void CSessionLobbyListener::OnRaceClock(float fClock) { m_pkSession->OnRaceClock(fClock); }
void CSessionLobbyListener::OnPlayerLoaded(int iKartNumber) { m_pkSession->MarkSlotLoaded(iKartNumber); }
void CSessionLobbyListener::OnBackToLobby() { m_pkSession->OnSessionEvent(); }
