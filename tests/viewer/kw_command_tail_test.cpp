// SPDX-License-Identifier: MIT
// The command-line scan: what picture name a command tail becomes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/kw.h"

namespace {

std::string Scan(const std::string& tail) {
  std::memset(kw::PictureName, 'X', sizeof kw::PictureName);
  kw::ScanCommandTail(tail.data(), static_cast<unsigned>(tail.size()));
  return kw::PictureName;  // up to the NUL the scan wrote
}

TEST(KwCommandTail, BuildsThePictureName) {
  const struct {
    std::string tail, name;
  } cases[] = {
      {"menu", "menu.gif"},
      {"menu.gif", "menu.gif"},
      {"menu.pic", "menu.pic"},
      {".\\menu", ".\\menu"},  // a "." anywhere suppresses the default extension
      {"dir.d/menu", "dir.d/menu"},
      {"my menu.gif", "mymenu.gif"},  // blanks go wherever they stand
      {"  menu  ", "menu.gif"},
      {" ", ".gif"},             // blanks only: not an empty tail
      {"MeNu.GiF", "MeNu.GiF"},  // case unchanged
      {"a\tb", "a\tb.gif"},      // a tab is kept
      {"menu\rjunk", "menu.gif"},
      {std::string("menu\0.x", 7), "menu.gif"},  // NUL ends the scan before the "."
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.tail), c.name) << "tail \"" << c.tail << "\"";
}

TEST(KwCommandTail, ReadsNoMoreThanDosHands) {
  // DOS never hands over more than 127 characters; the name cannot overflow.
  const std::string longest(127, 'a');
  EXPECT_EQ(Scan(longest + "bbbb"), longest + ".gif");
  EXPECT_EQ(Scan(std::string(126, 'a') + ".gif"), std::string(126, 'a') + ".");
}

}  // namespace
