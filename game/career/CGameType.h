// CGameType: the object that sequences the races of the current game. The game types
// themselves come with their own classes; the game objects only create and delete the
// current one through a factory that the program (or a test) installs.
#pragma once

#include <functional>
#include <memory>

class CGameType {
public:
    virtual ~CGameType() = default;
};

// Creates the game type of a game-type code (0-3, 5-7); null for codes without one.
using GameTypeFactory = std::function<std::unique_ptr<CGameType>(int iGameTypeCode)>;
void SetGameTypeFactory(GameTypeFactory kFactory);

// The process-wide current game type (null when none).
CGameType* GetCurrentGameType();
// Deletes the current game type and, unless the code has none, creates the one of the
// code through the factory.
void ReplaceCurrentGameType(int iGameTypeCode);
