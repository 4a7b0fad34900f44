// Taking the game screen's place as a snapshot, and rebuilding it from one.
#pragma once

#include "story/game_snapshot.h"

class GameScreen;

// The command the story rests on: the index of the line being typed or
// waiting, or of the open choice; -1 when it is not resting.
int RestingCommand(const GameScreen& game);
// False when the story is not resting.
bool TakeGameSnapshot(const GameScreen& game, int song, GameSnapshot* out);
// The screen as a snapshot resting at command index, wherever it stands.
GameSnapshot SnapshotAt(const GameScreen& game, int index, int song);
// True when the snapshot's scene file loads and holds its command index.
bool SnapshotFitsItsScene(const GameSnapshot& snapshot);
// Rebuilds the screen (it must have been started) so that its next update
// runs the resting command again. False, with the screen unchanged, when
// the scene file cannot be loaded or the index lies outside it.
bool RestoreGameSnapshot(GameScreen& game, const GameSnapshot& snapshot);
