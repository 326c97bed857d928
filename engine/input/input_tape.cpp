/*
 * Converts device events to lines of text and back, and switches the InputSystem between devices,
 * recording and replay. One word table serves both directions: FormatDeviceEvent writes the word
 * and its values, and ParseDeviceEvent finds the word and lets a Reader take the values in the
 * same order. InputTape sits on top: Play queues a line only after it parses, and Check runs the
 * same parser without queuing. Parse errors travel as text, with an empty string meaning success.
 */
#include "engine/input/input_tape.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "engine/input/internal/input_system.h"

namespace Engine {
namespace {

using internal::DeviceEvent;
using internal::InputSystem;
using Kind = DeviceEvent::Kind;

struct Word {
  Kind kind;
  std::string_view name;
};

// Each kind needs an entry here. Without one, NameOf would write "?", which WordOf does not find
// when the line is read back.
constexpr Word kWords[] = {
    {Kind::KeyDown, "key-down"},
    {Kind::KeyUp, "key-up"},
    {Kind::MouseMove, "mouse-move"},
    {Kind::TextInput, "text"},
    {Kind::TouchBegan, "touch-began"},
    {Kind::TouchMoved, "touch-moved"},
    {Kind::TouchEnded, "touch-ended"},
    {Kind::TouchCanceled, "touch-canceled"},
    {Kind::ControllerConnected, "controller-added"},
    {Kind::ControllerDisconnected, "controller-removed"},
    {Kind::ControllerButton, "controller-button"},
    {Kind::ControllerAxis, "controller-axis"},
};

std::string_view NameOf(Kind kind) {
  for (const Word& w : kWords) {
    if (w.kind == kind) return w.name;
  }
  return "?";
}

// Without a space, find gives npos and substr returns the whole line, so a bare word works too.
std::string_view FirstWord(std::string_view line) { return line.substr(0, line.find(' ')); }

const Word* WordOf(std::string_view line) {
  const std::string_view first = FirstWord(line);
  for (const Word& w : kWords) {
    if (w.name == first) return &w;
  }
  return nullptr;
}

void AppendNumber(std::string& out, float value) {
  // The shortest form of a float fits easily in 32 characters, so the result needs no error check.
  // to_chars also ignores the locale, which keeps the decimal point a point.
  char buffer[32];
  // The shortest text that reads back as the same float.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out += ' ';
  out.append(buffer, result.ptr);
}

void AppendNumber(std::string& out, int32_t value) {
  // Both overloads and AppendEscaped write the separating space themselves, so values can simply
  // be appended one after another.
  out += ' ';
  out += std::to_string(value);
}

void AppendEscaped(std::string& out, std::string_view text) {
  out += ' ';
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because the bytes of non-ASCII UTF-8 characters could be negative as char, pass
    // the control test below and be escaped.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f || (c == ' ' && i + 1 == text.size())) {
      // A space is escaped only as the last character: "a b " becomes "a b\x20". The escape is
      // four characters, so it fits the buffer with its terminator.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Returns -1 for anything else. Capitals are accepted too, although AppendEscaped writes small
// letters.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Reads the words of a line one by one, saying what is missing or wrong in the line's terms.
class Reader {
 public:
  // Skips the event's own word, so the first read yields the first value.
  explicit Reader(std::string_view line) : rest_(line) { (void)Next(); }

  // Splits at each single space, so two spaces in a row yield an empty word, which Integer and
  // Number refuse. Past the end it keeps returning empty words.
  [[nodiscard]] std::string_view Next() {
    const std::size_t space = rest_.find(' ');
    const std::string_view word = rest_.substr(0, space);
    rest_ = space == std::string_view::npos ? std::string_view() : rest_.substr(space + 1);
    return word;
  }

  bool Integer(const char* what, int32_t& out, int32_t min, int32_t max) {
    const std::string_view word = Next();
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // The number must fill the whole word: "12x" stops before the x and fails. A value too large
    // for int32_t sets ec and gets the same message.
    if (word.empty() || ec != std::errc{} || ptr != end)
      return Fail(std::string(what) + " must be a whole number, not \"" + std::string(word) + "\"");
    if (out < min || out > max)
      return Fail(std::string(what) + " " + std::to_string(out) + " is outside " +
                  std::to_string(min) + " to " + std::to_string(max));
    return true;
  }

  bool Number(const char* what, float& out) {
    const std::string_view word = Next();
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // from_chars also accepts "inf" and "nan", so the finite test is what keeps them out of
    // positions and axis values.
    if (word.empty() || ec != std::errc{} || ptr != end || !std::isfinite(out))
      return Fail(std::string(what) + " must be a number, not \"" + std::string(word) + "\"");
    return true;
  }

  // Takes everything that is left, spaces included, so it must be the last value read from a line.
  bool Text(const char* what, std::string& out) {
    const std::string_view text = rest_;
    rest_ = {};
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        out += text[i];
        continue;
      }
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      ++i;
      if (next == '\\') {
        out += '\\';
      } else if (next == 'n') {
        out += '\n';
      } else if (next == 'r') {
        out += '\r';
      } else if (next == 't') {
        out += '\t';
      } else if (next == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                 HexDigit(text[i + 2]) >= 0) {
        // Here i is at the x, with the digits in the next two places: \x41 gives 4 * 16 + 1 = 65,
        // the letter A.
        out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
        i += 2;
      } else {
        return Fail(std::string(what) + " has an unknown escape \"\\" +
                    std::string(next == '\0' ? "" : std::string(1, next)) +
                    "\"; use \\\\, \\n, \\r, \\t or \\xHH");
      }
    }
    if (out.empty()) return Fail(std::string(what) + " is missing");
    return true;
  }

