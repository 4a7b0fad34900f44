// The save and load screens: pages of nine slots in a 3x3 grid, each with
// its small picture, the time it was written and the scene's description
// in two rows; the load screen has a page before the first for the
// autosave and the quick save. The arrows move the highlight (Left/Right
// past the grid's edge turn the page), Page Up/Down and the page tabs turn
// it, Home/End go to the first and last slot, Return, Space, a digit or a
// click choose, Delete deletes. Overwriting a filled slot and deleting one
// are asked first.
#pragma once

#include <string>
#include <vector>

#include "base/game_numbers.h"
#include "player/confirm_question.h"
#include "player/layer_text.h"
#include "player/player_saves.h"
#include "story/story_layer.h"

class SaveScreen {
 public:
  enum class Kind { Save, Load };
  enum class Action { None, Close, Save, Load, Delete };
  struct Step {
    Action action = Action::None;
    std::string file;  // the save's file, as "slot12.sav"
    std::string name;  // the slot as players call it, CP949
  };

  // Opens on the page last shown (the first slot page for saving), with
  // the slots as they are on disk; saves must outlive the screen.
  void Open(Kind kind, const PlayerSaves& saves);
  // The page's slots read again, after a save was written or deleted.
  void Refresh();
  Kind Shown() const { return kind_; }
  int Page() const { return page_; }  // 0: the autosave and quick save's
  int Highlighted() const { return cell_; }
  bool Asking() const { return question_.Asking(); }
  Step Run(StoryKeys& keys);
  void Draw(LayerCanvas& canvas) const;

 private:
  struct SlotView {
    PlayerSaves::Found found = PlayerSaves::Found::Nothing;
    SaveRecord record;
  };

  int FirstPage() const { return kind_ == Kind::Load ? 0 : 1; }
  int CellCount() const;
  std::string FileOf(int cell) const;
  std::string NameOf(int cell) const;
  void TurnTo(int page, int cell);
  void MoveAcross(int step);
  void MoveDown(int step);
  void FollowMouse(StoryKeys& keys);
  int ClickedTab(POINT point) const;
  Step Choose(int cell);
  Step Answer(ConfirmQuestion::Answer answer);
  void AskAbout(Action action, const LayerText& question);
  void DrawTabs(LayerCanvas& canvas) const;
  void DrawCell(LayerCanvas& canvas, int cell) const;

  const PlayerSaves* saves_ = nullptr;
  Kind kind_ = Kind::Save;
  int page_ = 1;
  int cell_ = 0;
  SlotView views_[kSaveSlotsPerPage];
  POINT mouse_{-1, -1};  // where the pointer was at the last step
  ConfirmQuestion question_;
  Action asked_ = Action::None;  // what the open question is about, on cell_
};
