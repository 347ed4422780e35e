// SPDX-License-Identifier: MIT
// A small JSON reader for the state the game writes beside each snapshot
// and for the golden runs' expectations: objects, arrays, strings without
// escapes beyond \" and \\, integers, true, false, null.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace support::json {

// Turns JSON text into a tree of Value objects and back into compact text. Reader descends
// recursively: ParseValue chooses by the first character and calls itself for items and fields,
// while the position and the ok_ flag are shared by all levels. The first error clears ok_, and
// the levels above then stop. ReadState joins file reading and parsing for callers that only look
// up fields.
struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  int64_t number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> fields;

  // An absent key gives a shared null Value instead of growing the map, so chained lookups such as
  // state["a"]["b"] work when "a" is missing. Only Has tells an absent key from one set to null.
  const Value& operator[](const std::string& key) const {
    static const Value kMissing;
    const auto it = fields.find(key);
    return it == fields.end() ? kMissing : it->second;
  }
  bool Has(const std::string& key) const { return fields.count(key) != 0; }
};

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  // False on malformed input.
  bool Parse(Value* out) {
    ok_ = true;
    pos_ = 0;
    *out = ParseValue();
    SkipSpace();
    // Text left after the value is an error: "1 2" stops at position 2 of 3.
    return ok_ && pos_ == text_.size();
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Eat(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Moving to the end makes each later Eat fail, so the loops of the outer levels finish without
  // reading on.
  Value Fail() {
    ok_ = false;
    pos_ = text_.size();
    return Value{};
  }
  // Checks only the word's own letters. For "truex" the x stays behind and fails as neither comma,
  // closing bracket nor end of text.
  bool Word(const char* w) {
    const std::string word(w);
    if (text_.compare(pos_, word.size(), word) != 0) return false;
    pos_ += word.size();
    return true;
  }
  std::string ParseString() {
    std::string s;
    if (!Eat('"')) {
      ok_ = false;
      return s;
    }
    while (pos_ < text_.size() && text_[pos_] != '"') {
      // Skipping the backslash takes the next character as it is, so an escaped quote does not end
      // the string.
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      s += text_[pos_++];
    }
    if (pos_ >= text_.size()) ok_ = false;
    ++pos_;
    return s;
  }
  Value ParseValue() {
    // Bounds the recursion: 64 nested values pass, the 65th fails.
    if (++depth_ > 64) return Fail();
    SkipSpace();
    Value v;
    if (pos_ >= text_.size()) return Fail();
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      v.kind = Value::Kind::kObject;
      // Empty objects are settled here because the loop expects a member after each comma;
      // {"a":1,} therefore fails.
      if (!Eat('}')) {
        do {
          SkipSpace();
          const std::string key = ParseString();
          if (!Eat(':')) return Fail();
          // A repeated key keeps its last value.
          v.fields[key] = ParseValue();
        } while (ok_ && Eat(','));
        if (!Eat('}')) return Fail();
      }
    } else if (c == '[') {
      ++pos_;
      v.kind = Value::Kind::kArray;
      if (!Eat(']')) {
        do {
          v.items.push_back(ParseValue());
        } while (ok_ && Eat(','));
        if (!Eat(']')) return Fail();
      }
    } else if (c == '"') {
      v.kind = Value::Kind::kString;
      v.text = ParseString();
    } else if (Word("true")) {
      v.kind = Value::Kind::kBool;
      v.boolean = true;
    } else if (Word("false")) {
      v.kind = Value::Kind::kBool;
    } else if (Word("null")) {
      v.kind = Value::Kind::kNull;
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = Value::Kind::kNumber;
      bool negative = false;
      if (c == '-') {
        negative = true;
        ++pos_;
      }
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        return Fail();
      }
      // Integers only: "1.5" gives 1 here and the ".5" left over fails the parse.
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        v.number = v.number * 10 + (text_[pos_++] - '0');
      }
      if (negative) v.number = -v.number;
    } else {
      return Fail();
    }
    --depth_;
    return v;
  }

  // A reference, not a copy: the string must outlive the Reader.
  const std::string& text_;
  size_t pos_ = 0;
  int depth_ = 0;
  bool ok_ = true;
};

inline bool Parse(const std::string& text, Value* out) {
  return Reader(text).Parse(out);
}

// A value as compact text, for failure messages and comparisons.
inline std::string Show(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kBool:
      return v.boolean ? "true" : "false";
    case Value::Kind::kNumber:
      return std::to_string(v.number);
    case Value::Kind::kString:
      return "\"" + v.text + "\"";
    case Value::Kind::kArray: {
      std::string s = "[";
      for (size_t i = 0; i < v.items.size(); ++i) s += (i ? "," : "") + Show(v.items[i]);
      return s + "]";
    }
    case Value::Kind::kObject: {
      std::string s = "{";
      bool first = true;
      // The map is sorted by key, so the order in the source text does not matter: {"b":1,"a":2}
      // shows as {"a":2,"b":1}.
      for (const auto& [k, f] : v.fields) {
        s += (first ? "" : ",") + ("\"" + k + "\":") + Show(f);
        first = false;
      }
      return s + "}";
    }
  }
  return "";
}

// The state file at `path`; an empty object when it is missing or malformed.
inline Value ReadState(const std::string& path) {
  Value state;
  // A failed parse may have filled part of state, so a fresh Value is returned, in which every
  // lookup gives null.
  if (!Parse(ReadFile(path), &state)) return {};
  return state;
}

}  // namespace support::json
