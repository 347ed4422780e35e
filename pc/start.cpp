// SPDX-License-Identifier: MIT
// Start: the settings, the key script and the table of the backends a
// program can run on, by the names PCHOST_VIDEO gives them. The only place
// of the layer that names a backend; the machine knows the chosen one
// through its table alone.
#include "pc/start.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.h"
#include "pc/dos.h"
#include "pc/failure_line.h"
#include "pc/headless/headless_backend.h"
#include "pc/key_script.h"
#include "pc/none/none_backend.h"
#include "pc/platform.h"
#include "pc/power.h"
#include "pc/settings.h"
#ifdef __EMSCRIPTEN__
#include "pc/web/web_backend.h"
#elif defined(PC_WINDOW_MODULE)
#include "pc/window_module.h"
#else
#include "pc/window/window_backend.h"
#endif

namespace pc {

namespace {

using detail::Backend;
using detail::VideoChoice;

#ifdef PC_WINDOW_MODULE
// The window backend from its module, opened when a window is asked for;
// without it the machine runs as the none backend does, without an adapter.
const Backend& WindowFromModule() {
  return detail::WindowModuleBackend(detail::NoneBackend());
}
#endif

// The one list of the backends: the settings take PCHOST_VIDEO's names and
// which of them has a display from here (VideoChoices), and the first
// entry is the one a user gets without PCHOST_VIDEO. A build for a browser
// page puts its own display backend in the window's place.
const Backend& (*const kBackends[])() = {
#ifdef __EMSCRIPTEN__
    detail::WebBackend,
#elif defined(PC_WINDOW_MODULE)
    WindowFromModule,
#else
    detail::WindowBackend,
#endif
    detail::HeadlessBackend,
    detail::NoneBackend,
};

const Backend& Chosen(std::string_view name) {
  for (const auto backend : kBackends) {
    if (name == backend().name) return backend();
  }
  return kBackends[0]();
}

detail::KeyScript ReadKeyScript(const std::string& path) {
  std::string text;
  std::string error;
  if (!detail::ReadScriptFile(path, &text, &error)) detail::RefuseSetting("PCHOST_KEYS: " + error);
  detail::KeyScript script;
  if (!detail::ParseKeyScript(std::move(text), &script, &error)) {
    detail::RefuseSetting("PCHOST_KEYS: " + error);
  }
  return script;
}

}  // namespace

namespace detail {

std::span<const VideoChoice> VideoChoices() {
  static const auto choices = [] {
    std::array<VideoChoice, std::size(kBackends)> names{};
    for (size_t i = 0; i < names.size(); ++i) {
      names[i] = {kBackends[i]().name, kBackends[i]().display};
    }
    return names;
  }();
  return choices;
}

}  // namespace detail

void Start(int argc, char** argv, const StartOptions& options) {
  if (detail::Started()) return;
#ifdef PC_WINDOW_MODULE
  detail::SetFailureShower(detail::ShowFailureThroughModule);
#elif !defined(__EMSCRIPTEN__)
  detail::SetFailureShower(detail::ShowFailureBox);
#endif
  // In UTF-8 also on Windows, whose main gets them in the ANSI code page.
  std::vector<std::string> arguments = detail::ProgramArguments(argc, argv);
  std::vector<char*> words;
  for (std::string& argument : arguments) words.push_back(argument.data());
  words.push_back(nullptr);
  detail::SetArguments(static_cast<int>(arguments.size()), words.data());
  detail::ReadStartSettings(options, detail::VideoChoices());
  const detail::Settings& settings = detail::GetSettings();
  // A key script is read and checked whichever backend runs: a bad one is
  // refused before anything starts.
  detail::KeyScript script;
  if (!settings.keys_path.empty()) script = ReadKeyScript(settings.keys_path);
  const Backend& backend = Chosen(settings.video);
  detail::SetKeyScript(std::move(script));
  detail::PowerOn(backend);
}

}  // namespace pc
