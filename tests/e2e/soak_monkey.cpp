#include "e2e/soak_monkey.h"

#include <iterator>
#include <random>
#include <sstream>

namespace soak_test {
namespace {

struct Point {
  int x;
  int y;
};

// The title's four items, the three choice boxes and the message window's
// two buttons.
constexpr Point kTargets[] = {{551, 300}, {498, 339}, {463, 377}, {428, 415}, {290, 125},
                              {320, 190}, {350, 255}, {574, 377}, {594, 377}};

// Chances per step, in ten-thousandths, of each kind of event; the rest of
// the steps have none, so that lines get typed and fades run their course.
struct Odds {
  int move = 300;
  int click = 400;
  int key = 300;  // Enter or Space
  int rightClick = 50;
  int escape = 7;
  int minimise = 3;
  int focus = 5;
  int close = 2;
};

class Monkey {
 public:
  explicit Monkey(uint32_t seed) : random_(seed) {}

  void Step(int step, std::ostream& out) {
    int roll = Below(10000);
    auto next = [&roll](int chance) {
      roll -= chance;
      return roll < 0;
    };
    if (next(odds_.move)) {
      const Point p = Anywhere();
      out << step << " move " << p.x << ' ' << p.y << '\n';
    } else if (next(odds_.click)) {
      const Point p = Below(3) == 0 ? Anywhere() : kTargets[Below(std::size(kTargets))];
      out << step << " click " << p.x << ' ' << p.y << '\n';
    } else if (next(odds_.key)) {
      out << step << (Below(2) ? " key return\n" : " key space\n");
    } else if (next(odds_.rightClick)) {
      out << step << " key right\n";
    } else if (next(odds_.escape)) {
      out << step << " key escape\n";
    } else if (next(odds_.minimise)) {
      out << step << " minimize\n" << step << " restore\n";
    } else if (next(odds_.focus)) {
      out << step << " deactivate\n" << step << " activate\n";
    } else if (next(odds_.close)) {
      out << step << " close\n";
    }
  }

 private:
  // Plain modulo of the standard generator, whose output the C++ standard
  // fixes (its distributions are left to each library): the same script
  // for the same seed everywhere.
  int Below(size_t n) { return static_cast<int>(random_() % n); }
  Point Anywhere() { return Point{Below(640), Below(480)}; }

  std::mt19937 random_;
  Odds odds_;
};

}  // namespace

std::string MonkeyScript(uint32_t seed, int steps) {
  Monkey monkey(seed);
  std::ostringstream out;
  out << "# monkey, seed " << seed << ", " << steps << " steps\n";
  for (int step = 1; step <= steps; ++step) monkey.Step(step, out);
  return out.str();
}

}  // namespace soak_test
