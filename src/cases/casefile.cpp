#include "cases/casefile.h"

#include <cstring>

#include "rules/textplace.h"

namespace cases {

namespace {

bool Isblank(uint8_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool Isdigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool Isletter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Thrown at the first error; Parsecases catches it.
struct Stop {
  uint64_t Ofs;
  std::string Text;
};

// Reads the tokens of a cases text: blanks and comments are skipped by
// Skip, everything else is read where the grammar expects it.
struct Reader {
  const uint8_t* T;
  uint64_t N;
  uint64_t Pos;

  std::string Placetext(uint64_t ofs) const { return rules::Placetext(rules::Placeat(T, N, ofs)); }

  [[noreturn]] void Fail(uint64_t ofs, std::string text) const { throw Stop{ofs, std::move(text)}; }

  // Skips blanks and comments; a "-" that starts neither kind of comment
  // is left for the caller, which reports what it expected there.
  void Skip() {
    while (Pos < N) {
      const uint8_t c = T[Pos];
      // Zero stands in for the byte past the end, so a "-" as the last byte matches neither
      // comment form and T is not read beyond N.
      const uint8_t next = Pos + 1 < N ? T[Pos + 1] : 0;
      if (Isblank(c)) {
        ++Pos;
      } else if (c == '-' && next == '-') {
        while (Pos < N && T[Pos] != 10) ++Pos;
      } else if (c == '-' && next == '/') {
        const uint64_t open = Pos;
        // Both opening bytes are passed before the search, so in "-/-" the slash of the opening
        // cannot also serve as the start of "/-". Comments do not nest: the first "/-" closes.
        Pos += 2;
        for (;;) {
          if (Pos + 1 >= N) {
            Fail(N, "comment not closed: the `-/` at " + Placetext(open) + " has no `/-`");
          }
          if (T[Pos] == '/' && T[Pos + 1] == '-') break;
          ++Pos;
        }
        Pos += 2;
      } else {
        return;
      }
    }
  }

  bool Atend() {
    Skip();
    return Pos == N;
  }

  // REQUIRES: Pos < N. Callers test for the end first.
  uint8_t Peek() const { return T[Pos]; }

  // A keyword: the run of letters at Pos (empty when none).
  std::string Keyword() const {
    // Pos stays where it is: the caller adds the word's length once it knows the word, and an
    // error still points at its first letter. Only letters count, so "steps500" gives "steps" with
    // the digits left for Number.
    uint64_t e = Pos;
    while (e < N && Isletter(T[e])) ++e;
    return std::string(reinterpret_cast<const char*>(T + Pos), e - Pos);
  }

  // A run of decimal digits at Pos, refused above max.
  uint64_t Number(uint64_t max, const char* what) {
    const uint64_t start = Pos;
    uint64_t v = 0;
    bool isover = false;
    while (Pos < N && Isdigit(T[Pos])) {
      const uint64_t d = T[Pos] - '0';
      // Tests v * 10 + d > max without overflowing. With max 255 and v 25, d = 5 gives 250 / 10 =
      // 25 and passes, d = 6 gives 249 / 10 = 24 and is over. max must be at least 9, or max - d
      // could wrap. After an overflow the remaining digits are still consumed.
      if (v > (max - d) / 10) isover = true;
      if (!isover) v = v * 10 + d;
      ++Pos;
    }
    if (Pos == start) Fail(Pos, std::string("expected the digits of ") + what);
    if (isover) Fail(start, std::string(what) + " above " + std::to_string(max));
    return v;
  }

  // A string at Pos (its opening quote); its bytes are appended to out.
  void String(std::string& out) {
    // There are no escapes, so the next quote ends the string, and a line feed inside it is an
    // ordinary byte.
    const uint64_t open = Pos++;
    const uint64_t from = Pos;
    while (Pos < N && T[Pos] != '"') ++Pos;
    if (Pos == N) {
      Fail(N, "string not closed: the `\"` at " + Placetext(open) + " has no closing `\"`");
    }
    out.append(reinterpret_cast<const char*>(T + from), Pos - from);
    ++Pos;
  }

  // Items (strings and #N codes) at Pos, at least one, up to the first
  // byte that starts neither.
  void Items(std::string& out) {
    // Items are joined with nothing between them: "ab" #99 gives abc. An empty string adds no byte
    // but still counts as an item, which is how an empty word is written.
    bool isany = false;
    for (;;) {
      Skip();
      if (Pos == N) break;
      if (Peek() == '"') {
        String(out);
      } else if (Peek() == '#') {
        // Nothing is skipped after the "#", so its digits must follow at once.
        ++Pos;
        out.push_back(static_cast<char>(Number(255, "a character code")));
      } else {
        break;
      }
      isany = true;
    }
    if (!isany) Fail(Pos, "expected `\"` or `#`");
  }
};

// Expects Pos on the "(" and leaves it just past the ")". Name, Word and Expected must come in
// empty, because the string readers append to them.
void Readcase(Reader& r, Case& c) {
  const uint64_t open = r.Pos++;
  c.Isnamed = false;
  c.Haslimit = false;
  c.Limit = 0;
  // The settings, then the word.
  for (;;) {
    r.Skip();
    if (r.Pos == r.N) break;
    const std::string key = r.Keyword();
    // Something other than a letter ends the settings, which may come in either order before the
    // word. The end of the text leaves the loop too and is reported below.
    if (key.empty()) break;
    if (key == "name") {
      if (c.Isnamed) r.Fail(r.Pos, "`name` given twice");
      r.Pos += 4;
      r.Skip();
      if (r.Pos == r.N || r.Peek() != '"') r.Fail(r.Pos, "expected `\"` (the name) after `name`");
      r.String(c.Name);
      c.Isnamed = true;
    } else if (key == "steps") {
      if (c.Haslimit) r.Fail(r.Pos, "`steps` given twice");
      r.Pos += 5;
      r.Skip();
      c.Limit = r.Number(~uint64_t{0}, "a step limit");
      c.Haslimit = true;
    } else {
      r.Fail(r.Pos, "expected `name`, `steps`, `\"` or `#`");
    }
  }
  if (r.Pos == r.N) r.Fail(r.N, "case not closed: the `(` at " + r.Placetext(open) + " has no `)`");
  if (r.Peek() != '"' && r.Peek() != '#') r.Fail(r.Pos, "expected `name`, `steps`, `\"` or `#`");
  r.Items(c.Word);
  if (r.Pos == r.N) r.Fail(r.N, "case not closed: the `(` at " + r.Placetext(open) + " has no `)`");
  // Items has already skipped the blanks before this point. The length test comes first so that a
  // lone "=" at the end is not read past.
  if (r.Pos + 1 >= r.N || r.T[r.Pos] != '=' || r.T[r.Pos + 1] != '>') {
    r.Fail(r.Pos, "expected `\"`, `#` or `=>`");
  }
  r.Pos += 2;
  r.Skip();
  if (r.Pos == r.N) r.Fail(r.N, "case not closed: the `(` at " + r.Placetext(open) + " has no `)`");
  const std::string key = r.Keyword();
  if (key == "limit" || key == "never") {
    c.Kind = key == "limit" ? Expectkind::Limit : Expectkind::Never;
    // Both keywords have five letters, so one advance serves for either. The Skip after it does
    // what Items does for the other branch: it brings Pos to the ")".
    r.Pos += 5;
    r.Skip();
  } else if (key.empty() && (r.Peek() == '"' || r.Peek() == '#')) {
    c.Kind = Expectkind::Word;
    r.Items(c.Expected);
  } else {
    r.Fail(r.Pos, "expected `\"`, `#`, `limit` or `never` after `=>`");
  }
  if (r.Pos == r.N) r.Fail(r.N, "case not closed: the `(` at " + r.Placetext(open) + " has no `)`");
  if (r.Peek() != ')') {
    r.Fail(r.Pos, c.Kind == Expectkind::Word ? "expected `\"`, `#` or `)`" : "expected `)`");
  }
  ++r.Pos;
}

}  // namespace

bool Parsecases(const uint8_t* text, uint64_t size, std::vector<Case>& out, Caseerror& err) {
  Reader r = {text, size, 0};
  // out may already hold cases from earlier calls; everything from this index on belongs to this
  // text.
  const size_t first = out.size();
  std::vector<uint64_t> opens;
  try {
    while (!r.Atend()) {
      if (r.Peek() != '(') r.Fail(r.Pos, "expected `(` (a case)");
      opens.push_back(r.Pos);
      Case c;
      // The offset was pushed just before, so the first case gets 1. The count is for this text,
      // not for the whole of out.
      c.Ordinal = opens.size();
      Readcase(r, c);
      // A name given as an empty string still counts as given and stays empty.
      if (!c.Isnamed) c.Name = std::to_string(c.Ordinal);
      out.push_back(std::move(c));
    }
  } catch (Stop& s) {
    out.resize(first);
    err.Ofs = s.Ofs;
    err.Text = std::move(s.Text);
    return false;
  }
  std::vector<rules::Textplace> places(opens.size());
  rules::Findplaces(text, size, opens.data(), opens.size(), places.data());
  // Without an error each offset has its case, in the same order: with 3 earlier cases, places[1]
  // belongs to out[4].
  for (size_t i = 0; i < opens.size(); ++i) out[first + i].Line = places[i].Line;
  return true;
}

}  // namespace cases
