// SPDX-License-Identifier: MIT
// The pads and their controls. A control is up, down (holding its key) or
// held from before: pressed while the window was left, or held when it was
// left, it gives nothing until it is released, as a key held into a window
// gives nothing.
#include "pc/window/gamepad.h"

#include <vector>

#include "pc/keys.h"
#include "pc/power.h"
#include "pc/window/window_input.h"

namespace pc::window {
namespace {

enum Control { kA, kB, kBack, kStart, kPadLeft, kPadRight, kStickLeft, kStickRight, kControls };
enum Hold : uint8_t { kUp, kDown, kHeldFromBefore };

// The stick counts as pushed past half way, and as back once it is within a
// quarter, so that a stick resting near the line does not chatter.
constexpr int kStickPushed = 16384;
constexpr int kStickBack = 8192;

struct Pad {
  SDL_JoystickID id;
  SDL_GameController* controller;
  Hold holds[kControls];
};

struct Pads {
  bool started = false;
  detail::Key keys[kControls] = {};
  std::vector<Pad> open;
};
Pads g_pads;

detail::Key KeyNamed(const char* name) {
  return name != nullptr ? detail::KeyFromName(name) : detail::kNoKey;
}

Pad* Find(SDL_JoystickID id) {
  for (Pad& pad : g_pads.open) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

bool Set(Pad* pad, Control control, bool down, uint64_t now, bool left) {
  Hold& hold = pad->holds[control];
  const detail::Key key = g_pads.keys[control];
  if (!down) {
    const bool was_down = hold == kDown;
    hold = kUp;
    return was_down && key != detail::kNoKey && PadKey(key, false, now);
  }
  if (hold != kUp) return false;
  hold = left ? kHeldFromBefore : kDown;
  return hold == kDown && key != detail::kNoKey && PadKey(key, true, now);
}

// The buttons that are controls, and which.
constexpr struct {
  SDL_GameControllerButton button;
  Control control;
} kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kA},
    {SDL_CONTROLLER_BUTTON_B, kB},
    {SDL_CONTROLLER_BUTTON_BACK, kBack},
    {SDL_CONTROLLER_BUTTON_START, kStart},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
};

bool Button(Pad* pad, uint8_t button, bool down, uint64_t now, bool left) {
  for (const auto& b : kButtons) {
    if (b.button == button) return Set(pad, b.control, down, now, left);
  }
  return false;
}

bool Stick(Pad* pad, int value, uint64_t now, bool left) {
  bool delivered = false;
  // Releases first: a stick flung from one side to the other lets go of
  // the first key before it holds the second.
  if (value > -kStickBack) delivered |= Set(pad, kStickLeft, false, now, left);
  if (value < kStickBack) delivered |= Set(pad, kStickRight, false, now, left);
  if (value <= -kStickPushed) delivered |= Set(pad, kStickLeft, true, now, left);
  if (value >= kStickPushed) delivered |= Set(pad, kStickRight, true, now, left);
  return delivered;
}

bool Added(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (controller == nullptr) return false;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id) != nullptr) {
    SDL_GameControllerClose(controller);  // announced twice (at start and as it came)
    return false;
  }
  g_pads.open.push_back({id, controller, {}});
  return false;
}

bool Removed(SDL_JoystickID id, uint64_t now) {
  Pad* pad = Find(id);
  if (pad == nullptr) return false;
  bool delivered = false;
  for (int control = 0; control < kControls; ++control) {
    delivered |= Set(pad, static_cast<Control>(control), false, now, false);
  }
  SDL_GameControllerClose(pad->controller);
  std::erase_if(g_pads.open, [id](const Pad& p) { return p.id == id; });
  return delivered;
}

}  // namespace

void GamepadsStart() {
  if (g_pads.started) return;
  g_pads.started = true;
  const GamepadKeys& names = detail::GetWindowSettings().gamepad;
  const char* const named[kControls] = {names.a,    names.b,     names.back, names.start,
                                        names.left, names.right, names.left, names.right};
  bool any = false;
  for (int control = 0; control < kControls; ++control) {
    g_pads.keys[control] = KeyNamed(named[control]);
    any = any || g_pads.keys[control] != detail::kNoKey;
  }
  if (!any) return;  // the program takes nothing from a pad
  // The layer decides itself what a pad does while the window is left, and
  // hears of releases in the background too.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // the pads there are announced as added
}

void GamepadsStop() {
  for (Pad& pad : g_pads.open) SDL_GameControllerClose(pad.controller);
  g_pads.open.clear();
  if (g_pads.started && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  g_pads.started = false;
}

bool GamepadsConnected() {
  return !g_pads.open.empty();
}

bool HandleGamepadEvent(const SDL_Event& event, uint64_t now, bool left) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      return Added(event.cdevice.which);
    case SDL_CONTROLLERDEVICEREMOVED:
      return Removed(event.cdevice.which, now);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = Find(event.cbutton.which)) {
        return Button(pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, now, left);
      }
      return false;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which);
          pad && event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        return Stick(pad, event.caxis.value, now, left);
      }
      return false;
    default:
      return false;
  }
}

void ForgetHeldControls() {
  for (Pad& pad : g_pads.open) {
    for (Hold& hold : pad.holds) {
      if (hold == kDown) hold = kHeldFromBefore;
    }
  }
}

}  // namespace pc::window
