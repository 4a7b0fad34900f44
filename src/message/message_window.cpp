/*
 * Drives the dialogue box one update at a time and draws it from the state each update leaves
 * behind. Update turns Starting into Typing, lets RunTyping carry the text on, and leaves Waiting
 * for Idle once an advance is requested or pressed. Presses are cleared in g_keyState as they are
 * taken, so one press serves one purpose. Draw and AddLook read the same fields and mouse position
 * and must change together, since AddLook describes what Draw would show.
 */
#include "message/message_window.h"

#include <cstring>

#include "message/keyed_picture.h"
#include "platform/ddraw.h"
#include "render/render_device.h"
#include "shell/globals.h"
#include "shell/key_state.h"
#include "visual/text_field.h"

namespace {

constexpr const char kWindowFile[] = "data\\textwnd.bmp";
constexpr const char kButtonFile[] = "data\\textwnd_btn.bmp";
constexpr const char kWaitFile[] = "data\\textwnd_wait.bmp";
constexpr int kWaitFrames = 6;
constexpr int kWaitTicksPerFrame = 17;

bool TakePress(int key) {
  if (g_keyState.pressed[key] == 0) return false;
  g_keyState.pressed[key] = 0;
  return true;
}

// Enter, else Space, else the left button: one press at most per update.
bool TakeAdvancePress() { return TakePress(VK_RETURN) || TakePress(VK_SPACE) || TakePress(VK_LBUTTON); }

// PtInRect leaves out the right and bottom edges, so hideButtonRect answers to x 568 to 579 and y
// 371 to 382.
bool MouseIn(const RECT& rect) { return PtInRect(&rect, POINT{g_mouseX, g_mouseY}) != 0; }

void BlitPart(RenderDevice& device, const Picture& picture, RECT source, int x, int y) {
  if (picture.surface != nullptr) device.Blit(x, y, picture.surface, &source, DDBLTFAST_SRCCOLORKEY);
}

}  // namespace

MessageWindow::~MessageWindow() { Release(); }

int MessageWindow::Init(RenderDevice& device) {
  if (LoadKeyedPicture(windowPicture, device, kWindowFile) < 0) return E_FAIL;
  if (LoadKeyedPicture(buttonPicture, device, kButtonFile) < 0) return E_FAIL;
  return LoadKeyedPicture(waitPicture, device, kWaitFile);
}

// The texts in lines and speaker stay as they are; with state back at Idle, Draw shows no lines.
void MessageWindow::Release() {
  state = Idle;
  visible = 1;
  waitTick = 0;
  waitFrame = 0;
  fastForward = 0;
  advanceRequested = 0;
  stepBudget = kTypingBudget;
  charDelay = kTypingCharDelay;
  lastLine = 0;
  currentLine = 0;
  std::memset(typedBytes, 0, sizeof typedBytes);
  std::memset(lineBytes, 0, sizeof lineBytes);
  windowPicture.Release();
  buttonPicture.Release();
  waitPicture.Release();
}

int MessageWindow::Restore(RenderDevice& device) {
  if (windowPicture.Restore(device) < 0) return E_FAIL;
  if (buttonPicture.Restore(device) < 0) return E_FAIL;
  if (waitPicture.Restore(device) < 0) return E_FAIL;
  return 0;
}

// Names longer than the 63-byte slot are cut after their last whole
// character.
void MessageWindow::SetSpeaker(const char* name) { CopyToTextField(speaker, sizeof speaker, name); }

void MessageWindow::ClearSpeaker() { std::memset(speaker, 0, sizeof speaker); }

// Gives -1 from the Waiting case, even on the update that passes the line, and 0 otherwise. A
// hidden window or a held left button gives 0 while state is still Waiting.
int MessageWindow::Update() {
  if (visible == 0) {
    if (TakePress(VK_RBUTTON)) visible = 1;
    return 0;
  }
  // While the left button is down nothing else happens, wherever it is.
  if (g_keyState.held[VK_LBUTTON] != 0) {
    if (MouseIn(hideButtonRect)) visible = 0;
    return 0;
  }
  switch (state) {
    case Starting:
      state = Typing;
      return 0;
    case Typing:
      RunTyping();
      // Taken after RunTyping, so fastForward can first affect the typing of the next update.
      if (TakeAdvancePress()) fastForward = 1;
      return 0;
    case Waiting:
      if (TakeRequestedAdvance() || TakeAdvancePress()) {
        waitFrame = 0;
        state = Idle;
      } else {
        AnimateWaitIcon();
      }
      return -1;
    default:
      return 0;
  }
}

// A requested advance stands for a press of Enter, so one pending press
// of Enter goes with it.
bool MessageWindow::TakeRequestedAdvance() {
  if (advanceRequested == 0) return false;
  advanceRequested = 0;
  TakePress(VK_RETURN);
  return true;
}

// Copies all four byte counts, not just the current line's, and leaves state to the next update.
void MessageWindow::FinishLine() {
  std::memcpy(typedBytes, lineBytes, sizeof typedBytes);
  currentLine = lastLine;
}

void MessageWindow::AnimateWaitIcon() {
  const int tick = waitTick++;
  // Ticks 0 to 15 return here and tick 16 moves the icon on, so each frame lasts 17 updates and
  // the cycle of six lasts 102.
  if (tick < kWaitTicksPerFrame - 1) return;
  waitTick = 0;
  waitFrame = (waitFrame + 1) % kWaitFrames;
}

int MessageWindow::Draw(RenderDevice& device) {
  if (visible == 0) return 0;
  windowPicture.DrawAt(device, 34, 364);
  DrawHighlights(device);
  // The frames lie side by side, 29 pixels wide: waitFrame 2 copies columns 58 to 86.
  if (state == Waiting) BlitPart(device, waitPicture, RECT{29 * waitFrame, 0, 29 * waitFrame + 29, 24}, 577, 443);
  if (state == Typing || state == Waiting) DrawLines(device);
  return 0;
}

void MessageWindow::AddLook(FrameLook* look) const {
  look->Add(visible);
  if (visible == 0) return;
  const int lit = MouseIn(hideButtonRect) ? 1 : MouseIn(secondButtonRect) ? 2 : 0;
  look->Add(windowPicture.surface, waitPicture.surface, buttonPicture.surface, lit, state);
  if (state == Waiting) look->Add(waitFrame);
  if (state == Typing || state == Waiting) look->Add(speaker, currentLine, typedBytes, lines);
}

// The buttons light up under the mouse, pressed or not.
void MessageWindow::DrawHighlights(RenderDevice& device) {
  if (MouseIn(hideButtonRect)) {
    BlitPart(device, buttonPicture, RECT{0, 0, 16, 14}, 567, 370);
  } else if (MouseIn(secondButtonRect)) {
    BlitPart(device, buttonPicture, RECT{17, 0, 34, 14}, 584, 370);
  }
}
