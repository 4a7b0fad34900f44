/*
 * Turns a SaveRecord into the bytes of a save and back. EncodeSave writes the lines in one fixed
 * order, and DecodeSave takes them in that order through a Reader, which eats its input from the
 * front and remembers the first failure. ReadHeader, ReadGame and ReadPicture each take their
 * stretch and stop at the first false. A line added or moved on one side must therefore be added
 * or moved on the other too. The caller's record is filled only when the whole input has passed.
 */
#include "player/save_file.h"

#include <charconv>
#include <limits>

#include "base/game_numbers.h"

namespace {

constexpr std::string_view kMagic = "LIRAE-SAVE";
constexpr size_t kMaxLineBytes = 1024;  // fifty of the longest numbers fit
constexpr size_t kMaxTextBytes = kSceneLineBytes - 1;

// An empty value leaves the word alone on its line, without a blank; Reader::Take accepts that
// form. Values go in as they are, so none may hold a newline, which would end the line early.
void Line(std::string* out, std::string_view word, const std::string& value) {
  out->append(word);
  if (!value.empty()) out->append(" ").append(value);
  out->push_back('\n');
}

std::string CharacterLine(int slot, const CharacterSnapshot& c) {
  std::string value = std::to_string(slot);
  if (!c.present) return value + " -";
  for (int number : {c.kind, c.x, c.y, c.visible, c.mouthFrame, c.eyePhase, c.frameCounter}) {
    value.append(" ").append(std::to_string(number));
  }
  // The blank goes in even before an empty name, because NameStart looks for it after the seventh
  // number.
  return value + " " + c.name;
}

std::string Quoted(std::string_view word) { return std::string("'").append(word).append("'"); }

// Reads the file line by line, each checked as it is taken.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // The next line's value after its word; false when the word differs or
  // the file ends first.
  bool Take(std::string_view word, std::string_view* value) {
    const size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return Fail("truncated before '" + std::string(word) + "'");
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    // The word must fill the line or be followed by a blank, so "songs 3" is not taken for "song".
    if (line.substr(0, word.size()) != word || (line.size() > word.size() && line[word.size()] != ' ')) {
      return Fail(Quoted(word) + " expected");
    }
    // A line of the word alone has no blank to remove: "background" is 10 bytes, so min(10, 11)
    // leaves an empty value.
    line.remove_prefix(std::min(line.size(), word.size() + 1));
    if (line.size() > kMaxLineBytes) return Fail(Quoted(word) + " is too long");
    *value = line;
    return true;
  }

  // Numbers separated by single blanks, each within [low, high].
  bool Numbers(std::string_view* value, int count, int low, int high, int* out) {
    for (int i = 0; i < count; ++i) {
      const size_t blank = value->find(' ');
      const std::string_view word = value->substr(0, blank);
      if (word.empty()) return Fail("a number is missing");
      // Parsed wider than int, so that 2147483648 is read and then refused by the range. A number
      // too long even for 64 bits fails in status, and "12x" fails because end stops before the x.
      int64_t number = 0;
      const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), number);
      if (status != std::errc() || end != word.data() + word.size() || number < low || number > high) {
        return Fail("a number is out of range");
      }
      out[i] = static_cast<int>(number);
      value->remove_prefix(blank == std::string_view::npos ? value->size() : blank + 1);
    }
    return true;
  }

  bool Number(std::string_view word, int low, int high, int* out) {
    std::string_view value;
    if (!Take(word, &value) || !Numbers(&value, 1, low, high, out)) return false;
    return value.empty() || Fail(Quoted(word) + " has more than its number");
  }

  // Taken by count, not by line, since pixels may hold the byte of a newline. A failure gives an
  // empty view, which the caller tells by its size.
  std::string_view Bytes(size_t count) {
    if (rest_.size() < count) {
      Fail("truncated in the picture");
      return {};
    }
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return taken;
  }

  bool AtEnd() const { return rest_.empty(); }
  bool Fail(const std::string& reason) {
    if (reason_.empty()) reason_ = reason;
    return false;
  }
  const std::string& Reason() const { return reason_; }

 private:
  std::string_view rest_;
  std::string reason_;
};

constexpr int kIntLow = std::numeric_limits<int>::min();
constexpr int kIntHigh = std::numeric_limits<int>::max();

