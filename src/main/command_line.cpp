#include "main/command_line.h"

#include <charconv>

namespace {

bool ParseNumber(const std::string& text, int low, int high, int* value) {
  int parsed = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool ParseScreenshot(const std::string& text, Screenshot* shot) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  shot->path = text.substr(colon + 1);
  return ParseNumber(text.substr(0, colon), 1, 1000000000, &shot->step);
}

class Parser {
 public:
  Parser(const std::vector<std::string>& args, CommandLine* out) : args_(args), out_(out) {}

  std::string Run() {
    for (index_ = 0; index_ < args_.size(); ++index_) {
      const std::string reason = Option(args_[index_]);
      if (!reason.empty()) return reason;
    }
    return HeadlessOnly();
  }

 private:
  // The option's value, or nothing when it is the last word.
  bool Value(std::string* value) {
    if (index_ + 1 >= args_.size()) return false;
    *value = args_[++index_];
    return true;
  }

  std::string Number(const std::string& name, int low, int high, int* target) {
    std::string value;
    if (!Value(&value)) return name + " needs a value";
    if (!ParseNumber(value, low, high, target)) {
      return name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not '" + value + "'";
    }
    return "";
  }

  std::string Text(const std::string& name, std::string* target) {
    if (!Value(target) || target->empty()) return name + " needs a value";
    return "";
  }

  std::string Option(const std::string& name) {
    if (name == "--game") return Text(name, &out_->gameDir);
    if (name == "--fps") return Number(name, 0, 1000, &out_->fps);
    if (name == "--scale") return Number(name, 0, 8, &out_->scale);
    if (name == "--filter") return FilterOption();
    if (name == "--frames") return Number(name, 1, 1000000000, &out_->frames);
    if (name == "--input") return Text(name, &out_->inputPath);
    if (name == "--trace") return Text(name, &out_->tracePath);
    if (name == "--audio-out") return Text(name, &out_->audioOutPath);
    if (name == "--headless") {
      out_->headless = true;
      return "";
    }
    if (name == "--check") return Flag(&out_->check);
    if (name == "--graph") return Flag(&out_->graph);
    if (name == "--help" || name == "-h") {
      out_->help = true;
      return "";
    }
    if (name == "--answer") return Answer();
    if (name == "--screenshot") return ScreenshotOption();
    return "unknown option '" + name + "' (see --help)";
  }

  std::string FilterOption() {
    if (!Value(&out_->filter)) return "--filter needs a value";
    if (out_->filter == "nearest" || out_->filter == "sharp" || out_->filter == "linear") return "";
    return "--filter must be nearest, sharp or linear, not '" + out_->filter + "'";
  }

  static std::string Flag(bool* target) {
    *target = true;
    return "";
  }

  std::string Answer() {
    std::string value;
    if (!Value(&value)) return "--answer needs yes or no";
    if (value == "yes") {
      out_->answer = IDYES;
    } else if (value == "no") {
      out_->answer = IDNO;
    } else {
      return "--answer must be yes or no, not '" + value + "'";
    }
    return "";
  }

  std::string ScreenshotOption() {
    std::string value;
    Screenshot shot;
    if (!Value(&value) || !ParseScreenshot(value, &shot)) return "--screenshot needs STEP:FILE.png with STEP from 1";
    out_->screenshots.push_back(shot);
    return "";
  }

  // These drive the headless host; the real window would ignore them.
  std::string HeadlessOnly() const {
    if (out_->graph && !out_->check) return "--graph needs --check";
    if (out_->headless) return "";
    if (!out_->inputPath.empty()) return "--input needs --headless";
    if (!out_->screenshots.empty()) return "--screenshot needs --headless";
    if (out_->answer != 0) return "--answer needs --headless";
    if (!out_->audioOutPath.empty()) return "--audio-out needs --headless";
    return "";
  }

  const std::vector<std::string>& args_;
  CommandLine* out_;
  size_t index_ = 0;
};

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  CommandLine parsed;
  const std::string reason = Parser(args, &parsed).Run();
  if (!reason.empty()) {
    *error = reason;
    return false;
  }
  *out = std::move(parsed);
  return true;
}

const char* const kUsage =
    "usage: lirae [--game DIR] [--fps N] [--scale N] [--filter nearest|sharp|linear]\n"
    "             [--headless] [--frames N] [--input FILE]\n"
    "             [--screenshot STEP:FILE.png]... [--answer yes|no]\n"
    "             [--trace FILE] [--audio-out FILE.wav]\n"
    "       lirae --check [--graph] [--game DIR]\n";
