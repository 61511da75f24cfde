// The real window, drawn by SDL's dummy video driver, driven by synthetic
// SDL events: pen taps at the keys' places, PC keys, resizes and the close.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/keytable.h"
#include "core/statefile.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"
#include "shell/face/layout.h"
#include "shell/sdl/calculator_window.h"
#include "shell/window_settings.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

class WindowModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home.Path() / "run").c_str(), 1);
    std::filesystem::create_directories(home.Path() / "run");
    options.stateFile = home.Path() / "state";
    options.zoom = 1.0;
  }

  // Runs the window with these events queued, ending with a close.
  int RunWith(std::vector<SDL_Event> events) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    events.push_back(quit);
    options.started = [&events] {
      for (SDL_Event& e : events) SDL_PushEvent(&e);
    };
    return RunCalculatorWindow(options);
  }

  // The saved machine, read back by a batch session.
  std::string SavedDisplay() {
    BatchSession batch;
    batch.SessionOf().Start(options.stateFile);
    return DisplayLine(batch.Machine());
  }

  static SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // A tap at the middle of the cell's key on the portrait face at zoom 1.
  static void Tap(std::vector<SDL_Event>& events, KeyCellId cell) {
    const Rect r = KeyGeometry(kLayoutPortrait, cell)->rect.Scaled(kDefaultScreen.scale);
    const int x = r.x + r.w / 2;
    const int y = r.y + r.h / 2;
    events.push_back(Button(SDL_MOUSEBUTTONDOWN, x, y));
    events.push_back(Button(SDL_MOUSEBUTTONUP, x, y));
  }
  static SDL_Event Key(Uint32 type, SDL_Keycode code, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = scancode;
    return e;
  }

  testing::TemporaryDirectory home;
  WindowOptions options;
};

TEST_F(WindowModuleTest, TapsComputeAndTheCloseSaves) {
  std::vector<SDL_Event> events;
  Tap(events, DigitCell(2));
  Tap(events, kEnterCell);
  Tap(events, DigitCell(3));
  Tap(events, kAddCell);
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "5.0000");
}

TEST_F(WindowModuleTest, OverlappingKeysAreAllTyped) {
  std::vector<SDL_Event> events = {Key(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1),
                                   Key(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2),
                                   Key(SDL_KEYUP, SDLK_1, SDL_SCANCODE_1),
                                   Key(SDL_KEYDOWN, SDLK_3, SDL_SCANCODE_3),
                                   Key(SDL_KEYUP, SDLK_2, SDL_SCANCODE_2),
                                   Key(SDL_KEYDOWN, SDLK_4, SDL_SCANCODE_4),
                                   Key(SDL_KEYUP, SDLK_3, SDL_SCANCODE_3),
                                   Key(SDL_KEYUP, SDLK_4, SDL_SCANCODE_4),
                                   Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
                                   Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN)};
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "1,234.0000");
}

// The keyboard alone: Tab and the arrows bring the ring to 7, Enter and
// Space press it; with the ring hidden by Escape, Enter is ENTER again.
TEST_F(WindowModuleTest, TheFocusRingIsMovedAndPressedFromTheKeyboard) {
  const struct {
    SDL_Keycode code;
    SDL_Scancode scancode;
  } kTyped[] = {{SDLK_TAB, SDL_SCANCODE_TAB},       {SDLK_DOWN, SDL_SCANCODE_DOWN},
                {SDLK_DOWN, SDL_SCANCODE_DOWN},     {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
                {SDLK_RIGHT, SDL_SCANCODE_RIGHT},   {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
                {SDLK_RETURN, SDL_SCANCODE_RETURN}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
                {SDLK_RETURN, SDL_SCANCODE_RETURN}, {SDLK_TAB, SDL_SCANCODE_TAB},
                {SDLK_SPACE, SDL_SCANCODE_SPACE},   {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS}};
  std::vector<SDL_Event> events;
  for (const auto& key : kTyped) {
    events.push_back(Key(SDL_KEYDOWN, key.code, key.scancode));
    events.push_back(Key(SDL_KEYUP, key.code, key.scancode));
  }
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "14.0000");  // 7 ENTER 7 +
}

TEST_F(WindowModuleTest, ALandscapeWindowShowsTheLandscapeFaceAndIsRemembered) {
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 640;
  resize.window.data2 = 428;
  std::vector<SDL_Event> events = {resize};
  // 7 on the landscape face.
  const Rect r = KeyGeometry(kLayoutLandscape, DigitCell(7))->rect.Scaled(2);
  events.push_back(Button(SDL_MOUSEBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2));
  events.push_back(Button(SDL_MOUSEBUTTONUP, r.x + r.w / 2, r.y + r.h / 2));
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "7.0000");
  const WindowSettings settings = LoadWindowSettings(home.Path() / "config" / "quillix" / "window");
  EXPECT_TRUE(settings.turned);
  EXPECT_EQ(settings.zoom, 1.0);
}

TEST_F(WindowModuleTest, AFailedSaveEndsWithStatusFour) {
  const std::filesystem::path folder = home.Path() / "gone";
  std::filesystem::create_directories(folder);
  options.stateFile = folder / "state";
  std::vector<SDL_Event> events;
  Tap(events, DigitCell(9));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  events.push_back(quit);
  options.started = [&] {
    // The folder becomes a plain file once the start has written the state:
    // the save at the end cannot be made, even by root.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    for (SDL_Event& e : events) SDL_PushEvent(&e);
  };
  EXPECT_EQ(RunCalculatorWindow(options), 4);
}

}  // namespace
}  // namespace quillix
