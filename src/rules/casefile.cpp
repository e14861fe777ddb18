#include "rules/casefile.h"

#include <utility>

#include "rules/textplace.h"
#include "rules/tokenreader.h"

namespace rules {

namespace {

bool Isletter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Thrown at the first error; Parsecases catches it.
struct Stop {
  uint64_t Ofs;
  std::string Text;
};

// Reads a cases text through the tokens of rule text (tokenreader.h):
// blanks and comments are passed over by Peek, everything else is taken
// where the grammar expects it.
struct Reader {
  const uint8_t* T;
  uint64_t N;
  uint64_t Pos;

  std::string Placetext(uint64_t ofs) const { return rules::Placetext(Placeat(T, N, ofs)); }

  [[noreturn]] void Fail(uint64_t ofs, std::string text) const { throw Stop{ofs, std::move(text)}; }

  [[noreturn]] void Failunclosed(uint64_t open) const {
    Fail(N, "case not closed: the `(` at " + Placetext(open) + " has no `)`");
  }

  // The next token after blanks and comments, not taken: Pos stands at it.
  // A "-" that opens no comment is a Byte, which the caller refuses as
  // whatever it expected there.
  Token Peek() {
    for (;;) {
      const Token t = Readtoken(T, N, Pos);
      if (t.Kind == Tokenkind::Blockcomment && t.Isopen) {
        Fail(N, "comment not closed: the `-/` at " + Placetext(t.Ofs) + " has no `/-`");
      }
      if (t.Kind != Tokenkind::Linecomment && t.Kind != Tokenkind::Blockcomment) {
        Pos = t.Ofs;
        return t;
      }
      Pos = t.End;
    }
  }

  // A keyword: the run of letters that t begins (empty when none).
  std::string Keyword(const Token& t) const {
    if (t.Kind != Tokenkind::Byte || !Isletter(T[t.Ofs])) return std::string();
    uint64_t e = t.Ofs;
    while (e < N && Isletter(T[e])) ++e;
    return std::string(reinterpret_cast<const char*>(T + t.Ofs), e - t.Ofs);
  }

  // The run of decimal digits at from, refused above max; Pos goes past it.
  uint64_t Number(uint64_t from, uint64_t max, const char* what) {
    uint32_t ignored;
    const uint64_t end = Readdigits(T, N, from, ignored);
    if (end == from) Fail(from, std::string("expected the digits of ") + what);
    uint64_t v = 0;
    if (!Digitsvalue(T, from, end, max, v))
      Fail(from, std::string(what) + " above " + std::to_string(max));
    Pos = end;
    return v;
  }

  // The bytes of string t appended to out.
  void String(const Token& t, std::string& out) {
    if (t.Isopen) {
      Fail(N, "string not closed: the `\"` at " + Placetext(t.Ofs) + " has no closing `\"`");
    }
    out.append(reinterpret_cast<const char*>(T + t.Ofs + 1), t.End - t.Ofs - 2);
    Pos = t.End;
  }

  // Items (strings and #N codes), at least one, up to the first token that
  // is neither; gives that token.
  Token Items(std::string& out) {
    bool isany = false;
    for (;;) {
      const Token t = Peek();
      if (t.Kind == Tokenkind::String) {
        String(t, out);
      } else if (t.Kind == Tokenkind::Code) {
        out.push_back(static_cast<char>(Number(t.Ofs + 1, 255, "a character code")));
      } else {
        if (!isany) Fail(Pos, "expected `\"` or `#`");
        return t;
      }
      isany = true;
    }
  }
};

bool Isitem(const Token& t) { return t.Kind == Tokenkind::String || t.Kind == Tokenkind::Code; }

void Readcase(Reader& r, Case& c) {
  const uint64_t open = r.Pos++;
  c.Isnamed = false;
  c.Haslimit = false;
  c.Limit = 0;
  // The settings, then the word.
  Token t;
  for (;;) {
    t = r.Peek();
    if (t.Kind == Tokenkind::End) r.Failunclosed(open);
    const std::string key = r.Keyword(t);
    if (key.empty()) break;
    if (key == "name") {
      if (c.Isnamed) r.Fail(r.Pos, "`name` given twice");
      r.Pos += 4;
      const Token name = r.Peek();
      if (name.Kind != Tokenkind::String) r.Fail(r.Pos, "expected `\"` (the name) after `name`");
      r.String(name, c.Name);
      c.Isnamed = true;
    } else if (key == "steps") {
      if (c.Haslimit) r.Fail(r.Pos, "`steps` given twice");
      r.Pos += 5;
      r.Peek();
      c.Limit = r.Number(r.Pos, ~uint64_t{0}, "a step limit");
      c.Haslimit = true;
    } else {
      r.Fail(r.Pos, "expected `name`, `steps`, `\"` or `#`");
    }
  }
  if (!Isitem(t)) r.Fail(r.Pos, "expected `name`, `steps`, `\"` or `#`");
  t = r.Items(c.Word);
  if (t.Kind == Tokenkind::End) r.Failunclosed(open);
  if (r.Pos + 1 >= r.N || r.T[r.Pos] != '=' || r.T[r.Pos + 1] != '>') {
    r.Fail(r.Pos, "expected `\"`, `#` or `=>`");
  }
  r.Pos += 2;
  t = r.Peek();
  if (t.Kind == Tokenkind::End) r.Failunclosed(open);
  const std::string key = r.Keyword(t);
  if (key == "limit" || key == "never") {
    c.Kind = key == "limit" ? Expectkind::Limit : Expectkind::Never;
    r.Pos += 5;
    t = r.Peek();
  } else if (Isitem(t)) {
    c.Kind = Expectkind::Word;
    t = r.Items(c.Expected);
  } else {
    r.Fail(r.Pos, "expected `\"`, `#`, `limit` or `never` after `=>`");
  }
  if (t.Kind == Tokenkind::End) r.Failunclosed(open);
  if (t.Kind != Tokenkind::Byte || r.T[t.Ofs] != ')') {
    r.Fail(r.Pos, c.Kind == Expectkind::Word ? "expected `\"`, `#` or `)`" : "expected `)`");
  }
  ++r.Pos;
}

}  // namespace

bool Parsecases(const uint8_t* text, uint64_t size, std::vector<Case>& out, Caseerror& err) {
  Reader r = {text, size, 0};
  const size_t first = out.size();
  std::vector<uint64_t> opens;
  try {
    for (;;) {
      const Token t = r.Peek();
      if (t.Kind == Tokenkind::End) break;
      if (t.Kind != Tokenkind::Byte || text[t.Ofs] != '(') r.Fail(r.Pos, "expected `(` (a case)");
      opens.push_back(r.Pos);
      Case c;
      c.Ordinal = opens.size();
      c.Textofs = r.Pos;
      Readcase(r, c);
      if (!c.Isnamed) c.Name = std::to_string(c.Ordinal);
      out.push_back(std::move(c));
    }
  } catch (Stop& s) {
    out.resize(first);
    err.Ofs = s.Ofs;
    err.Text = std::move(s.Text);
    return false;
  }
  std::vector<Textplace> places(opens.size());
  Findplaces(text, size, opens.data(), opens.size(), places.data());
  for (size_t i = 0; i < opens.size(); ++i) out[first + i].Line = places[i].Line;
  return true;
}

}  // namespace rules
