// The thread's message queue: posted messages in order, the quit message,
// and the host's events pulled in when the queue runs dry.
#include <algorithm>
#include <deque>

#include "platform/host.h"
#include "platform/win32.h"
#include "platform/win32/win32_internal.h"

namespace {

struct Queue {
  std::deque<MSG> messages;
  bool quitPosted = false;
  int exitCode = 0;
};

Queue& TheQueue() {
  static auto* queue = new Queue;
  return *queue;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}

// A pending quit comes before anything else in the queue.
bool Take(MSG* msg, bool remove) {
  Queue& queue = TheQueue();
  if (queue.quitPosted) {
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.exitCode), 0);
    if (remove) queue.quitPosted = false;
    return true;
  }
  if (queue.messages.empty()) return false;
  *msg = queue.messages.front();
  if (remove) queue.messages.pop_front();
  return true;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
  if (!msg) return FALSE;
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  if (Take(msg, remove)) return TRUE;
  CurrentHost().PumpEvents(false);
  // Taking with removal and finding nothing means the loop goes idle: the
  // host decides when the next step may run.
  if (remove && MessageQueueEmpty()) CurrentHost().AwaitStep();
  return Take(msg, remove) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
  if (!msg) return -1;
  while (!Take(msg, true)) CurrentHost().PumpEvents(true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  return SendWindowMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsLiveWindow(window)) return FALSE;
  TheQueue().messages.push_back(MakeMessage(window, message, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  TheQueue().quitPosted = true;
  TheQueue().exitCode = exitCode;
}

bool MessageQueueEmpty() { return TheQueue().messages.empty() && !TheQueue().quitPosted; }

void ClearMessageQueue() {
  TheQueue().messages.clear();
  TheQueue().quitPosted = false;
  TheQueue().exitCode = 0;
}

void DropWindowMessages(HWND window) {
  auto& messages = TheQueue().messages;
  messages.erase(std::remove_if(messages.begin(), messages.end(), [window](const MSG& m) { return m.hwnd == window; }),
                 messages.end());
}
