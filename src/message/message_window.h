// The dialogue box along the bottom of the game screen: speaker, up to four
// typed-out lines, a wait mark, and a hide button.
#pragma once

#include "base/frame_look.h"
#include "base/game_numbers.h"
#include "platform/win32.h"
#include "visual/picture.h"

class RenderDevice;

enum MessageState { Idle = 0, Starting = 10, Typing = 11, Waiting = 12 };

class MessageWindow {
 public:
  MessageWindow() = default;
  virtual ~MessageWindow();

  int Init(RenderDevice& device);
  int Update();
  int Draw(RenderDevice& device);
  // Adds what Draw shows.
  void AddLook(FrameLook* look) const;
  void Release();
  int Restore(RenderDevice& device);
  void SetSpeaker(const char* name);
  void ClearSpeaker();
  void SetText(const char* text);
  int TypeStep(int line);
  void DrawLines(RenderDevice& device);
  // The line being typed shows whole; the next update finds it done.
  void FinishLine();
  // The next update passes a finished line as an advance press would.
  void RequestAdvance() { advanceRequested = 1; }

  int state = Idle;
  int visible = 1;
  int waitTick = 0;
  int waitFrame = 0;
  int fastForward = 0;
  int advanceRequested = 0;  // pending, as a press is, until an update passes the line
  int stepBudget = kTypingBudget;
  int charDelay = kTypingCharDelay;
  int currentLine = 0;
  int lastLine = 0;
  int typedBytes[4] = {0, 0, 0, 0};
  int lineBytes[4] = {0, 0, 0, 0};
  char lines[4][64] = {};
  char shownText[64] = {};
  char speaker[64] = {};
  Picture windowPicture;
  Picture waitPicture;
  Picture buttonPicture;
  RECT hideButtonRect{568, 371, 580, 383};
  RECT secondButtonRect{588, 371, 600, 383};

 private:
  void RunTyping();
  bool TakeRequestedAdvance();
  void AnimateWaitIcon();
  void DrawHighlights(RenderDevice& device);
};
