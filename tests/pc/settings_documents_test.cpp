// SPDX-License-Identifier: MIT
// The documents against the settings table of the code: docs/pc-layer.md's
// table is the code's, row for row; README's table, the manual pages'
// sections and the page's address settings carry the rows they must and
// name no setting the layer lacks. A failure says which line to write.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pc/settings.h"
#include "tests/support/files.h"

namespace {

using pc::detail::SettingRow;
using Names = std::set<std::string>;

// EXPECT rather than ASSERT, since a gtest ASSERT can return only from a void function. After a
// failure the caller goes on with the empty text.
std::string Document(const std::string& path) {
  const std::string text = support::ReadFile(std::string(SOURCE_DIR) + "/" + path);
  EXPECT_FALSE(text.empty()) << path << " is missing or empty";
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    // The min turns npos into the end of the text, so an unended last line is kept. A final
    // newline adds no empty line, while blank lines inside stay: "a\n\nb" gives "a", "" and "b".
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The text from the line `heading` to the next line starting with `next`.
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
  std::string out;
  bool inside = false;
  for (const std::string& line : Lines(text)) {
    // Tested before the heading is looked for, so that a heading which itself starts with `next`,
    // as "## Settings of the PC layer" does with "## ", does not end its own section. The heading
    // must match a whole line and is part of the result.
    if (inside && line.rfind(next, 0) == 0) break;
    if (line == heading) inside = true;
    if (inside) out += line + "\n";
  }
  EXPECT_FALSE(out.empty()) << "no section " << heading;
  return out;
}

Names NamesIn(const std::string& text) {
  Names names;
  // A letter must follow the prefix, so a bare "PCHOST_" or "PCHOST_*" in prose is not taken for a
  // setting.
  const std::regex name("PCHOST_[A-Z][A-Z_]*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator();
       ++it) {
    names.insert(it->str());
  }
  return names;
}

Names RowsWith(unsigned place) {
  Names names;
  for (const SettingRow& row : pc::detail::SettingTable()) {
    // Every bit of `place` must be set in the row. A `place` of 0 asks for nothing and so gives
    // all rows.
    if ((row.places & place) == place) names.insert(row.name);
  }
  return names;
}

std::string Listed(const Names& names) {
  std::string out;
  for (const std::string& name : names) out += " " + name;
  return out.empty() ? " (none)" : out;
}

// docs/pc-layer.md's table as the code's table writes it.
std::vector<std::string> WantedTable() {
  std::vector<std::string> rows = {"| variable | values | default | file | page | meaning |",
                                   "|---|---|---|---|---|---|"};
  for (const SettingRow& row : pc::detail::SettingTable()) {
    // A setting without an address name has an empty string here, not a null pointer, and gets an
    // empty cell.
    const std::string address = *row.address ? std::string("`?") + row.address + "=`" : "";
    rows.push_back(std::string("| `") + row.name + "` | " + row.values + " | " + row.default_text +
                   " | " + ((row.places & pc::detail::kInFile) ? "yes" : "") + " | " + address +
                   " | " + row.meaning + " |");
  }
  return rows;
}

TEST(SettingsDocuments, TheLayersTableIsTheCodes) {
  const std::vector<std::string> lines = Lines(Document("docs/pc-layer.md"));
  const std::vector<std::string> wanted = WantedTable();
  std::string table;
  for (const std::string& row : wanted) table += row + "\n";
  size_t first = 0;
  while (first < lines.size() && lines[first].rfind("| variable |", 0) != 0) ++first;
  ASSERT_LT(first, lines.size()) << "docs/pc-layer.md has no settings table; it is:\n" << table;
  size_t i = 0;
  for (; first + i < lines.size() && lines[first + i].rfind('|', 0) == 0; ++i) {
    // The size test comes first, so a document with too many rows never reads past the end of
    // `wanted`.
    if (i >= wanted.size() || lines[first + i] != wanted[i]) {
      ADD_FAILURE() << "docs/pc-layer.md:" << first + i + 1 << " is\n  " << lines[first + i]
                    << "\nwhere the code's table has\n  "
                    << (i < wanted.size() ? wanted[i] : "(no more rows)") << "\nThe whole table:\n"
                    << table;
      // One missing or added row shifts those after it, so only the first difference is reported,
      // with the whole table to paste.
      return;
    }
  }
  // Here i counts the rows that matched. gtest evaluates the message only on failure, and then i
  // is below wanted.size(), so wanted[i] exists.
  EXPECT_EQ(i, wanted.size()) << "docs/pc-layer.md's settings table lacks\n  " << wanted[i];
}

// A default the table shows as a value (`50`) is the one a run has when the
// setting is not given.
TEST(SettingsDocuments, TheDefaultsShownAreTheCodes) {
  for (const SettingRow& row : pc::detail::SettingTable()) {
    const std::string shown = row.default_text;
    // Only a single value in one pair of backquotes is checked: in `50` the second quote is at
    // index 3, the last. Empty cells, prose and cells with several quoted parts are passed over.
    if (shown.size() < 3 || shown.front() != '`' || shown.find('`', 1) != shown.size() - 1) {
      continue;
    }
    // Fresh for each row, so that the comparison below sees the effect of this row's value alone.
    pc::detail::Settings settings;
    std::string error;
    ASSERT_TRUE(row.read(shown.substr(1, shown.size() - 2), &settings, &error))
        << row.name << ": " << error;
    settings.clock_given = false;  // given, though to the default
    EXPECT_TRUE(settings == pc::detail::Settings{}) << row.name << "'s default is not " << shown;
  }
}

// Every setting a document names exists, and those it must carry are there.
TEST(SettingsDocuments, EachDocumentCarriesItsRowsAndNoOthers) {
  const Names all = RowsWith(0);
  const Names file = RowsWith(pc::detail::kInFile);
  const Names manual = RowsWith(pc::detail::kInManual);
  struct Case {
    std::string what;
    std::string text;
    const Names* must;  // at least these (null: none)
    bool exactly;       // and no other
  };
  const std::string vorblix = Document("share/vorblix.6");
  const std::string kw = Document("share/kw.1");
  const std::string readme = Document("README.md");
  std::string readme_table;
  for (const std::string& line : Lines(Section(readme, "## Settings of the PC layer", "## "))) {
    // Keeps only the rows that open with a quoted name, so a setting mentioned in the section's
    // prose does not count as a row.
    if (line.rfind("| `", 0) == 0) readme_table += line + "\n";
  }
  const std::string page = Document("web/page.js");
  // The page's [address name, setting] pairs.
  const std::regex pair("name: '([a-z_]+)', variable: '(PCHOST_[A-Z_]+)'");
  // Each pair is held as one "address=SETTING" string, so an address tied to the wrong setting
  // shows up as a difference, as a missing pair does. The regex wants name and variable side by
  // side in single quotes; a page.js entry laid out otherwise is not found.
  Names address_pairs, wanted_pairs;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), pair); it != std::sregex_iterator();
       ++it) {
    address_pairs.insert((*it)[1].str() + "=" + (*it)[2].str());
  }
  for (const SettingRow& row : pc::detail::SettingTable()) {
    if (*row.address) wanted_pairs.insert(std::string(row.address) + "=" + row.name);
  }
  EXPECT_EQ(address_pairs, wanted_pairs)
      << "web/page.js's address settings:" << Listed(address_pairs)
      << "; the table's:" << Listed(wanted_pairs);
  // For the settings file, the inner Section cuts FILES out of the manual and the outer one cuts
  // that file's entry from it, up to the next .TP.
  const Case cases[] = {
      {"vorblix.6's ENVIRONMENT", Section(vorblix, ".SH ENVIRONMENT", ".SH "), &manual, false},
      {"vorblix.6's settings file",
       Section(Section(vorblix, ".SH FILES", ".SH "), ".I ~/.config/vorblix/pchost.conf", ".TP"),
       &file, true},
      {"kw.1's ENVIRONMENT", Section(kw, ".SH ENVIRONMENT", ".SH "), &manual, false},
      {"README's settings table", readme_table, &file, true},
      {"README.md", readme, nullptr, false},
      {"CONTRIBUTING.md", Document("CONTRIBUTING.md"), nullptr, false},
      {"docs/pc-layer.md", Document("docs/pc-layer.md"), nullptr, false},
      {"vorblix-menu.6", Document("share/vorblix-menu.6"), nullptr, false},
      {"pc/web/README.md", Document("pc/web/README.md"), nullptr, false},
  };
  for (const Case& c : cases) {
    const Names named = NamesIn(c.text);
    Names unknown, missing;
    for (const std::string& name : named) {
      // A case with `exactly` set must have a `must` list, since it is dereferenced here without a
      // test.
      if (!all.count(name) || (c.exactly && !c.must->count(name))) unknown.insert(name);
    }
    for (const std::string& name : c.must ? *c.must : Names{}) {
      if (!named.count(name)) missing.insert(name);
    }
    EXPECT_TRUE(unknown.empty()) << c.what << " names settings it should not:" << Listed(unknown);
    EXPECT_TRUE(missing.empty()) << c.what << " lacks" << Listed(missing);
  }
}

}  // namespace
