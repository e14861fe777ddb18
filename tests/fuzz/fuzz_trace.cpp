// Fuzzes the watched runs of tavri-trace: a run with a step limit, traced or
// not, with the statistics, the loop guard (exact when traced, the cycle
// check with its replays when not) and the window of the trace lines, as
// text or JSON. Each run is held to a plain run of the same rules made a
// step at a time, as the step loop reports its steps (word::Laststep):
// - how the run ended, after how many steps, by which rule, and for a loop
//   the first step whose word is the word after an earlier step;
// - the word left in the store, its lengths and every rule's count;
// - every line written: one a step, its step number; in JSON every line
//   parses, and its rule, position, length and window hold the reference's
//   bytes, and the statistics agree with the run.
//
// Input: a byte of switches, a byte for the limit and the width, the rule
// text, a zero byte, the word.
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/driver_testing.h"
#include "driver/settings.h"
#include "rules/rulelist.h"
#include "rules/ruleparser.h"
#include "trace/errstream.h"
#include "trace/ruletable.h"
#include "trace/runrecord.h"
#include "trace/startword.h"
#include "trace/statsreport.h"
#include "trace/trace_testing.h"
#include "trace/traceoptions.h"
#include "trace/tracerun.h"
#include "word/interpreter.h"
#include "word/word_testing.h"
#include "word/wordstore.h"

namespace {

std::jmp_buf Back;

[[noreturn]] void Jumpback(int status) { std::longjmp(Back, status + 1); }

// Stops the fuzzer on a failed check, with the check's name on stderr.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_trace: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

std::string Wordstring() {
  std::string s;
  for (word::Chlstref n = word::Fstchlstelmptr; n != 0; n = word::Nodebase[n].Nextptr) {
    s += static_cast<char>(word::Nodebase[n].Ch);
  }
  return s;
}

// ---- A small JSON reader: a whole line is one value; objects keep their
// members by name, strings their bytes (\uXXXX below 256 is that byte,
// above it the character in UTF-8).

struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } Type = Null;
  bool Flag = false;
  uint64_t Num = 0;
  bool Isinteger = false;
  std::string Text;
  std::vector<Json> Items;
  std::map<std::string, Json> Members;

  const Json& operator[](const char* name) const {
    auto it = Members.find(name);
    if (it == Members.end()) Fail(name);
    return it->second;
  }
  bool Has(const char* name) const { return Members.count(name) != 0; }
};

struct Jsonreader {
  const std::string& S;
  size_t At = 0;

