// The page's own settings, read with the layer's rules: a value that is not
// understood ends the program before it starts, naming it.
#include "pc/web/page_settings.h"

#include <cstdlib>
#include <string>

#include "pc/settings.h"

namespace pc::web {

bool ParseVolume(std::string_view text, int* volume) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 100) return false;
  *volume = value;
  return true;
}

PageSettings ReadPageSettings() {
  PageSettings settings;
  if (const char* v = std::getenv("PCHOST_VOLUME")) {
    if (!ParseVolume(v, &settings.volume)) {
      detail::RefuseSetting("PCHOST_VOLUME: " + detail::QuotedValue(v) + " is not a volume 0..100");
    }
  }
  if (const char* v = std::getenv("PCHOST_FOCUS_PAUSE")) {
    const std::string_view value = v;
    if (value != "0" && value != "1") {
      detail::RefuseSetting("PCHOST_FOCUS_PAUSE: " + detail::QuotedValue(value) + " is not 0 or 1");
    }
    settings.focus_pause = value == "1";
  }
  return settings;
}

}  // namespace pc::web