// The name is all after the seventh number and its blank: empty for a
// character loaded without one.
size_t NameStart(std::string_view value) {
  // Only seven blanks are counted, so a name with blanks of its own stays whole: in "1 320 0 1 0 0
  // 0 A B" it starts at 16. An empty name gives the value's size, a missing blank npos.
  size_t at = 0;
  for (int i = 0; i < 7; ++i) {
    at = value.find(' ', at);
    if (at == std::string_view::npos) return at;
    ++at;
  }
  return at;
}

// The face as the engine steps it: a drawing never leaves these ranges.
bool FaceInRange(const int* face) {
  return face[0] >= 0 && face[0] <= kMouthFrames && face[1] >= 0 && face[1] <= kLastEyePhase && face[2] >= 0 &&
         face[2] <= kLastFaceClock;
}

bool ReadCharacter(Reader& reader, int slot, CharacterSnapshot* c) {
  std::string_view value;
  int number = 0;
  // The slot number must equal the slot awaited, so lines out of order or given twice fail.
  if (!reader.Take("character", &value) || !reader.Numbers(&value, 1, slot, slot, &number)) return false;
  if (value == "-") return true;
  const size_t nameAt = NameStart(value);
  if (nameAt == std::string_view::npos) return reader.Fail("a character's name is missing");
  const std::string_view name = value.substr(nameAt);
  // Cuts off the name and the blank before it, leaving the seven numbers: 15 bytes when the name
  // starts at 16.
  value = value.substr(0, nameAt - 1);
  int fields[7];
  // The order is kind, x, y, visible, mouth, eyes, clock. Only the kind is bounded here; the last
  // three are checked by FaceInRange from fields + 4.
  if (!reader.Numbers(&value, 1, 0, 2, fields) || !reader.Numbers(&value, 6, kIntLow, kIntHigh, fields + 1)) {
    return false;
  }
  if (!FaceInRange(fields + 4)) return reader.Fail("a character's face is out of range");
  if (name.size() > kMaxTextBytes) return reader.Fail("a character's name is too long");
  c->present = true;
  c->kind = fields[0];
  c->x = fields[1];
  c->y = fields[2];
  c->visible = fields[3];
  c->mouthFrame = fields[4];
  c->eyePhase = fields[5];
  c->frameCounter = fields[6];
  c->name = name;
  return true;
}

bool ReadHeader(Reader& reader, SaveRecord* record) {
  std::string_view value;
  int version = 0;
  // Any int is let through as the version, so that a different one is reported by its number and
  // not as out of range.
  if (!reader.Take(kMagic, &value) || !reader.Numbers(&value, 1, kIntLow, kIntHigh, &version)) return false;
  if (version != kSaveFormatVersion) return reader.Fail("format version " + std::to_string(version) + " is not 1");
  if (!reader.Take("saved", &value)) return false;
  const size_t blank = value.find(' ');
  // Split at the first blank only: the text after the seconds has a blank of its own, between day
  // and time.
  const std::string_view seconds = value.substr(0, blank);
  const auto [end, status] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), record->savedAt);
  if (blank == std::string_view::npos || status != std::errc() || end != seconds.data() + seconds.size()) {
    return reader.Fail("the time is damaged");
  }
  record->savedText = value.substr(blank + 1);
  return record->savedText.size() <= kMaxSavedTextBytes || reader.Fail("the time is too long");
}

bool ReadGame(Reader& reader, GameSnapshot* game) {
  std::string_view value;
  if (!reader.Take("scene", &value)) return false;
  if (value.empty() || value.size() > 259) return reader.Fail("the scene name is damaged");
  game->sceneName = value;
  if (!reader.Number("command", 0, 65535, &game->commandIndex)) return false;
  if (!reader.Number("initend", 0, 1, &game->initEnded)) return false;
  if (!reader.Number("condition", 0, 1, &game->conditionFlag)) return false;
  if (!reader.Take("variables", &value) || !reader.Numbers(&value, kVariableCount, kIntLow, kIntHigh, game->variables))
    return false;
  if (!value.empty()) return reader.Fail("more than fifty variables");
  if (!reader.Take("background", &value)) return false;
  if (value.size() > 259) return reader.Fail("the background name is too long");
  game->backgroundName = value;
  if (!reader.Number("song", -1, 5, &game->song)) return false;
  if (!reader.Number("hidden", 0, 1, &game->messageHidden)) return false;
  for (int slot = 0; slot < kCharacterSlots; ++slot) {
    if (!ReadCharacter(reader, slot, &game->characters[slot])) return false;
  }
  return true;
}

