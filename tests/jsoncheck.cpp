/*
 * Checks JSON text by recursive descent over one string and can hand back the bytes of a string
 * field. A cursor moves forward through the text: Value looks at the next byte to choose a branch
 * and calls itself for members and elements, while String, Number and Word consume the leaves. A
 * method that returns false ends the parse, since its callers pass the false upward. The public
 * functions build a fresh reader per call, so no state carries over from line to line.
 */
#include "jsoncheck.h"

#include <cstdint>

namespace jsoncheck {

namespace {

// Holds a reference to the text, so the string must outlive the reader.
struct Reader {
  const std::string& S;
  size_t At = 0;
  std::string Why;

  // Keeps the first message only, so the innermost cause survives when callers fail again on the
  // way out. It always returns false, which lets a caller fail and return in one statement.
  bool Fail(const char* what) {
    if (Why.empty()) Why = std::string(what) + " at byte " + std::to_string(At);
    return false;
  }
  bool Atend() const { return At >= S.size(); }
  // Gives 0 at the end, just as for a real zero byte; where the two must be told apart, Atend is
  // asked first.
  unsigned char Peek() const { return Atend() ? 0 : static_cast<unsigned char>(S[At]); }
  void Skipblanks() {
    while (!Atend() && (S[At] == ' ' || S[At] == '\t' || S[At] == '\n' || S[At] == '\r')) ++At;
  }
  bool Take(char c) {
    if (Peek() != static_cast<unsigned char>(c)) return false;
    ++At;
    return true;
  }
  bool Word(const char* w) {
    for (; *w != 0; ++w) {
      if (!Take(*w)) return Fail("bad literal");
    }
    return true;
  }

  bool Hex4(uint32_t& v) {
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const unsigned char c = Peek();
      uint32_t d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return Fail("bad \\u escape");
      v = v * 16 + d;
      ++At;
    }
    return true;
  }