  void Blanks() {
    while (At < S.size() && (S[At] == ' ' || S[At] == '\t' || S[At] == '\n' || S[At] == '\r')) ++At;
  }
  bool Eat(char c) {
    Blanks();
    if (At < S.size() && S[At] == c) {
      ++At;
      return true;
    }
    return false;
  }
  bool Word(const char* w) {
    const size_t n = std::strlen(w);
    if (S.compare(At, n, w) != 0) return false;
    At += n;
    return true;
  }
  bool Hex4(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i, ++At) {
      if (At >= S.size()) return false;
      const char c = S[At];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }
  void Utf8(std::string& out, uint32_t cp) {
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  bool Str(std::string& out) {
    if (!Eat('"')) return false;
    while (At < S.size()) {
      const unsigned char c = static_cast<unsigned char>(S[At++]);
      if (c == '"') return true;
      if (c < 0x20) return false;  // a control byte must be escaped
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (At >= S.size()) return false;
      const char e = S[At++];
      const char* plain = std::strchr("\"\\/bfnrt", e);
      if (plain != nullptr && e != 0) {
        out += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
      } else if (e == 'u') {
        uint32_t v;
        if (!Hex4(v)) return false;
        if (v >= 0xD800 && v < 0xDC00) {
          uint32_t low;
          if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
          Utf8(out, 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00));
        } else if (v >= 0xDC00 && v < 0xE000) {
          return false;
        } else if (v < 0x100) {
          out += static_cast<char>(v);
        } else {
          Utf8(out, v);
        }
      } else {
        return false;
      }
    }
    return false;
  }
  bool Value(Json& v, int depth) {
    if (depth > 8) return false;
    Blanks();
    if (At >= S.size()) return false;
    const char c = S[At];
    if (c == '{') {
      ++At;
      v.Type = Json::Object;
      if (Eat('}')) return true;
      do {
        std::string name;
        Json member;
        if (!Str(name) || !Eat(':') || !Value(member, depth + 1)) return false;
        if (v.Members.count(name) != 0) return false;  // a name twice
        v.Members[name] = member;
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++At;
      v.Type = Json::Array;
      if (Eat(']')) return true;
      do {
        v.Items.emplace_back();
        if (!Value(v.Items.back(), depth + 1)) return false;
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v.Type = Json::String;
      return Str(v.Text);
    }
    if (Word("true") || Word("false")) {
      v.Type = Json::Bool;
      v.Flag = S[At - 1] == 'e' && S[At - 2] == 'u';
      return true;
    }
    if (Word("null")) return true;
    // A number: an integer keeps its value; a fraction is only checked.
    v.Type = Json::Number;
    const size_t from = At;
    if (At < S.size() && S[At] == '-') ++At;
    const size_t digits = At;
    while (At < S.size() && S[At] >= '0' && S[At] <= '9') {
      v.Num = v.Num * 10 + static_cast<uint64_t>(S[At] - '0');
      ++At;
    }
    if (At == digits || (S[digits] == '0' && At - digits > 1)) return false;
    v.Isinteger = S[from] != '-';
    if (At < S.size() && S[At] == '.') {
      v.Isinteger = false;
      const size_t frac = ++At;
      while (At < S.size() && S[At] >= '0' && S[At] <= '9') ++At;
      if (At == frac) return false;
    }
    if (At < S.size() && (S[At] == 'e' || S[At] == 'E')) {
      v.Isinteger = false;
      ++At;
      if (At < S.size() && (S[At] == '+' || S[At] == '-')) ++At;
      const size_t exp = At;
      while (At < S.size() && S[At] >= '0' && S[At] <= '9') ++At;
      if (At == exp) return false;
    }
    return true;
  }
};

Json Parseline(const std::string& line) {
  Json v;
  Jsonreader r{line};
  Check(r.Value(v, 0), "a JSON line does not parse");
  r.Blanks();
  Check(r.At == line.size(), "a JSON line has text after its value");
  Check(v.Type == Json::Object, "a JSON line is not an object");
  return v;
}

uint64_t Integer(const Json& v, const char* name) {
  const Json& f = v[name];
  Check(f.Type == Json::Number && f.Isinteger, name);
  return f.Num;
}

// ---- The reference: the same rules on the same word, a step at a time.

struct Refstep {
  uint32_t Ruleid;
  uint64_t Pos;
  bool Isterm;
};

struct Reference {
  std::vector<std::string> Words;  // after step k, Words[0] the start word
  std::vector<Refstep> Steps;      // Steps[k - 1] made step k
  trace::Endkind End;
  uint64_t Stepcnt;
  uint64_t Endrule;
  uint64_t Loopfrom, Loopto;
};

// Makes up to limit steps as the step loop reports them, and says how a
// run with that limit ends (a loop counts when isloops). Returns false for
// a word too long to check within the time of an input.
bool Makereference(uint64_t limit, bool isloops, Reference& ref) {
  ref = Reference{{Wordstring()}, {}, trace::Endkind::Limit, 0, 0, 0, 0};
  std::map<std::string, uint64_t> seen = {{ref.Words[0], 0}};
  word::Beginsteps();
  for (uint64_t k = 1;; ++k) {
    bool ended = false;
    const bool isstep = k <= limit ? word::Makesteps(1, ended) == 1 : false;
    if (k > limit) {
      word::Makesteps(0, ended);  // a rule after the last step allowed?
      ref.End = ended ? trace::Endkind::Norule : trace::Endkind::Limit;
      ref.Stepcnt = limit;
      return true;
    }
    if (!isstep) {
      ref.End = trace::Endkind::Norule;
      ref.Stepcnt = k - 1;
      return true;
    }
    word::Stepreport r;
    Check(word::Laststep(r), "a step made and no report");
    ref.Steps.push_back({r.Ruleid, r.Pos, r.Rule->Isterm});
    ref.Words.push_back(Wordstring());
    if (ref.Words.back().size() > 2048) return false;
    ref.Stepcnt = k;
    if (r.Rule->Isterm) {
      ref.End = trace::Endkind::Terminated;
      ref.Endrule = r.Ruleid;
      return true;
    }
    if (ended) {
      ref.End = trace::Endkind::Norule;
      return true;
    }
    if (isloops) {
      auto [it, isnew] = seen.emplace(ref.Words.back(), k);
      if (!isnew) {
        ref.End = trace::Endkind::Loop;
        ref.Loopfrom = it->second;
        ref.Loopto = k;
        return true;
      }
    }
  }
}

// ---- Standard error of the run, caught in a memory file.

int Errfile = -1;

std::string Runcaught(void (*body)()) {
  if (Errfile < 0) Errfile = ::memfd_create("fuzz_trace", 0);
  Check(Errfile >= 0, "no memory file for standard error");
  Check(::ftruncate(Errfile, 0) == 0 && ::lseek(Errfile, 0, SEEK_SET) == 0, "memory file");
  const int saved = ::dup(2);
  ::dup2(Errfile, 2);
  body();
  trace::Flusherr();
  ::dup2(saved, 2);
  ::close(saved);
  std::string out;
  char buf[65536];
  Check(::lseek(Errfile, 0, SEEK_SET) == 0, "memory file");
  for (ssize_t n; (n = ::read(Errfile, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<size_t>(n));
  return out;
}

void Runandstats() {
  trace::Runtraced();
  if (trace::Tracesettings.Isstats) trace::Putstats();
}

std::vector<std::string> Splitlines(const std::string& s) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < s.size()) {
    const size_t nl = s.find('\n', at);
    Check(nl != std::string::npos, "output not ended by a line end");
    lines.push_back(s.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// A JSON trace line: its word is the reference word's bytes from "from"
// on, a window of at most width bytes (16 at least) that shows where the
// step wrote.
void Checkjsonword(const Json& line, const std::string& word, uint64_t mark, uint64_t width) {
  Check(Integer(line, "length") == word.size(), "the length of a trace line");
  const uint64_t from = Integer(line, "from");
  const std::string& shown = line["word"].Text;
  Check(line["word"].Type == Json::String, "the word of a trace line is not a string");
  Check(from <= word.size() && shown.size() <= word.size() - from, "the window leaves the word");
  Check(word.compare(from, shown.size(), shown) == 0, "the window's bytes are not the word's");
  if (width == 0) {
    Check(from == 0 && shown.size() == word.size(), "width 0 shows less than the word");
  } else {
    // A width below the least one is taken as the least one.
    Check(shown.size() <= (width < 16 ? 16 : width), "the window is wider than asked");
    Check(from <= mark && mark <= from + shown.size(), "the window misses the step");
    if (width >= 16 && !word.empty()) Check(!shown.empty(), "an empty window");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const uint8_t knob = data[1];
  const uint8_t* text = data + 2;
  const uint8_t* sep = static_cast<const uint8_t*>(std::memchr(text, 0, size - 2));
  const size_t textlen = sep != nullptr ? static_cast<size_t>(sep - text) : size - 2;
  const uint8_t* w = sep != nullptr ? sep + 1 : data + size;
  const size_t wordlen = static_cast<size_t>(data + size - w);
  if (wordlen > 1024) return 0;

  driver::Resetsettings();
  word::Resetwordstore();
  rules::Resetrulelist();
  trace::Resettracesettings();
  trace::Runinfo = {0, 0, 0, 0, trace::Endkind::Running, 0, 0, 0, 0};
  driver::Settings.Chbufelmnum = 16 + knob % 32;

  static const uint64_t Widths[] = {0, 1, 5, 16, 17, 40, 72, 300};
  trace::Tracesettingsrecord& t = trace::Tracesettings;
  t.Istrace = (flags & 1) != 0;
  t.Isstats = (flags & 2) != 0;
  t.Isloops = (flags & 4) != 0;
  t.Isjson = (flags & 8) != 0 && (t.Istrace || t.Isstats);
  t.Islimit = true;  // a run need not end
  t.Limit = (flags & 16) != 0 ? uint64_t{knob} * 8 : knob & 31;
  t.Width = Widths[(flags >> 5) & 7];
  t.Isword = true;
  std::string start(reinterpret_cast<const char*>(w), wordlen);
  t.Word = {start.c_str(), start.size()};

  // The rule text as the loader leaves it; the parse or the checks may end
  // the run (status 16, 17, 18), and that is all for this input.
  std::vector<uint8_t> ruletext(text, text + textlen);
  ruletext.push_back(0);
  rules::Ruletext = ruletext.data();
  rules::Ruletextsize = textlen;
  driver::Exithook = Jumpback;
  bool isrunning = false;
  if (setjmp(Back) != 0) {
    if (isrunning) Fail("the watched run ended the process");
    rules::Ruletext = nullptr;
    return 0;
  }
  rules::Makerulelist();

  trace::Readstartword();
  Reference ref;
  if (!Makereference(t.Limit, t.Isloops, ref)) {
    rules::Ruletext = nullptr;
    return 0;
  }

  isrunning = true;
  trace::Readstartword();
  const std::string err = Runcaught(Runandstats);
  isrunning = false;

  // How the run ended, and the word it left. An untraced run's guard is
  // bound to name a loop only where its first repeat comes by a quarter of
  // the limit: a later one may instead go round until the limit stops it.
  const trace::Runrecord& run = trace::Runinfo;
  if (ref.End == trace::Endkind::Loop && !t.Istrace && run.End == trace::Endkind::Limit &&
      4 * ref.Loopto > t.Limit) {
    const uint64_t cycle = ref.Loopto - ref.Loopfrom;
    for (uint64_t k = ref.Loopto + 1; k <= t.Limit; ++k) {
      ref.Words.push_back(ref.Words[k - cycle]);
      ref.Steps.push_back(ref.Steps[k - 1 - cycle]);
    }
    ref.End = trace::Endkind::Limit;
    ref.Stepcnt = t.Limit;
  }
  Check(run.End == ref.End, "the end of the run");
  Check(run.Stepcnt == ref.Stepcnt, "the steps made");
  if (ref.End == trace::Endkind::Terminated)
    Check(run.Endrule == ref.Endrule, "the rule that ended it");
  if (ref.End == trace::Endkind::Loop) {
    Check(run.Loopfrom == ref.Loopfrom && run.Loopto == ref.Loopto, "the steps of the loop");
  }
  const std::string& last = ref.Words[ref.Stepcnt];
  Check(Wordstring() == last, "the word left");
  // The rule table is made only by a watched run, as the statistics ask;
  // a plain run leaves it as it was.
  std::vector<uint64_t> applied(t.Isstats ? trace::Ruletable.Cnt : 0, 0);
  uint64_t peak = ref.Words[0].size();
  for (uint64_t k = 1; k <= ref.Stepcnt; ++k) {
    if (t.Isstats) {
      Check(ref.Steps[k - 1].Ruleid < applied.size(), "a step's rule is not in the rule table");
      ++applied[ref.Steps[k - 1].Ruleid];
    }
    if (ref.Words[k].size() > peak) peak = ref.Words[k].size();
  }
  if (t.Isstats) {
    Check(run.Startlen == ref.Words[0].size() && run.Curlen == last.size() && run.Peaklen == peak,
          "the lengths");
    for (uint64_t k = 0; k < trace::Ruletable.Cnt; ++k) {
      Check(trace::Ruletable[k].Appliedcnt == applied[k], "a rule's count");
    }
  }

  // What was written: the trace's lines, then the statistics.
  const std::vector<std::string> lines = Splitlines(err);
  const uint64_t tracecnt = t.Istrace ? ref.Stepcnt + 1 : 0;
  Check(lines.size() >= tracecnt, "trace lines missing");
  for (uint64_t k = 0; k < tracecnt; ++k) {
    const std::string& line = lines[k];
    if (!t.Isjson) {
      const std::string head = "step " + std::to_string(k) + ": ";
      Check(line.compare(0, head.size(), head) == 0, "a trace line's step");
      continue;
    }
    const Json v = Parseline(line);
    Check(Integer(v, "step") == k, "a JSON trace line's step");
    if (k == 0) {
      Checkjsonword(v, ref.Words[0], 0, t.Width);
      continue;
    }
    const Refstep& s = ref.Steps[k - 1];
    const rules::Rule* r = trace::Ruletable[s.Ruleid].Rule;
    Check(Integer(v, "rule") == s.Ruleid + 1, "a JSON trace line's rule");
    Check(Integer(v, "pos") == s.Pos, "a JSON trace line's position");
    Check(Integer(v, "priority") == r->Prio, "a JSON trace line's priority");
    Check(v["terminating"].Type == Json::Bool && v["terminating"].Flag == s.Isterm,
          "a JSON trace line's terminating");
    Check(v["left"].Text == std::string(reinterpret_cast<const char*>(r->Leftptr), r->Leftlen),
          "a JSON trace line's left side");
    Check(v["right"].Text == std::string(reinterpret_cast<const char*>(r->Rightptr), r->Rightlen),
          "a JSON trace line's right side");
    Checkjsonword(v, ref.Words[k], s.Pos, t.Width);
  }
  const std::vector<std::string> stats(lines.begin() + static_cast<ptrdiff_t>(tracecnt),
                                       lines.end());
  if (!t.Isstats) {
    Check(stats.empty(), "lines after the trace");
  } else if (!t.Isjson) {
    Check(!stats.empty() && stats[0] == "steps: " + std::to_string(ref.Stepcnt), "the steps line");
    Check(stats.size() == 4 + trace::Ruletable.Cnt, "the statistics' lines");
  } else {
    Check(stats.size() == 1, "the JSON statistics are one line");
    const Json v = Parseline(stats[0]);
    Check(Integer(v, "steps") == ref.Stepcnt, "the JSON steps");
    static const char* const Endnames[] = {"running", "terminated", "norule", "limit", "loop"};
    Check(v["end"].Text == Endnames[static_cast<int>(ref.End)], "the JSON end");
    if (ref.End == trace::Endkind::Terminated) {
      Check(Integer(v, "endrule") == ref.Endrule + 1, "the JSON end rule");
    }
    if (ref.End == trace::Endkind::Loop) {
      Check(Integer(v, "loopfrom") == ref.Loopfrom && Integer(v, "loopto") == ref.Loopto,
            "the JSON loop");
    }
    Check(Integer(v, "startlength") == ref.Words[0].size() &&
              Integer(v, "finallength") == last.size() && Integer(v, "peaklength") == peak,
          "the JSON lengths");
    const Json& rulesfield = v["rules"];
    Check(rulesfield.Type == Json::Array && rulesfield.Items.size() == applied.size(),
          "the JSON rules");
    for (size_t k = 0; k < applied.size(); ++k) {
      Check(Integer(rulesfield.Items[k], "rule") == k + 1 &&
                Integer(rulesfield.Items[k], "applied") == applied[k],
            "a JSON rule's count");
    }
  }
  rules::Ruletext = nullptr;
  return 0;
}
