// SPDX-License-Identifier: MIT
#include "viewer/kw_usage.h"

#include <cstdio>
#include <string_view>

#include "pc/platform.h"
#include "viewer/patch_block.h"

namespace kw {

namespace {

// What this copy's three bytes make of the keys, as KW.TXT's table says it.
std::string KeysText() {
  // Builds one comma-separated list in which a key without a code is left out. A digit limit of 3,
  // Space 5 and Enter 0 give "Esc 0, the digits 1 to 3 their value, Space 5".
  std::string keys = "Esc 0";
  // Capped at 9 because a key is one digit; a limit of 0 adds no digit phrase at all.
  const unsigned digits = DigitLimit() > 9 ? 9 : DigitLimit();
  if (digits == 1) keys += ", the digit 1 its value";
  if (digits > 1) keys += ", the digits 1 to " + std::to_string(digits) + " their value";
  if (SpaceCode() != 0) keys += ", Space " + std::to_string(SpaceCode());
  if (EnterCode() != 0) keys += ", Enter " + std::to_string(EnterCode());
  return keys;
}

}  // namespace

std::string UsageText(const std::string& name) {
  const pc::detail::UsageWords words = pc::detail::SystemUsageWords();
  return "Usage: " + name + " PICTURE       show PICTURE, then end with the code of the key\n" +
         "       " + name + " " + words.ampersand +
         " PICTURE   the keyboard test first (Esc ends it)\n" + "       " + name +
         " --help | --version\n" +
         "Shows a GIF picture (320 x 200 up to 1024 x 768) full screen, for menu\n"
         "scripts. \".gif\" is added when the name has no full stop; a picture named\n"
         "--help is shown as " +
         name +
         " ./--help.\n"
         "The keys this copy accepts, with their exit codes: " +
         KeysText() +
         ";\nevery other key is ignored. Every error ends with code 1 and a message.\n" +
         (words.manual_pages
              ? "Three bytes of the program file choose the keys: see kwpatch --help, KW.TXT\n"
                "and man kw.\n"
              : "Three bytes of the program file choose the keys: see KWPATCH --help and\n"
                "KW.TXT.\n");
}

std::string VersionText() {
  // The version macro must expand to a string literal, since it is joined to its neighbours by
  // adjacency.
  return std::string(kVersionLine) + "\nFrom VORBLIX version " KW_PACKAGE_VERSION ".\n";
}

int AnswerHelp(int argc, char** argv) {
  // The null test comes before the string_view is built, which would be undefined on a null
  // pointer.
  if (argc != 2 || argv[1] == nullptr) return -1;
  const std::string_view word = argv[1];
  if (word != "--help" && word != "--version") return -1;
  std::string name = argv[0] != nullptr ? argv[0] : "kw";
  // Keeps what follows the last separator: "/usr/bin/kw" has it at 8, so nine characters go and
  // "kw" stays.
  if (const size_t separator = pc::detail::LastPathSeparator(name);
      separator != std::string::npos) {
    name.erase(0, separator + 1);
  }
  // Reached with an empty argv[0] or one that ends in a separator.
  if (name.empty()) name = "kw";
  const std::string text = word == "--help" ? UsageText(name) : VersionText();
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only fill the buffer, so a full disk can first show at the flush.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace kw