  // One UTF-8 sequence, strictly (no overlong forms, no surrogates).
  bool Utf8(uint32_t& cp) {
    const unsigned char c = Peek();
    int len;
    // These bounds apply to the second byte only; later ones range over 80 to bf. Lead e0 needs a0
    // or more and f0 needs 90 or more, which shuts out overlong forms; ed stops at 9f, before the
    // surrogates, and f4 at 8f, so that nothing exceeds 10ffff.
    uint32_t lo = 0x80, hi = 0xbf;
    if (c < 0x80) {
      cp = c;
      ++At;
      return true;
    } else if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3;
      cp = c & 0x0f;
      if (c == 0xe0) lo = 0xa0;
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      cp = c & 0x07;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;
    } else {
      return Fail("byte that is not UTF-8");
    }
    ++At;
    for (int k = 1; k < len; ++k) {
      const unsigned char d = Peek();
      if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xbf)) return Fail("bad UTF-8 sequence");
      cp = cp << 6 | (d & 0x3f);
      ++At;
    }
    return true;
  }

  // A string; its code points are appended to out when out is not null.
  bool String(std::u32string* out) {
    if (!Take('"')) return Fail("expected a string");
    for (;;) {
      if (Atend()) return Fail("string not closed");
      const unsigned char c = Peek();
      uint32_t cp = 0;
      if (c == '"') {
        ++At;
        return true;
      }
      if (c < 0x20) return Fail("raw control character in a string");
      if (c == '\\') {
        ++At;
        const unsigned char e = Peek();
        // Steps over the escape letter even at the end of the text; the default case steps back,
        // so the reported offset is that of the letter.
        ++At;
        switch (e) {
          case '"': cp = '"'; break;
          case '\\': cp = '\\'; break;
          case '/': cp = '/'; break;
          case 'b': cp = 8; break;
          case 'f': cp = 12; break;
          case 'n': cp = 10; break;
          case 'r': cp = 13; break;
          case 't': cp = 9; break;
          case 'u': {
            if (!Hex4(cp)) return false;
            if (cp >= 0xdc00 && cp <= 0xdfff) return Fail("lone low surrogate");
            if (cp >= 0xd800 && cp <= 0xdbff) {
              uint32_t low;
              if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xdc00 || low > 0xdfff) {
                return Fail("high surrogate without its low one");
              }
              // For example, d83d and de00 give 10000 + (3d << 10) + 200 = 1f600, all in hex.
              cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
            }
            break;
          }
          default: --At; return Fail("bad escape");
        }
      } else if (!Utf8(cp)) {
        return false;
      }
      if (out != nullptr) out->push_back(cp);
    }
  }

  bool Digits() {
    if (Peek() < '0' || Peek() > '9') return Fail("expected a digit");
    while (Peek() >= '0' && Peek() <= '9') ++At;
    return true;
  }

  bool Number() {
    Take('-');
    if (Take('0')) {
      if (Peek() >= '0' && Peek() <= '9') return Fail("leading zero");
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Peek() == 'e' || Peek() == 'E') {
      ++At;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Value(int depth) {
    // The outermost value has depth 0, so depth 64 still passes and 65 fails; this bounds the
    // recursion.
    if (depth > 64) return Fail("nested too deep");
    Skipblanks();
    const unsigned char c = Peek();
    bool ok;
    if (c == '{') {
      ++At;
      Skipblanks();
      if (Take('}')) return true;
      // A comma always demands another member, so {"a":1,} fails in String at the closing brace.
      do {
        Skipblanks();
        if (!String(nullptr)) return false;
        Skipblanks();
        if (!Take(':')) return Fail("expected ':'");
        if (!Value(depth + 1)) return false;
        Skipblanks();
      } while (Take(','));
      ok = Take('}') || Fail("expected ',' or '}'");
    } else if (c == '[') {
      ++At;
      Skipblanks();
      if (Take(']')) return true;
      do {
        if (!Value(depth + 1)) return false;
        Skipblanks();
      } while (Take(','));
      ok = Take(']') || Fail("expected ',' or ']'");
    } else if (c == '"') {
      ok = String(nullptr);
    } else if (c == 't') {
      ok = Word("true");
    } else if (c == 'f') {
      ok = Word("false");
    } else if (c == 'n') {
      ok = Word("null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ok = Number();
    } else {
      ok = Fail("expected a value");
    }
    return ok;
  }
};

}  // namespace

bool Isjsonobject(const std::string& line, std::string& why) {
  Reader r{line, 0, ""};
  if (line.empty() || line[0] != '{') {
    why = "not an object: " + line.substr(0, 60);
    return false;
  }
  bool ok = r.Value(0);
  // Value leaves trailing blanks unread, so even a space or carriage return after the closing
  // brace fails here.
  if (ok && !r.Atend()) ok = r.Fail("text after the value");
  if (!ok) why = r.Why + ": " + line.substr(0, 200);
  return ok;
}

bool Arejsonlines(const std::string& text, std::string& why) {
  if (!text.empty() && text.back() != '\n') {
    why = "the last line has no line feed";
    return false;
  }
  size_t start = 0;
  // Empty text passes without a turn of the loop, but an empty line fails as not an object.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    if (!Isjsonobject(text.substr(start, nl - start), why)) return false;
  }
  return true;
}

bool Stringfield(const std::string& line, const std::string& name, std::string& bytes) {
  // The colon must follow the name directly, and the string's opening quote must follow the colon,
  // as no blanks are skipped here.
  const std::string key = "\"" + name + "\":";
  const size_t at = line.find(key);
  if (at == std::string::npos) return false;
  Reader r{line, 0, ""};
  r.At = at + key.size();
  std::u32string cps;
  if (!r.String(&cps)) return false;
  bytes.clear();
  for (char32_t cp : cps) {
    // On this failure bytes already holds the characters before the one that is too large.
    if (cp > 255) return false;
    bytes.push_back(static_cast<char>(cp));
  }
  return true;
}

}  // namespace jsoncheck
