// Times what the user waits for from outside the program: input goes in through XTEST, stamped
// as it is sent, and every change of the screen comes back through DAMAGE on the root window,
// stamped as it arrives. A step is done at the last drawing before 300 ms without drawing.
// Not counted as drawing: rectangles of at most 150 px² (a caret's blink), and a small rectangle
// (at most 40×40) inside the right end of a field drawn before it in the step: the fade of a
// line edit's clear button, which Qt animates for some 150 ms after the first letter.
//   screen_probe [--cpu N] [--log] < script
// The script has one step a line:
//   launch CMD ARG…   start CMD (on core N with --cpu), timed from the fork
//   key ctrl+j        a key with its modifiers (X key names: F9, Return, BackSpace, Down…)
//   type л            the characters, one key each
//   click X Y         a left click at a point of the screen
//   pause MS          wait without timing (and without counting what is drawn meanwhile)
//   run CMD…          run a shell command and wait for it, untimed (a screenshot, say)
//   maybe STEP        STEP, which may draw nothing: then it ends after 1 s and prints "-" for both
// For every timed step it prints "step<TAB>first ms<TAB>done ms" (from the input); a step that
// draws nothing within 10 s is an error, and the probe exits with status 1. At the end the
// launched program is asked to end (SIGTERM), and killed when it does not within 2 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double QuietMs = 300;
constexpr double NoDrawingMs = 10000;
constexpr double MaybeNoDrawingMs = 1000;
constexpr double LongestStepMs = 30000;
constexpr long CaretArea = 150;
// A field, as a line edit is drawn, and how far its clear button sits from its right end.
constexpr int FadeSide = 40;
constexpr int FieldHeight = 40;
constexpr int FieldWidth = 100;
constexpr int FieldEnd = 8;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "screen_probe: %s\n", message.c_str());
  std::exit(1);
}