// Exactly the thumbnail's size, or none: the load screen draws it in its cell.
bool ReadPicture(Reader& reader, SaveRecord* record) {
  std::string_view value;
  int size[2] = {0, 0};
  if (!reader.Take("picture", &value) || !reader.Numbers(&value, 2, 0, kIntHigh, size)) return false;
  // Both must be 0 for no picture; 128 x 0 is refused. The sizes are settled before they are
  // multiplied, so the product is either 0 or 128 * 96 * 3 = 36864 bytes.
  const bool none = size[0] == 0 && size[1] == 0;
  if (!none && (size[0] != kThumbnailWidth || size[1] != kThumbnailHeight)) {
    return reader.Fail("the picture is " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", not " +
                       std::to_string(kThumbnailWidth) + " x " + std::to_string(kThumbnailHeight));
  }
  const size_t bytes = static_cast<size_t>(size[0]) * size[1] * 3;
  const std::string_view pixels = reader.Bytes(bytes);
  if (pixels.size() != bytes) return false;
  record->thumbnailWidth = size[0];
  record->thumbnailHeight = size[1];
  record->thumbnail.assign(pixels.begin(), pixels.end());
  return true;
}

}  // namespace

std::string EncodeSave(const SaveRecord& record) {
  const GameSnapshot& game = record.game;
  std::string out;
  Line(&out, kMagic, std::to_string(kSaveFormatVersion));
  Line(&out, "saved", std::to_string(record.savedAt) + " " + record.savedText);
  Line(&out, "scene", game.sceneName);
  Line(&out, "command", std::to_string(game.commandIndex));
  Line(&out, "initend", std::to_string(game.initEnded));
  Line(&out, "condition", std::to_string(game.conditionFlag));
  std::string variables;
  for (int value : game.variables) {
    if (!variables.empty()) variables += ' ';
    variables += std::to_string(value);
  }
  Line(&out, "variables", variables);
  Line(&out, "background", game.backgroundName);
  Line(&out, "song", std::to_string(game.song));
  Line(&out, "hidden", std::to_string(game.messageHidden));
  for (int slot = 0; slot < kCharacterSlots; ++slot)
    Line(&out, "character", CharacterLine(slot, game.characters[slot]));
  Line(&out, "description", record.description);
  Line(&out, "picture",
       std::to_string(record.thumbnailWidth).append(" ").append(std::to_string(record.thumbnailHeight)));
  out.append(record.thumbnail.begin(), record.thumbnail.end());
  // The pixels do not end in a newline of their own, so one is written before the word; DecodeSave
  // takes it as a single byte.
  out.append("\nend\n");
  return out;
}

bool DecodeSave(std::string_view bytes, SaveRecord* out, std::string* reason) {
  // Checked ahead of the reader, so that a foreign file gets this reason and not a complaint about
  // a line.
  if (bytes.substr(0, kMagic.size() + 1) != std::string(kMagic) + " ") {
    *reason = "not a save file of this engine";
    return false;
  }
  Reader reader(bytes);
  // Filled apart from *out, which stays as it was when a step below fails.
  SaveRecord record;
  std::string_view value;
  bool ok = ReadHeader(reader, &record) && ReadGame(reader, &record.game) && reader.Take("description", &value);
  if (ok && value.size() > kMaxTextBytes) ok = reader.Fail("'description' is too long");
  if (ok) record.description = value;
  // A wrong byte after the pixels, or text after "end", fails without setting a reason; it becomes
  // "damaged" below.
  ok = ok && ReadPicture(reader, &record) && reader.Bytes(1) == "\n" && reader.Take("end", &value) && value.empty();
  if (ok && !reader.AtEnd()) ok = reader.Fail("bytes after the end");
  if (!ok) {
    *reason = reader.Reason().empty() ? "damaged" : reader.Reason();
    return false;
  }
  *out = std::move(record);
  return true;
}
