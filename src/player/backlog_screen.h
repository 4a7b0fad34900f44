// The backlog: the lines the story passed, the speaker's name over each,
// on an opaque panel. Scrolled by wheel, arrows, Page Up/Down and
// Home/End; Return on the highlighted line or a click on a line asks to go
// back to it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "story/story_layer.h"

class BacklogScreen {
 public:
  static constexpr size_t kKeptLines = 200;

  // A line the story passed, with the id of its place in the rollback.
  void Add(const StoryLine& line, int place);
  // The story went back to the place: the lines after it were never passed.
  void DropAfter(int place);
  void Clear();
  // Opens at the newest lines, the newest highlighted.
  void Open();

  struct Step {
    bool closed = false;
    int chosenPlace = -1;  // the place of the line chosen, -1 for none
  };
  // One step while open.
  Step Run(StoryKeys& keys);
  void Draw(LayerCanvas& canvas) const;

 private:
  struct Entry {
    StoryLine line;
    int place;
  };
  struct Row {
    std::string text;
    int entry;  // -1 for the blank row between lines
    bool speaker;
  };
  std::vector<Row> Rows() const;
  void Scroll(const std::vector<Row>& rows, int move);
  void Reveal(const std::vector<Row>& rows);
  int EntryUnder(const std::vector<Row>& rows, POINT point) const;

  std::deque<Entry> entries_;
  int top_ = 0;
  int chosen_ = 0;  // the entry highlighted
};
