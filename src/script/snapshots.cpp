/*
 * Turns a game screen into plain data and back. A snapshot is keyed to the command the story rests
 * on, and restoring loads that scene again and puts the counter on that command, so that running
 * it afresh brings back the line or choice. For that reason the message and selection windows are
 * only reset here, not rebuilt. The song passes through the snapshot, but restoring does not use
 * it.
 */
#include "script/snapshots.h"

#include <algorithm>

#include "script/game_screen.h"
#include "visual/text_field.h"

namespace {

// The number goes back into NewCharacter when the character is rebuilt, so the two must agree on
// it.
int KindOf(const Character& character) {
  if (dynamic_cast<const HrCharacter*>(&character) != nullptr) return 1;
  if (dynamic_cast<const EmCharacter*>(&character) != nullptr) return 2;
  return 0;
}

CharacterSnapshot SnapshotOf(const Character* character) {
  CharacterSnapshot out;
  if (character == nullptr) return out;
  out.present = true;
  out.kind = KindOf(*character);
  out.name = character->name;
  out.x = character->x;
  out.y = character->y;
  out.visible = character->visible;
  out.mouthFrame = character->mouthFrame;
  out.eyePhase = character->eyePhase;
  out.frameCounter = character->frameCounter;
  return out;
}

// The saved fields are written after Load, so they win over whatever Load sets. Without a device
// Load is skipped and the rest is still restored.
void RebuildCharacter(GameScreen& game, int slot, const CharacterSnapshot& saved) {
  if (!saved.present) return;
  Character* character = NewCharacter(static_cast<uint16_t>(saved.kind));
  if (character == nullptr) return;
  if (game.device != nullptr) character->Load(*game.device);
  character->SetName(saved.name.c_str());
  character->x = saved.x;
  character->y = saved.y;
  character->visible = saved.visible;
  character->mouthFrame = saved.mouthFrame;
  character->eyePhase = saved.eyePhase;
  character->frameCounter = saved.frameCounter;
  game.characters[slot] = character;
}

}  // namespace

int RestingCommand(const GameScreen& game) {
  // While the story waits, the counter already stands past the command: at 8 the resting one is 7.
  // A counter of 0 gives -1, which the next test turns away before commands is indexed.
  const int index = game.programCounter - 1;
  if (game.waiting != 1 || index < 0 || index >= game.commandCount) return -1;
  const int kind = game.commands[index]->kind;
  if (kind == Selection && game.selectionWindow.closed == 0) return index;
  const int state = game.messageWindow.state;
  if (kind == Say && (state == Typing || state == Waiting || state == Starting)) return index;
  return -1;
}

bool TakeGameSnapshot(const GameScreen& game, int song, GameSnapshot* out) {
  const int index = RestingCommand(game);
  // On this path out is left untouched.
  if (index < 0) return false;
  *out = SnapshotAt(game, index, song);
  return true;
}

// Takes index as given, without a check: RestingCommand supplies it for a running game, and the
// warp search passes its own.
GameSnapshot SnapshotAt(const GameScreen& game, int index, int song) {
  GameSnapshot snapshot;
  snapshot.sceneName = game.sceneName;
  snapshot.commandIndex = index;
  snapshot.initEnded = game.initEnded;
  std::copy(std::begin(game.variables), std::end(game.variables), snapshot.variables);
  snapshot.conditionFlag = game.conditionFlag;
  snapshot.backgroundName = game.backgroundName;
  for (int slot = 0; slot < 5; ++slot) snapshot.characters[slot] = SnapshotOf(game.characters[slot]);
  snapshot.song = song;
  snapshot.messageHidden = game.messageWindow.visible == 0 ? 1 : 0;
  return snapshot;
}

bool SnapshotFitsItsScene(const GameSnapshot& snapshot) {
  // A separate screen does the trial load, so the running game keeps its scene if the snapshot
  // does not fit.
  GameScreen probe;
  const bool fits = probe.LoadScene(snapshot.sceneName.c_str()) && snapshot.commandIndex < probe.commandCount;
  probe.FreeScene();
  return fits;
}

bool RestoreGameSnapshot(GameScreen& game, const GameSnapshot& snapshot) {
  // The current scene stays when the saved one cannot be read back.
  if (!SnapshotFitsItsScene(snapshot) || !game.LoadScene(snapshot.sceneName.c_str())) return false;
  // Set on the resting command itself, not one past it as during waiting: a story that rested on 7
  // with the counter at 8 resumes with 7.
  game.programCounter = std::clamp(snapshot.commandIndex, 0, game.commandCount);
  game.waiting = 0;
  game.initEnded = snapshot.initEnded;
  std::copy(std::begin(snapshot.variables), std::end(snapshot.variables), game.variables);
  // What the scene began with is not saved: a reload from its top starts
  // from the variables as loaded.
  std::copy(std::begin(snapshot.variables), std::end(snapshot.variables), game.sceneVariables);
  game.conditionFlag = snapshot.conditionFlag;
  if (snapshot.backgroundName.empty()) {
    game.background.Release();
    game.backgroundName[0] = '\0';
  } else if (game.device != nullptr) {
    game.background.Load(*game.device, snapshot.backgroundName.c_str());
    CopyToTextField(game.backgroundName, sizeof game.backgroundName, snapshot.backgroundName.c_str());
  }
  for (int slot = 0; slot < 5; ++slot) RebuildCharacter(game, slot, snapshot.characters[slot]);
  game.selectionWindow.closed = 1;
  game.selectionWindow.hovered = -1;
  MessageWindow& message = game.messageWindow;
  // With waiting at 0 and this state, RestingCommand gives -1 until the command has run again, so
  // no new snapshot can be taken before then.
  message.state = Idle;
  message.fastForward = 0;
  message.waitTick = 0;
  message.waitFrame = 0;
  // Undoes the inversion made in SnapshotAt, where visible 0 is saved as messageHidden 1.
  message.visible = snapshot.messageHidden != 0 ? 0 : 1;
  return true;
}
