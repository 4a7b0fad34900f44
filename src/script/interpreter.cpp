// Running one scene command.
#include <cstdarg>
#include <cstdio>

#include "base/game_numbers.h"
#include "base/shown_path.h"
#include "music/music_player.h"
#include "script/game_screen.h"
#include "script/script_texts.h"
#include "visual/text_field.h"

// The result becomes the screen's waiting: 1 for a line or a choice, 0 for the rest. The counter
// is not advanced here; only a skipping condition moves it, and Update adds the normal step.
int GameScreen::ExecuteCommand() {
  if (programCounter < 0 || programCounter >= commandCount) return 0;
  const ScriptCommand& command = *commands[programCounter];
  switch (command.kind) {
    case LoadChar:
      RunLoadChar(static_cast<const LoadCharCommand&>(command));
      return 0;
    case LoadBg: {
      const char* fileName = static_cast<const LoadBgCommand&>(command).fileName.c_str();
      // The name is kept even when there is no device to load on, since saves and ReloadPictures
      // go by it.
      CopyToTextField(backgroundName, sizeof backgroundName, fileName);
      if (device != nullptr) background.Load(*device, fileName);
      return 0;
    }
    case InitEnd:
      initEnded = 1;
      return 0;
    case Appear:
      RunAppear(static_cast<const AppearCommand&>(command));
      return 0;
    case Say:
      RunSay(static_cast<const SayCommand&>(command));
      return 1;
    case MidPlay:
      // Without a player the command does nothing and the story goes on.
      if (MusicPlayer* player = musicPlayer) {
        player->Stop();
        player->Play(static_cast<const MidPlayCommand&>(command).song);
      }
      return 0;
    case Selection:
      RunSelection(static_cast<const SelectionCommand&>(command));
      return 1;
    // Besides the variables and conditions this takes ##loadwav, ##appearpan, ##face, ##fadeinout,
    // ##wavout and ##autosave, which end there without effect.
    default:
      RunVariableOrCondition(command);
      return 0;
  }
}

void GameScreen::RunLoadChar(const LoadCharCommand& command) {
  if (command.slot >= kCharacterSlots) {
    NoteForAuthor(command, "##loadchar slot %u is above %d; ignored", command.slot, kCharacterSlots - 1);
    return;
  }
  // A reference to the array element, so the old character is deleted and the new pointer stored
  // in one place. If creation fails the slot holds null, which ##appear, ##say and the drawing
  // loops all test for.
  Character*& slot = characters[command.slot];
  delete slot;
  slot = NewCharacter(command.type);
  if (slot == nullptr) {
    NoteForAuthor(command, "out of memory for the character; ignored");
    return;
  }
  if (device != nullptr) slot->Load(*device);
  slot->SetName(command.name.c_str());
}

void GameScreen::RunAppear(const AppearCommand& command) {
  if (command.slot >= kCharacterSlots) {
    NoteForAuthor(command, "##appear slot %u is above %d; ignored", command.slot, kCharacterSlots - 1);
    return;
  }
  Character* character = characters[command.slot];
  // An empty slot is passed over without a note, unlike a slot number out of range.
  if (character == nullptr) return;
  character->x = command.x;
  character->y = command.y;
  character->visible = command.visible;
}

void GameScreen::RunSay(const SayCommand& command) {
  // Tested first because 100, the player, would also pass the next test for numbers beyond the
  // slots. Every branch sets or clears the speaker, so the name from the line before cannot
  // remain.
  if (command.speaker == 100) {
    messageWindow.SetSpeaker(kPlayerName);
  } else if (command.speaker >= kCharacterSlots) {
    messageWindow.ClearSpeaker();
  } else if (Character* character = characters[command.speaker]) {
    messageWindow.SetSpeaker(character->name);
    // Stays set until UpdateMessageWindow clears it for all characters, or the scene is reloaded.
    character->talking = 1;
  } else {
    NoteForAuthor(command, "##say speaker slot %u holds no character; no name shown", command.speaker);
    messageWindow.ClearSpeaker();
  }
  messageWindow.SetText(command.text.c_str());
}

void GameScreen::RunSelection(const SelectionCommand& command) {
  if (command.count != 2 && command.count != 3) {
    NoteForAuthor(command, "##selection count %u is not 2 or 3; the story cannot go on", command.count);
  }
  // All three texts are passed whatever the count. With a count of 2 the parser filled only the
  // first two, so the third is empty.
  selectionWindow.SetChoices(command.count, command.choices[0].c_str(), command.choices[1].c_str(),
                             command.choices[2].c_str());
}

void GameScreen::NoteForAuthor(const ScriptCommand& command, const char* format, ...) const {
  if (quiet) return;
  // The line is written in three parts, place, message and newline, so a format passed in needs no
  // newline of its own.
  std::fprintf(stderr, "lirae: %s:%d: ", ShownPath(sceneName).c_str(), command.sourceLine);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
}
