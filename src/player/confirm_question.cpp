/*
 * Puts a yes-or-no question in a box over the screen and reports the answer. Ask stores the rows
 * and opens it, Run handles one step of input and returns Open until there is an answer, and Draw
 * paints while asking_ holds. Both answers leave through Answered, which closes the question. Run
 * does not test asking_ itself, so the caller has to check Asking.
 */
#include "player/confirm_question.h"

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr RECT kBox{150, 180, 490, 300};
constexpr RECT kYesButton{190, 250, 300, 280};
constexpr RECT kNoButton{340, 250, 450, 280};
constexpr COLORREF kPanel = 0x00302020;
constexpr COLORREF kButton = 0x00504040;
constexpr COLORREF kHighlightedButton = 0x00207090;

constexpr LayerText kYes{"예", "Yes"};
constexpr LayerText kNo{"아니요", "No"};

void Button(LayerCanvas& canvas, RECT area, const std::string& label, bool highlighted) {
  Fill(canvas, area, highlighted ? kHighlightedButton : kButton);
  // Centres the label by its byte count: "Yes" in the game's font is 3 * 7 = 21 pixels wide, so in
  // the left button x is (190 + 300 - 21) / 2 = 234.
  const int x = (area.left + area.right - LayerByteWidth() * static_cast<int>(label.size())) / 2;
  const int y = (area.top + area.bottom - LayerTextHeight()) / 2;
  Write(canvas, x, y, label, highlighted ? kLayerYellow : kLayerWhite);
}

}  // namespace

void ConfirmQuestion::Ask(std::vector<std::string> rowsCp949) {
  rows_ = std::move(rowsCp949);
  asking_ = true;
  yesHighlighted_ = false;
}

ConfirmQuestion::Answer ConfirmQuestion::Answered(Answer answer) {
  asking_ = false;
  return answer;
}

ConfirmQuestion::Answer ConfirmQuestion::Run(StoryKeys& keys) {
  if (keys.Take('Y')) return Answered(Answer::Yes);
  if (keys.Take('N') || TakeBackPress(keys)) return Answered(Answer::No);
  // The arrows come before Return, so Left and Return pending in the same step answer yes. If both
  // arrows are pending, Right wins.
  if (keys.Take(VK_LEFT)) yesHighlighted_ = true;
  if (keys.Take(VK_RIGHT)) yesHighlighted_ = false;
  if (keys.Take(VK_RETURN) || keys.Take(VK_SPACE)) return Answered(yesHighlighted_ ? Answer::Yes : Answer::No);
  if (!keys.Take(VK_LBUTTON)) return Answer::Open;
  const POINT mouse = keys.Mouse();
  if (PtInRect(&kYesButton, mouse)) return Answered(Answer::Yes);
  if (PtInRect(&kNoButton, mouse)) return Answered(Answer::No);
  // A click beside the buttons is used up and leaves the question open.
  return Answer::Open;
}

void ConfirmQuestion::Draw(LayerCanvas& canvas) const {
  if (!asking_) return;
  Fill(canvas, kBox, kPanel);
  const size_t rowBytes = static_cast<size_t>((kBox.right - kBox.left - 24) / LayerByteWidth());
  int y = kBox.top + 16;
  for (size_t i = 0; i < rows_.size() && i < 2; ++i, y += LayerTextHeight() + 6) {
    Write(canvas, kBox.left + 12, y, FitRow(rows_[i], rowBytes), kLayerWhite);
  }
  Button(canvas, kYesButton, Said(kYes), yesHighlighted_);
  Button(canvas, kNoButton, Said(kNo), !yesHighlighted_);
}