  /// After the last value: anything left is an error.
  bool End() {
    if (rest_.empty()) return true;
    return Fail("unexpected \"" + std::string(rest_) + "\" at the end");
  }

  bool Fail(std::string message) {
    // The first message is kept, as it names the earliest problem. Returning false lets callers
    // report and leave in one statement.
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  // A view into the caller's line, which must outlive the reader.
  std::string_view rest_;
  std::string error_;
};

// Finger and controller ids are only compared, never used as indexes, so the full range is
// allowed.
constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

}  // namespace

namespace internal {

// The order of values must match ParseDeviceEvent case by case, or recorded lines will not replay.
std::string FormatDeviceEvent(const DeviceEvent& e) {
  std::string line(NameOf(e.kind));
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::TouchCanceled:
    case Kind::ControllerDisconnected:
      AppendNumber(line, e.id);
      break;
    case Kind::MouseMove:
      AppendNumber(line, e.position.x);
      AppendNumber(line, e.position.y);
      break;
    case Kind::TextInput:
      AppendEscaped(line, e.name);
      break;
    case Kind::TouchBegan:
    case Kind::TouchMoved:
    case Kind::TouchEnded:
      AppendNumber(line, e.id);
      AppendNumber(line, e.position.x);
      AppendNumber(line, e.position.y);
      break;
    case Kind::ControllerConnected:
      AppendNumber(line, e.id);
      AppendEscaped(line, e.name);
      break;
    case Kind::ControllerButton:
      AppendNumber(line, e.id);
      AppendNumber(line, e.index);
      // The conditional yields an int, which selects the integer overload and writes a plain 1 or
      // 0.
      AppendNumber(line, e.value != 0 ? 1 : 0);
      break;
    case Kind::ControllerAxis:
      AppendNumber(line, e.id);
      AppendNumber(line, e.index);
      AppendNumber(line, e.value);
      break;
  }
  return line;
}

// On failure e may be partly filled, so callers must look at the returned text before using it.
std::string ParseDeviceEvent(std::string_view line, DeviceEvent& e) {
  const Word* word = WordOf(line);
  if (word == nullptr) return "\"" + std::string(FirstWord(line)) + "\" is not a device event";
  e = {};
  e.kind = word->kind;
  Reader in(line);
  bool ok = true;
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      // The code becomes an index into the key state when the event is applied, hence the upper
      // limit; 0 is refused as well.
      ok = in.Integer("the key code", e.id, 1, kKeySlots - 1);
      break;
    case Kind::MouseMove:
      // The && stops at the first bad value, so later values are not read out of step.
      ok = in.Number("x", e.position.x) && in.Number("y", e.position.y);
      break;
    case Kind::TextInput:
      ok = in.Text("the text", e.name);
      break;
    case Kind::TouchBegan:
    case Kind::TouchMoved:
    case Kind::TouchEnded:
      ok = in.Integer("the finger", e.id, kLowest, kHighest) && in.Number("x", e.position.x) &&
           in.Number("y", e.position.y);
      break;
    case Kind::TouchCanceled:
      ok = in.Integer("the finger", e.id, kLowest, kHighest);
      break;
    case Kind::ControllerConnected:
      ok = in.Integer("the controller", e.id, kLowest, kHighest) &&
           in.Text("the controller's name", e.name);
      break;
    case Kind::ControllerDisconnected:
      ok = in.Integer("the controller", e.id, kLowest, kHighest);
      break;
    case Kind::ControllerButton: {
      int32_t down = 0;
      ok = in.Integer("the controller", e.id, kLowest, kHighest) &&
           in.Integer("the button", e.index, 0, kControllerButtons - 1) &&
           in.Integer("the button's state", down, 0, 1);
      e.value = static_cast<float>(down);
      break;
    }
    case Kind::ControllerAxis:
      ok = in.Integer("the controller", e.id, kLowest, kHighest) &&
           in.Integer("the axis", e.index, 0, kControllerAxes - 1) &&
           in.Number("the value", e.value);
      // Unlike a live axis, which is clamped, a recorded value out of range is an error. The
      // message quotes the last word as it was written, so 1.50 is not reformatted.
      if (ok && (e.value < -1 || e.value > 1))
        ok = in.Fail("the value " + std::string(line.substr(line.rfind(' ') + 1)) +
                     " is outside -1 to 1");
      break;
  }
  if (ok) ok = in.End();
  if (ok) return {};
  // Gives, for example: key-down: the key code must be a whole number, not "x".
  return std::string(word->name) + ": " + in.Error();
}

}  // namespace internal

// Passing false also ends a replay in progress.
void InputTape::Record(std::function<void(std::string_view line)> sink) {
  InputSystem::Get().SetTape(std::move(sink), false);
}

void InputTape::Replay() { InputSystem::Get().SetTape(nullptr, true); }

// Asks for the instance as a pointer, so that stopping does nothing when there is no system.
void InputTape::Stop() {
  if (InputSystem* system = InputSystem::Instance()) system->SetTape(nullptr, false);
}

// A successful parse leaves error empty, so a message from an earlier call does not linger.
bool InputTape::Play(std::string_view line, std::string& error) {
  DeviceEvent event;
  error = internal::ParseDeviceEvent(line, event);
  if (!error.empty()) return false;
  InputSystem::Get().Play(std::move(event));
  return true;
}

// Looks at the first word only: "key-down" alone passes here but fails Check, since its code is
// missing.
bool InputTape::IsEvent(std::string_view line) { return WordOf(line) != nullptr; }

std::string InputTape::Check(std::string_view line) {
  DeviceEvent event;
  return internal::ParseDeviceEvent(line, event);
}

}  // namespace Engine