// UTF-8 to code points; a broken sequence ends the text.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) break;
    char32_t point = length == 1 ? c : c & (0x7f >> length);
    for (int k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    points.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

KeySym KeySymOf(char32_t point) {
  if (point >= 0x20 && point < 0x7f) return point;  // Latin-1 keysyms are the code points
  return 0x01000000 | point;                        // every other character by its code point
}

struct TStep {
  bool maybe = false;  // may draw nothing
  std::string verb;
  std::vector<std::string> words;
  std::string line;
};

class TProbe {
 public:
  TProbe(int cpu, bool log) : cpu_(cpu), log_(log) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) Fail("cannot open the display (is DISPLAY set?)");
    int major = 0, minor = 0, event = 0, error = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) Fail("the X server has no XTEST");
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) Fail("the X server has no DAMAGE");
    root_ = DefaultRootWindow(display_);
    damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
    XSync(display_, False);
  }

  ~TProbe() {
    EndChild();
    for (const auto& [keysym, keycode] : borrowed_) SetKey(keycode, NoSymbol);
    XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
  }

  // Characters the keyboard map lacks get spare key codes before anything is timed, so that no
  // step pays for the keyboard map changing.
  void Prepare(const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
      if (step.verb != "type") continue;
      for (char32_t point : CodePoints(Rest(step))) KeyCodeOf(KeySymOf(point));
    }
    XSync(display_, False);
    Drain();
  }

  bool Run(const TStep& step) {
    if (step.verb == "pause") {
      Pause(step.words.empty() ? 0 : std::atof(step.words[0].c_str()));
      return true;
    }
    if (step.verb == "run") {
      XSync(display_, False);
      const int status = std::system(Rest(step).c_str());
      if (status != 0) std::fprintf(stderr, "screen_probe: «%s» ended with %d\n", Rest(step).c_str(), status);
      Drain();
      return true;
    }
    Drain();
    double start = 0;
    if (step.verb == "launch") {
      if (step.words.empty()) Fail("launch needs a command");
      start = Launch(step.words);
    } else if (step.verb == "key") {
      if (step.words.empty()) Fail("key needs a key");
      start = Key(step.words[0]);
    } else if (step.verb == "type") {
      start = Type(Rest(step));
    } else if (step.verb == "click") {
      if (step.words.size() < 2) Fail("click needs X and Y");
      start = Click(std::atoi(step.words[0].c_str()), std::atoi(step.words[1].c_str()));
    } else {
      Fail("unknown step: " + step.line);
    }
    return Watch(step.line, start, step.maybe);
  }

 private:
  static std::string Rest(const TStep& step) {
    std::string rest;
    for (const std::string& word : step.words) rest += (rest.empty() ? "" : " ") + word;
    return rest;
  }

  void Drain() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  // Waits `ms`, taking in (and forgetting) whatever is drawn meanwhile.
  void Pause(double ms) {
    const double end = NowMs() + ms;
    while (NowMs() < end) {
      Drain();
      usleep(1000);
    }
    Drain();
  }

  void SetKey(KeyCode keycode, KeySym keysym) {
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(display_, keycode, 2, both, 1);
  }

  KeyCode KeyCodeOf(KeySym keysym) {
    if (auto found = borrowed_.find(keysym); found != borrowed_.end()) return found->second;
    if (KeyCode keycode = XKeysymToKeycode(display_, keysym); keycode != 0) return keycode;
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(display_, &low, &high);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &per);
    KeyCode spare = 0;
    for (int code = high; code >= low && spare == 0; --code) {
      bool empty = true;
      for (int k = 0; k < per; ++k) empty = empty && map[(code - low) * per + k] == NoSymbol;
      if (empty && borrowedCodes_.count(code) == 0) spare = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (spare == 0) Fail("no spare key code for a character");
    SetKey(spare, keysym);
    borrowed_[keysym] = spare;
    borrowedCodes_.insert(spare);
    return spare;
  }

  void Press(KeyCode keycode, bool down) { XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime); }

  double Key(const std::string& chord) {
    std::vector<std::string> parts;
    std::stringstream words(chord);
    for (std::string part; std::getline(words, part, '+');) parts.push_back(part);
    const std::map<std::string, std::string> modifiers = {
        {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
    std::vector<KeyCode> held;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const auto modifier = modifiers.find(parts[i]);
      if (modifier == modifiers.end()) Fail("unknown modifier: " + parts[i]);
      held.push_back(KeyCodeOf(XStringToKeysym(modifier->second.c_str())));
    }
    KeySym keysym = XStringToKeysym(parts.back().c_str());
    if (keysym == NoSymbol) {
      const std::vector<char32_t> points = CodePoints(parts.back());
      if (points.size() != 1) Fail("unknown key: " + parts.back());
      keysym = KeySymOf(points[0]);
    }
    const KeyCode keycode = KeyCodeOf(keysym);
    // The modifiers go down before the clock starts: the key itself is the input.
    for (KeyCode modifier : held) Press(modifier, true);
    XSync(display_, False);
    const double start = NowMs();
    Press(keycode, true);
    Press(keycode, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) Press(*it, false);
    XFlush(display_);
    return start;
  }

  double Type(const std::string& text) {
    const std::vector<char32_t> points = CodePoints(text);
    if (points.empty()) Fail("type needs a text");
    std::vector<KeyCode> keycodes;
    for (char32_t point : points) keycodes.push_back(KeyCodeOf(KeySymOf(point)));
    XSync(display_, False);
    const double start = NowMs();
    for (KeyCode keycode : keycodes) {
      Press(keycode, true);
      Press(keycode, false);
    }
    XFlush(display_);
    return start;
  }

  double Click(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
    Pause(50);  // the pointer's arrival (a hover, say) is not the click
    const double start = NowMs();
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    return start;
  }

  double Launch(const std::vector<std::string>& command) {
    EndChild();
    XSync(display_, False);
    const double start = NowMs();
    child_ = fork();
    if (child_ < 0) Fail(std::string("fork: ") + std::strerror(errno));
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // a probe that is killed takes its program with it
      if (cpu_ >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu_, &set);
        sched_setaffinity(0, sizeof set, &set);
      }
      std::vector<char*> argv;
      for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      std::fprintf(stderr, "screen_probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
      _exit(127);
    }
    return start;
  }

  void EndChild() {
    if (child_ <= 0) return;
    kill(child_, SIGTERM);
    const double end = NowMs() + 2000;
    while (waitpid(child_, nullptr, WNOHANG) == 0) {
      if (NowMs() > end) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        break;
      }
      usleep(2000);
    }
    child_ = 0;
    Pause(QuietMs);  // the window going away is no step's drawing
  }

  bool ChildGone() {
    if (child_ <= 0) return false;
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return false;
    child_ = 0;
    std::fprintf(stderr, "screen_probe: the launched program ended (status %d)\n", status);
    return true;
  }

  // Whether a drawing is what the user waits for. `fields` are the field-shaped rectangles drawn
  // so far in the step (a line edit, say).
  static bool Counts(const XRectangle& area, std::vector<XRectangle>& fields) {
    if (long{area.width} * area.height <= CaretArea) return false;
    if (area.width <= FadeSide && area.height <= FadeSide) {
      // A small rectangle at the right end of a field drawn before it is the field's clear button,
      // fading in or out.
      for (const XRectangle& field : fields) {
        const int right = field.x + field.width, areaRight = area.x + area.width;
        if (area.x >= field.x && areaRight <= right && right - areaRight <= FieldEnd && area.y >= field.y &&
            area.y + area.height <= field.y + field.height)
          return false;
      }
    }
    if (area.height <= FieldHeight && area.width >= FieldWidth) fields.push_back(area);
    return true;
  }

  bool Watch(const std::string& name, double start, bool maybe) {
    double first = -1, last = -1;
    std::vector<XRectangle> fields;
    const int fd = ConnectionNumber(display_);
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != damageEvent_ + XDamageNotify) continue;
        const double at = NowMs();
        const auto& damage = *reinterpret_cast<XDamageNotifyEvent*>(&event);
        const bool counts = Counts(damage.area, fields);
        if (log_) {
          std::fprintf(stderr, "  %8.2f ms  %4d,%-4d %4dx%-4d%s\n", at - start, damage.area.x, damage.area.y,
                       damage.area.width, damage.area.height, counts ? "" : "  (not counted)");
        }
        if (!counts) continue;
        if (first < 0) first = at;
        last = at;
      }
      const double now = NowMs();
      if (last >= 0 && now - last >= QuietMs) break;
      if (last < 0 && maybe && now - start >= MaybeNoDrawingMs) {
        std::printf("%s\t-\t-\n", name.c_str());
        std::fflush(stdout);
        return true;
      }
      if (last < 0 && now - start >= NoDrawingMs) {
        std::fprintf(stderr, "screen_probe: «%s» drew nothing within %.0f ms\n", name.c_str(), NoDrawingMs);
        return false;
      }
      if (now - start >= LongestStepMs) {
        std::fprintf(stderr, "screen_probe: «%s» never went quiet within %.0f ms\n", name.c_str(), LongestStepMs);
        return false;
      }
      if (ChildGone()) return false;
      const double wait = last >= 0 ? QuietMs - (now - last) : 50;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      timeval timeout{0, static_cast<suseconds_t>(std::max(1.0, wait) * 1000)};
      select(fd + 1, &readable, nullptr, nullptr, &timeout);
    }
    std::printf("%s\t%.2f\t%.2f\n", name.c_str(), first - start, last - start);
    std::fflush(stdout);
    return true;
  }

  int cpu_;
  bool log_;
  Display* display_ = nullptr;
  Window root_ = 0;
  Damage damage_ = 0;
  int damageEvent_ = 0;
  pid_t child_ = 0;
  std::map<KeySym, KeyCode> borrowed_;
  std::set<int> borrowedCodes_;
};

}  // namespace

int main(int argc, char* argv[]) {
  int cpu = -1;
  bool log = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cpu" && i + 1 < argc) cpu = std::atoi(argv[++i]);
    else if (arg == "--log") log = true;
    else Fail("usage: screen_probe [--cpu N] [--log] < script");
  }
  std::vector<TStep> steps;
  for (std::string line; std::getline(std::cin, line);) {
    std::stringstream words(line);
    TStep step;
    step.line = line;
    if (!(words >> step.verb) || step.verb[0] == '#') continue;
    if (step.verb == "maybe") {
      step.maybe = true;
      if (!(words >> step.verb)) continue;
    }
    for (std::string word; words >> word;) step.words.push_back(word);
    steps.push_back(std::move(step));
  }
  TProbe probe(cpu, log);
  probe.Prepare(steps);
  for (const TStep& step : steps) {
    if (!probe.Run(step)) return 1;
  }
  return 0;
}
