// Runs of the built tavri-trace: its trace, statistics, limit and loop
// guard, exact standard error and exit status, and that every failure of
// tavri is the same failure in tavri-trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "jsoncheck.h"
#include "testutil.h"

namespace {

using testutil::Readfile;
using testutil::Runoptions;
using testutil::Runresult;
using testutil::Runtavri;
using testutil::Runtavritrace;
using testutil::Writefile;

// Runs the built tavri-trace in a temporary directory and checks its exit status, its standard
// error and the word it writes. The expected results are literal text, the results of tavri on the
// same files, or those of small rewriting models such as Model, Modelloop and the loops inside the
// random tests. A typical test calls Runon, which stores the rules and appends the word and output
// arguments, then reads the word with Out and splits standard error with Lines. GoogleTest builds
// a new fixture for each test, so no files pass between tests. Within one test they stay and are
// overwritten, so a result must be read before the next run.
class Tracebox : public ::testing::Test {
 protected:
  testutil::Tempdir dir_;
  // Options are built anew on each call, so a test can change the locale, the standard input or
  // the invocation name in its own copy without touching later runs.
  Runoptions Opt() const { return testutil::Runin(dir_.Path()); }
  std::string F(const std::string& name) const { return dir_.File(name); }
  // The working directory is dir_, so without -i, -r or -o the program uses the files input, rules
  // and output there. Tests that give no -o must read output and not Out().
  Runresult Run(const std::vector<std::string>& args) { return Runtavritrace(args, Opt()); }
  // Runs with the word as an argument and the rules in a file.
  Runresult Runon(const std::string& word, const std::string& rules,
                  std::vector<std::string> args) {
    // The file has the default rule file name, so no -r is passed. It stays after the run, and a
    // later Run in the same test uses it again.
    Writefile(F("rules"), rules);
    // These go after the caller's options. An option at the end of args that still lacks its value
    // would therefore take "-w" as that value.
    args.insert(args.end(), {"-w", word, "-o", "out"});
    return Run(args);
  }
  std::string Out() const { return Readfile(F("out")); }
};

// Splits at LF and drops it. Text after the last LF counts as a line, but a final LF adds no empty
// one: "a\nb\n" and "a\nb" both give two lines. Empty text gives no lines at all, so a caller that
// uses back() needs some output first.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Replaces what stands between each head and the next tail by T.
std::string Maskbetween(std::string s, const std::string& head, const std::string& tail) {
  // The search goes on one byte after the last head found, not after the tail, so a head inside a
  // skipped value is still seen.
  for (size_t at = s.find(head); at != std::string::npos; at = s.find(head, at + 1)) {
    const size_t from = at + head.size();
    const size_t to = s.find(tail, from);
    // No tail after this head means none after a later head either, so the search can end here.
    if (to == std::string::npos) break;
    const std::string value = s.substr(from, to - from);
    // Only digits and dots count as a time. An empty or malformed value stays as it is, so the
    // comparison with the expected T fails instead of hiding it.
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) continue;
    s.erase(from, to - from);
    s.insert(from, 1, 'T');
  }
  return s;
}

// The times of a run change from run to run: they become T.
std::string Maskcpu(const std::string& err) {
  // Text and JSON Lines share this one function, since a head that does not occur changes nothing.
  // "cpu: 0.01 s, 200 steps/s" becomes "cpu: T s, 200 steps/s" in the first pass and "cpu: T s, T
  // steps/s" in the second.
  std::string s = Maskbetween(err, "cpu: ", " s, ");
  s = Maskbetween(s, " s, ", " steps/s");
  s = Maskbetween(s, "\"cpuseconds\":", ",");
  return Maskbetween(s, "\"stepspersecond\":", ",");
}

// The comment line and the three blanks put the rules at 2:1 and 3:4, so a place that ignored
// either would show. On "bab" followed by byte 1, the first rule gives "abb" and byte 1, then the
// terminating rule turns that byte into "#" and LF: two steps, and a length of 4 that becomes 5.
const std::string Sortrules =
    "-- Sorts a and b, then marks the end.\n"
    "(\"ba\" => \"ab\")\n"
    "   (p9 $ #1 => \"#\" #10)\n";

TEST_F(Tracebox, TraceLineByLine) {
  Writefile(F("input"), "bab\x01");
  Writefile(F("rules"), Sortrules);
  Runresult r = Run({"-t"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "");
  // The brackets mark what the step put in. A "#" of the word itself shows as #35, because a bare
  // "#" starts a byte code in the trace, and LF shows as #10.
  EXPECT_EQ(r.Err,
            "step 0: bab#1\n"
            "step 1: rule at 2:1 (p0 \"ba\" => \"ab\") pos 0: [ab]b#1\n"
            "step 2: rule at 3:4 (p9 $ #1 => \"#\" #10) pos 3: abb[#35#10]\n");
  // The file holds the raw bytes, without the codes and brackets of the trace.
  EXPECT_EQ(Readfile(F("output")), "abb#\n");
}

TEST_F(Tracebox, TraceWindow) {
  const std::string word = std::string(20, 'x') + "ba" + std::string(20, 'y');
  // The dots and brackets count towards the width. Step 0 shows 13 letters and three dots, 16
  // columns; step 1 shows 3 + 3 + 4 + 3 + 3, also 16, with the change in the middle.
  Runresult r = Runon(word, "(\"ba\" => \"ab\")", {"--trace", "--width", "16"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err,
            "step 0: xxxxxxxxxxxxx...\n"
            "step 1: rule at 1:1 (p0 \"ba\" => \"ab\") pos 20: ...xxx[ab]yyy...\n");
  // The default is 72 columns: this word fits; --width 0 is all of it.
  r = Runon(word, "(\"ba\" => \"ab\")", {"-t"});
  EXPECT_EQ(Lines(r.Err).at(1), "step 1: rule at 1:1 (p0 \"ba\" => \"ab\") pos 20: " +
                                    std::string(20, 'x') + "[ab]" + std::string(20, 'y'));
  const std::string longword = std::string(100, 'x') + "ba";
  r = Runon(longword, "(\"ba\" => \"ab\")", {"-t", "--width", "0"});
  EXPECT_EQ(Lines(r.Err).at(1),
            "step 1: rule at 1:1 (p0 \"ba\" => \"ab\") pos 100: " + std::string(100, 'x') + "[ab]");
  r = Runon(longword, "(\"ba\" => \"ab\")", {"-t"});
  const std::string line = Lines(r.Err).at(1);
  // The 9 is the length of "pos 100: ", so shown is just the window. Its width is 3 dots, 65
  // letters and 4 columns for [ab], which makes 72.
  const std::string shown = line.substr(line.find("pos 100: ") + 9);
  EXPECT_EQ(shown, "..." + std::string(65, 'x') + "[ab]");  // 72 columns
}

TEST_F(Tracebox, JsonLines) {
  Writefile(F("input"), "bab\x01");
  Writefile(F("rules"), Sortrules);
  // Plain --json gives both the steps and the statistics, so both argument lists must give the
  // same lines.
  for (auto args : std::vector<std::vector<std::string>>{{"--json"}, {"--json", "-t", "-s"}}) {
    Runresult r = Run(args);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(Maskcpu(r.Err),
              "{\"step\":0,\"length\":4,\"from\":0,\"word\":\"bab\\u0001\"}\n"
              "{\"step\":1,\"rule\":1,\"line\":2,\"column\":1,\"priority\":0,"
              "\"terminating\":false,\"left\":\"ba\",\"right\":\"ab\",\"pos\":0,\"length\":4,"
              "\"from\":0,\"word\":\"abb\\u0001\"}\n"
              "{\"step\":2,\"rule\":2,\"line\":3,\"column\":4,\"priority\":9,"
              "\"terminating\":true,\"left\":\"\\u0001\",\"right\":\"#\\n\",\"pos\":3,"
              "\"length\":5,\"from\":0,\"word\":\"abb#\\n\"}\n"
              "{\"steps\":2,\"end\":\"terminated\",\"endrule\":2,\"startlength\":4,"
              "\"finallength\":5,\"peaklength\":5,\"cpuseconds\":T,\"stepspersecond\":T,"
              "\"rules\":[{\"rule\":1,\"line\":2,\"column\":1,\"priority\":0,"
              "\"terminating\":false,\"left\":\"ba\",\"right\":\"ab\",\"applied\":1},"
              "{\"rule\":2,\"line\":3,\"column\":4,\"priority\":9,\"terminating\":true,"
              "\"left\":\"\\u0001\",\"right\":\"#\\n\",\"applied\":1}]}\n");
  }
  // Only the statistics, or only the steps.
  Runresult r = Run({"--json", "-s"});
  EXPECT_EQ(Lines(r.Err).size(), 1u);
  EXPECT_EQ(r.Err.rfind("{\"steps\":2,", 0), 0u);
  r = Run({"--json", "-t", "--width", "16"});
  // Two steps give three lines, because step 0 shows the word before any rule.
  EXPECT_EQ(Lines(r.Err).size(), 3u);
  EXPECT_EQ(Lines(Run({"--json", "-t"}).Err).back().rfind("{\"step\":2,", 0), 0u);
}

// A run stopped by the limit or the loop guard ends its JSON Lines with a
// JSON object that says so, after the statistics.
TEST_F(Tracebox, JsonStopLines) {
  Runresult r = Runon("a", "(\"a\" => \"aa\")", {"--json", "-l", "3"});
  EXPECT_EQ(r.Status, 3);
  // Four lines for steps 0 to 3, one for the statistics and one for the stop.
  EXPECT_EQ(Lines(r.Err).size(), 6u);
  EXPECT_EQ(Lines(r.Err).back(), "{\"stopped\":\"limit\",\"steps\":3}");
  r = Runon("a", "(\"a\" => \"b\")(\"b\" => \"a\")", {"--json", "-s", "--loops"});
  EXPECT_EQ(r.Status, 4);
  // With -s there are no step lines, so only the statistics and the stop remain.
  EXPECT_EQ(Lines(r.Err).size(), 2u);
  EXPECT_EQ(Lines(r.Err).back(), "{\"stopped\":\"loop\",\"steps\":2,\"loopfrom\":0,\"loopto\":2}");
}

// Every byte of the word and of the rules comes back from the JSON
// strings, each code point read as the byte of the same number.
TEST_F(Tracebox, JsonStringsGiveBackEveryByte) {
  std::string word;
  // The counter is an int because a byte type could not reach 256, and the loop would not end.
  for (int c = 0; c < 256; ++c) word += static_cast<char>(c);
  Writefile(F("input"), word);
  // In the word, byte 0 is followed by byte 1 and not by 255, so this left side does not occur and
  // the run makes no step. The second line of output is therefore the statistics, and their rule
  // list supplies the two sides checked below.
  Writefile(F("rules"), "(#0 #255 #128 \"\\\" #34 => #206 #177 #10)\n");
  // With width 0 the word is not cut; the default of 72 columns would lose most of the 256 bytes.
  Runresult r = Run({"--json", "-t", "-s", "--width", "0", "-o", "out"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Err);
  ASSERT_EQ(lines.size(), 2u);
  std::string got;
  ASSERT_TRUE(jsoncheck::Stringfield(lines[0], "word", got)) << lines[0];
  EXPECT_EQ(got, word);
  ASSERT_TRUE(jsoncheck::Stringfield(lines[1], "left", got)) << lines[1];
  // The length is given because the literal starts with a NUL byte, which would otherwise end it
  // at once.
  EXPECT_EQ(got, std::string("\0\xff\x80\\\"", 5));
  ASSERT_TRUE(jsoncheck::Stringfield(lines[1], "right", got)) << lines[1];
  EXPECT_EQ(got, "\xce\xb1\n");
}

// Valid UTF-8 shows as text with --utf8, and by default when the locale's
// character set is UTF-8; every other byte as #N, positions in bytes.
TEST_F(Tracebox, Utf8AsText) {
  // Two valid two-byte characters, then 255, which UTF-8 never uses, and 206, a lead byte with
  // nothing after it. The last two must show as codes even in UTF-8 mode. The rule matches at
  // position 2 because the first character takes two bytes.
  Writefile(F("input"), "\xce\xb1\xce\xb2\xff\xce");
  Writefile(F("rules"), "(\"\xce\xb2\" => \"\xd0\x96\" #255)\n");
  const std::string astext =
      "step 0: \xce\xb1\xce\xb2#255#206\n"
      "step 1: rule at 1:1 (p0 \"\xce\xb2\" => \"\xd0\x96\" #255) pos 2: "
      "\xce\xb1[\xd0\x96#255]#255#206\n";
  const std::string ascodes =
      "step 0: #206#177#206#178#255#206\n"
      "step 1: rule at 1:1 (p0 #206 #178 => #208 #150 #255) pos 2: "
      "#206#177[#208#150#255]#255#206\n";
  // The cases keep pointers to these options and to the two expected texts, so all three must
  // outlive the table. A null pointer there means the default options, whose locale is C.
  Runoptions utf8locale = Opt();
  utf8locale.Locale = "C.UTF-8";
  struct Case {
    std::vector<std::string> Args;
    const Runoptions* Options;
    const std::string* Err;
  } cases[] = {
      {{"--utf8"}, nullptr, &astext},
      {{}, nullptr, &ascodes},
      {{"--no-utf8"}, nullptr, &ascodes},
      {{}, &utf8locale, &astext},
      {{"--no-utf8"}, &utf8locale, &ascodes},
      {{"--no-utf8", "--utf8"}, nullptr, &astext},  // the last one counts
      {{"--utf8", "--no-utf8"}, &utf8locale, &ascodes},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-t", "-o", "out"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    Runresult r = Runtavritrace(args, c.Options != nullptr ? *c.Options : Opt());
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, *c.Err) << testutil::Escape(r.Err);
  }
  // JSON writes bytes by its own rule, whatever the option says.
  Runresult r = Run({"--json", "-t", "--utf8", "-o", "out"});
  EXPECT_EQ(Lines(r.Err).at(0),
            "{\"step\":0,\"length\":6,\"from\":0,"
            "\"word\":\"\\u00ce\\u00b1\\u00ce\\u00b2\\u00ff\\u00ce\"}");
}

TEST_F(Tracebox, JsonWindowIsTheTextWindow) {
  const std::string word = std::string(20, 'x') + "ba" + std::string(20, 'y');
  // This is the run of TraceWindow. Its text window ...xxx[ab]yyy... becomes the eight bytes
  // "xxxabyyy" here, without dots or brackets. The missing left part is told by from, 20 - 3 = 17,
  // and the length stays that of the whole word, 42.
  Runresult r = Runon(word, "(\"ba\" => \"ab\")", {"--json", "-t", "--width", "16"});
  EXPECT_EQ(Lines(r.Err).at(1),
            "{\"step\":1,\"rule\":1,\"line\":1,\"column\":1,\"priority\":0,\"terminating\":false,"
            "\"left\":\"ba\",\"right\":\"ab\",\"pos\":20,\"length\":42,\"from\":17,"
            "\"word\":\"xxxabyyy\"}");
}

TEST_F(Tracebox, Stats) {
  Writefile(F("input"), "bab\x01");
  Writefile(F("rules"), Sortrules);
  Runresult r = Run({"-s"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Maskcpu(r.Err),
            "steps: 2\n"
            "end: terminating rule at 3:4 (p9 $ #1 => \"#\" #10)\n"
            "length: start 4, final 5, peak 5\n"
            "cpu: T s, T steps/s\n"
            "rule at 2:1 (p0 \"ba\" => \"ab\"): 1\n"
            "rule at 3:4 (p9 $ #1 => \"#\" #10): 1\n");
}

// The profile's counts, and the steps the statistics name.
std::map<std::string, uint64_t> Profile(const std::string& err, uint64_t& steps) {
  std::map<std::string, uint64_t> counts;
  // The largest value stands for a missing "steps: " line, so a sum of 0 taken from empty output
  // cannot pass as equal to it.
  steps = ~uint64_t{0};
  for (const std::string& line : Lines(err)) {
    // Trace lines begin with "step " and a number, so they match neither this prefix nor "rule ",
    // and the function can read the output of a run that also used -t.
    if (line.rfind("steps: ", 0) == 0) steps = std::stoull(line.substr(7));
    if (line.rfind("rule ", 0) == 0) {
      // The last ": " is taken because the text of a rule may contain one too. The key keeps the
      // rule's place, so two rules with the same text stay apart.
      const size_t colon = line.rfind(": ");
      counts[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
    }
  }
  return counts;
}

TEST_F(Tracebox, StatsCountsAddUpToTheSteps) {
  const std::string ex = TAVRI_EXAMPLES;
  // The number beside each example is how many rules its file holds, checked below against the
  // entries of the profile.
  const std::pair<const char*, size_t> examples[] = {
      {"unary-multiplication", 7}, {"binary-to-unary", 3}, {"busy-beaver", 8}, {"shopping", 6}};
  for (const auto& [name, rulecnt] : examples) {
    const std::vector<std::string> files = {
        "-i", ex + "/" + name + "/input", "-r", ex + "/" + name + "/rules", "-o", "out"};
    std::vector<std::string> args = files;
    args.insert(args.end(), {"-s", "-t"});
    Runresult r = Run(args);
    ASSERT_EQ(r.Status, 0) << name;
    uint64_t steps;
    const auto counts = Profile(r.Err, steps);
    uint64_t sum = 0;
    for (const auto& c : counts) sum += c.second;
    EXPECT_EQ(sum, steps) << name;
    // As many trace lines as steps, and every rule of the file listed.
    uint64_t traced = 0;
    // The comparison adds 1 for a trace line and 0 for another line.
    for (const std::string& line : Lines(r.Err)) traced += line.rfind("step ", 0) == 0;
    // One more than the steps, since the trace starts with step 0.
    EXPECT_EQ(traced, steps + 1) << name;
    EXPECT_EQ(counts.size(), rulecnt) << name;
    EXPECT_EQ(Out(), Readfile(ex + "/" + name + "/expected")) << name;
  }
}

TEST_F(Tracebox, ProfileListsRulesThatNeverApplied) {
  // "abc" becomes "aBc", then "aBC" by the terminating rule. The seven lines are four general ones
  // (steps, end, length, cpu) and one for each of the three rules, so the profile starts at index
  // 4.
  Runresult r = Runon("abc", "(\"zz\" => \"\")\n(p5 \"b\" => \"B\")\n(p9 $ \"c\" => \"C\")",
                      {"-s"});
  EXPECT_EQ(r.Status, 0);
  const std::vector<std::string> lines = Lines(r.Err);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "steps: 2");
  EXPECT_EQ(lines[1], "end: terminating rule at 3:1 (p9 $ \"c\" => \"C\")");
  EXPECT_EQ(lines[4], "rule at 1:1 (p0 \"zz\" => \"\"): 0");
  EXPECT_EQ(lines[5], "rule at 2:1 (p5 \"b\" => \"B\"): 1");
  EXPECT_EQ(lines[6], "rule at 3:1 (p9 $ \"c\" => \"C\"): 1");
  r = Runon("xyz", "(\"a\" => \"b\")", {"-s"});
  EXPECT_EQ(Lines(r.Err).at(1), "end: no rule applies");
}

// The word after n steps of rules on w, each rule a left and a right side.
std::string Model(std::string w, const std::vector<std::pair<std::string, std::string>>& rules,
                  uint64_t n) {
  for (uint64_t k = 0; k < n; ++k) {
    for (const auto& r : rules) {
      // The first rule in the list that occurs is applied at its leftmost place, so the list must
      // be in the order in which the program tries the rules. An empty left side is found at 0 and
      // puts its right side in front.
      const size_t at = w.find(r.first);
      if (at != std::string::npos) {
        w.replace(at, r.first.size(), r.second);
        // Leaves only the search for this step, so the next step starts again from the first rule.
        // When no rule occurs, the remaining rounds change nothing and the final word is returned.
        break;
      }
    }
  }
  return w;
}

TEST_F(Tracebox, LimitOnRunsThatNeverEnd) {
  struct Case {
    std::string Rules;
    std::vector<std::pair<std::string, std::string>> Model;
  } cases[] = {
      {"(\"a\" => \"b\") (\"b\" => \"a\")", {{"a", "b"}, {"b", "a"}}},
      {"(\"a\" => \"aa\")", {{"a", "aa"}}},  // grows without end
  };
  for (const Case& c : cases) {
    // With 0 the run stops before its first step and must still write the word it was given. With
    // 5, the rules that swap a and b end on "b"; with 1000 they are back at "a".
    for (uint64_t n : {0, 1, 2, 5, 1000}) {
      for (const char* watch : {"", "-s", "-t"}) {
        std::vector<std::string> args = {"-l", std::to_string(n)};
        // An empty watch means no option. It must not be passed on, because an empty argument is
        // itself an error with status 1.
        if (*watch != '\0') args.push_back(watch);
        Runresult r = Runon("a", c.Rules, args);
        EXPECT_EQ(r.Status, 3) << c.Rules << " " << n;
        EXPECT_EQ(Out(), Model("a", c.Model, n)) << c.Rules << " " << n;
        EXPECT_EQ(Lines(r.Err).back(), "stopped after " + std::to_string(n) +
                                           (n == 1 ? " step" : " steps") + ": the step limit");
      }
    }
  }
  // The long form.
  Runresult r = Runon("a", "(\"a\" => \"aa\")", {"--limit", "10"});
  EXPECT_EQ(r.Status, 3);
  // One letter at the start and one more for each of the ten steps.
  EXPECT_EQ(Out(), std::string(11, 'a'));
  EXPECT_EQ(r.Err, "stopped after 10 steps: the step limit\n");
}

TEST_F(Tracebox, LimitNotReachedOrReachedAtTheEnd) {
  // A run that ends by itself within the limit, or exactly at it, ends as
  // tavri's would: status 0, no line.
  const std::string rules = "(\"ba\" => \"ab\")";  // 3 steps on bbba
  // The three steps are bbab, babb and abbb. A limit of exactly 3 is not an early stop, since no
  // rule applies after the third step.
  for (const char* n : {"3", "4", "1000"}) {
    for (const char* watch : {"-s", "-t", "--loops"}) {
      Runresult r = Runon("bbba", rules, {"-l", n, watch});
      EXPECT_EQ(r.Status, 0) << n << watch;
      EXPECT_EQ(Out(), "abbb");
      EXPECT_EQ(r.Err.find("stopped"), std::string::npos) << r.Err;
    }
    Runresult r = Runon("bbba", rules, {"-l", n});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
  }
  // One step short: the word is babb, the rule still applies, so the limit ends the run.
  Runresult r = Runon("bbba", rules, {"-l", "2", "-s"});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(Out(), "babb");
  EXPECT_EQ(Lines(r.Err).at(1), "end: step limit");
  // A terminating rule at the last step allowed.
  r = Runon("x", "($ \"x\" => \"y\")", {"-l", "1"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Out(), "y");
  // The rule applies but no step is allowed, so this is a stop by the limit and the word stays x.
  r = Runon("x", "($ \"x\" => \"y\")", {"-l", "0"});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(Out(), "x");
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Lengthline(uint64_t steps, uint64_t length) {
  // There is no line end, because the result is mostly compared with entries of Lines. A test that
  // compares the whole of standard error adds it. Both counts have their own singular:
  // Lengthline(0, 1) says "0 steps" and "1 character".
  return "stopped after " + std::to_string(steps) + (steps == 1 ? " step" : " steps") +
         ": the length limit, the word has " + std::to_string(length) +
         (length == 1 ? " character" : " characters");
}

TEST_F(Tracebox, MaxLengthStopsARunThatNeverEnds) {
  // No rule terminates and the empty left side always applies: the word
  // grows by one character a step, without end. After step s it has s + 5.
  const std::string rules = "(\"b\" => \"c\") (\"\" => \"x\")";
  for (auto watch :
       std::vector<std::vector<std::string>>{{}, {"-s"}, {"-t"}, {"--loops"}, {"-t", "--loops"}}) {
    std::string what;
    for (const std::string& a : watch) what += a + " ";
    // Step 1 turns b into c and keeps six characters; each later step puts one x in front. Step 5
    // reaches 10, which is allowed, and step 6 reaches 11 and stops the run with five x before
    // "accdef".
    Runresult r = Runon("abcdef", rules, Concat({"--max-length", "10"}, watch));
    EXPECT_EQ(r.Status, 5) << what;
    EXPECT_EQ(Out(), "xxxxxaccdef") << what;
    EXPECT_EQ(Lines(r.Err).back(), Lengthline(6, 11)) << what;
    // Too long at the start: no step at all.
    r = Runon("abcdef", rules, Concat({"--max-length", "5"}, watch));
    EXPECT_EQ(r.Status, 5) << what;
    EXPECT_EQ(Out(), "abcdef") << what;
    EXPECT_EQ(Lines(r.Err).back(), Lengthline(0, 6)) << what;
    // Exactly the limit is still allowed.
    r = Runon("abcdef", rules, Concat({"--max-length", "6"}, watch));
    EXPECT_EQ(r.Status, 5) << what;
    EXPECT_EQ(Out(), "xaccdef") << what;
    // Step 1 leaves the length at 6, the limit itself, so the run goes on. Step 2 makes it 7.
    EXPECT_EQ(Lines(r.Err).back(), Lengthline(2, 7)) << what;
  }
  // A million steps, at tavri's pace: the steps near the limit one at a time.
  Runresult r = Runon("abcdef", rules, {"--max-length", "1000000"});
  EXPECT_EQ(r.Status, 5);
  // The length s + 5 first passes 1000000 at s = 999996. All those steps but the first add an x,
  // hence 999995 of them.
  EXPECT_EQ(Out(), std::string(999995, 'x') + "accdef");
  EXPECT_EQ(r.Err, Lengthline(999996, 1000001) + "\n");
  // The statistics and JSON Lines say so too.
  r = Runon("abcdef", rules, {"--max-length", "7", "-s"});
  EXPECT_EQ(r.Status, 5);
  EXPECT_EQ(Lines(r.Err).at(1), "end: length limit");
  // Step 3 is the first with more than 7 characters, 3 + 5 = 8. The word that passed the limit is
  // the final one and counts for the peak.
  EXPECT_EQ(Lines(r.Err).at(2), "length: start 6, final 8, peak 8");
  r = Runon("abcdef", rules, {"--max-length", "7", "--json"});
  EXPECT_EQ(r.Status, 5);
  const std::vector<std::string> lines = Lines(r.Err);
  ASSERT_EQ(lines.size(), 6u);  // the start, three steps, the statistics, the stop
  EXPECT_NE(lines[4].find(",\"end\":\"maxlength\","), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], "{\"stopped\":\"maxlength\",\"steps\":3,\"length\":8}");
}

TEST_F(Tracebox, MaxLengthBesideTheOtherEnds) {
  // Out and Last are what each run must leave behind. An empty Last says that the run ended by
  // itself, so no stop line may appear. When both limits hold at one step, as with "-l 3
  // --max-length 3" on a word that doubles its a, the status is 5 and not 3.
  struct Case {
    std::string Word, Rules;
    std::vector<std::string> Args;
    int Status;
    std::string Out, Last;  // Last: the last line of standard error
    bool Repeats = false;   // a word comes again (--loops would stop it)
  } cases[] = {
      // The step limit first, the length limit first, and both at one step:
      // the length limit is named.
      {"a",
       "(\"a\" => \"aa\")",
       {"-l", "3", "--max-length", "10"},
       3,
       "aaaa",
       "stopped after 3 steps: the step limit"},
      {"a", "(\"a\" => \"aa\")", {"-l", "5", "--max-length", "3"}, 5, "aaaa", Lengthline(3, 4)},
      {"a", "(\"a\" => \"aa\")", {"-l", "3", "--max-length", "3"}, 5, "aaaa", Lengthline(3, 4)},
      // The step that passes the limit ends the run: a terminating rule, or
      // no rule applies after it. The run ended by itself.
      {"a", "($ \"a\" => \"aaaaa\")", {"--max-length", "2"}, 0, "aaaaa", ""},
      {"a", "(\"a\" => \"bbbb\")", {"--max-length", "2"}, 0, "bbbb", ""},
      {"bbbb", "(\"a\" => \"b\")", {"--max-length", "2"}, 0, "bbbb", ""},
      // A word that shrinks and grows again within the limit ends by itself.
      {"aaaa", "(\"aa\" => \"b\") (\"b\" => \"cc\")", {"--max-length", "4"}, 0, "cccc", ""},
      // Too long once: 0 is a limit too.
      {"a", "(\"a\" => \"\") (\"\" => \"a\")", {"--max-length", "0"}, 5, "a", Lengthline(0, 1)},
      {"a",
       "(\"a\" => \"\") (\"\" => \"a\")",
       {"--max-length", "1", "-l", "7"},
       3,
       "",
       "stopped after 7 steps: the step limit",
       true},
  };
  for (const Case& c : cases) {
    for (const char* watch : {"", "-s", "-t", "--loops"}) {
      // The last case switches between "a" and the empty word, so the loop guard would end it at
      // step 2 with status 4, before the limit of 7.
      if (c.Repeats && std::string(watch) == "--loops") continue;
      std::vector<std::string> args = c.Args;
      if (*watch != '\0') args.push_back(watch);
      Runresult r = Runon(c.Word, c.Rules, args);
      const std::string what = c.Rules + " " + watch;
      EXPECT_EQ(r.Status, c.Status) << what;
      EXPECT_EQ(Out(), c.Out) << what;
      const std::vector<std::string> lines = Lines(r.Err);
      if (c.Last.empty()) {
        // With -s or -t standard error is not empty even after a normal end, so only the absence
        // of a stop line can be checked.
        EXPECT_EQ(r.Err.find("stopped"), std::string::npos) << what << "\n" << r.Err;
      } else {
        ASSERT_FALSE(lines.empty()) << what;
        EXPECT_EQ(lines.back(), c.Last) << what;
      }
    }
  }
}

TEST_F(Tracebox, MaxLengthAgreesWithAModel) {
  // Random rule sets that mostly lengthen the word, random length and step
  // limits: every way of running ends where the model ends, with the same
  // word and line.
  std::mt19937_64 rng(522);
  for (int c = 0; c < 80; ++c) {
    // Draws a length from lo to hi, both included, then each letter. hi must not be less than lo,
    // or the unsigned difference wraps.
    auto text = [&](size_t lo, size_t hi) {
      std::string t;
      for (size_t n = lo + rng() % (hi - lo + 1); n > 0; --n) t += "ab"[rng() % 2];
      return t;
    };
    std::vector<std::pair<std::string, std::string>> rules;
    std::vector<bool> isterm;
    std::string file;
    for (size_t i = 0, n = 1 + rng() % 4; i < n; ++i) {
      // Only a last rule, after another, may have an empty left side.
      std::string left = text(i + 1 == n && n > 1 ? 0 : 1, 2), right = text(0, 5);
      isterm.push_back(rng() % 9 == 0);
      // The rules carry no priority of their own, so the program tries them in file order, which
      // is the order in which the model walks its list.
      file += "(" + std::string(isterm.back() ? "$ " : "") + "\"" + left + "\" => \"" + right +
              "\")\n";
      rules.push_back({left, right});
    }
    std::string w = text(0, 30);
    const uint64_t most = rng() % 400;
    // A far step limit keeps a run that repeats words within the length
    // from going on for ever; a near one meets the length limit.
    const uint64_t limit = rng() % 2 == 0 ? rng() % 600 : 20000;
    Writefile(F("rules"), file);
    Writefile(F("input"), w);
    const std::string what = "case " + std::to_string(c) + ": " + file + " on " + w +
                             " --max-length " + std::to_string(most) + " -l " +
                             std::to_string(limit);
    uint64_t made = 0;
    int status = 0;
    std::string last;
    for (;;) {
      size_t k = 0, at = std::string::npos;
      // The condition does all the work: at takes the place of rule k's left side, and the loop
      // stops at the first rule that occurs. If none does, k ends at rules.size().
      for (; k < rules.size() && (at = w.find(rules[k].first)) == std::string::npos; ++k) {
      }
      // This order of checks decides how the run ends. No applicable rule means a normal end, even
      // for a word that is too long; then comes the length limit; the step limit comes last, so it
      // is named only when the length is within bounds.
      if (k == rules.size()) break;
      if (w.size() > most) {
        status = 5;
        last = Lengthline(made, w.size());
        break;
      }
      if (made == limit) {
        status = 3;
        last = "stopped after " + std::to_string(made) + (made == 1 ? " step" : " steps") +
               ": the step limit";
        break;
      }
      w.replace(at, rules[k].first.size(), rules[k].second);
      ++made;
      // A terminating rule ends the run before the length is looked at again, so the status stays
      // 0 even if this step passed the limit.
      if (isterm[k]) break;
    }
    // --loops is left out on purpose: the model does not notice repeated words, so the guard could
    // stop a run that the model carries on.
    for (const char* watch : {"", "-s", "-t"}) {
      std::vector<std::string> args = {
          "--max-length", std::to_string(most), "-l", std::to_string(limit), "-o", "out"};
      if (*watch != '\0') args.push_back(watch);
      Runresult r = Run(args);
      ASSERT_EQ(r.Status, status) << what << " " << watch;
      ASSERT_EQ(Out(), w) << what << " " << watch;
      if (status != 0) {
        EXPECT_EQ(Lines(r.Err).back(), last) << what << " " << watch;
      }
    }
  }
}

TEST_F(Tracebox, LoopsNameTheFirstRepeat) {
  for (auto watch : std::vector<std::vector<std::string>>{{}, {"-t"}, {"-s"}, {"--json"}}) {
    std::vector<std::string> args = {"--loops"};
    args.insert(args.end(), watch.begin(), watch.end());
    Runresult r = Runon("a", "(\"a\" => \"b\")(\"b\" => \"a\")", args);
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(Out(), "a");
    // JSON Lines end with an object and the other outputs with a sentence, but both name the same
    // two steps.
    EXPECT_EQ(Lines(r.Err).back(),
              watch == std::vector<std::string>{"--json"}
                  ? "{\"stopped\":\"loop\",\"steps\":2,\"loopfrom\":0,\"loopto\":2}"
                  : "stopped after 2 steps: the word after step 2 is the word after step 0, "
                    "the run never ends");
  }
  // A step that leaves the word as it was: a loop of one step.
  for (const char* watch : {"-t", "-s"}) {
    Runresult r = Runon("xay", "(\"a\" => \"a\")", {"--loops", watch});
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(Lines(r.Err).back(),
              "stopped after 1 step: the word after step 1 is the word after step 0, the run "
              "never ends");
  }
  Runresult r = Runon("a", "(\"a\" => \"b\")(\"b\" => \"a\")", {"--loops", "-t"});
  // The second rule is at column 13 because the first takes exactly 12 characters and no blank
  // stands between them.
  EXPECT_EQ(r.Err,
            "step 0: a\n"
            "step 1: rule at 1:1 (p0 \"a\" => \"b\") pos 0: [b]\n"
            "step 2: rule at 1:13 (p1 \"b\" => \"a\") pos 0: [a]\n"
            "stopped after 2 steps: the word after step 2 is the word after step 0, the run "
            "never ends\n");
  r = Runon("a", "(\"a\" => \"b\")(\"b\" => \"a\")", {"--loops", "-s"});
  EXPECT_EQ(Maskcpu(r.Err),
            "steps: 2\n"
            "end: loop, the word after step 2 is the word after step 0\n"
            "length: start 1, final 1, peak 1\n"
            "cpu: T s, T steps/s\n"
            "rule at 1:1 (p0 \"a\" => \"b\"): 1\n"
            "rule at 1:13 (p1 \"b\" => \"a\"): 1\n"
            "stopped after 2 steps: the word after step 2 is the word after step 0, the run "
            "never ends\n");
}

TEST_F(Tracebox, LoopsNeverFireOnAGrowingWord) {
  for (const char* watch : {"-s", "-t"}) {
    // Each word is longer than the one before, so none can recur and only the step limit ends the
    // run: 3000 steps add 3000 letters to the first.
    Runresult r = Runon("a", "(\"a\" => \"aa\")", {"--loops", "-l", "3000", watch});
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(Out(), std::string(3001, 'a'));
    EXPECT_EQ(Lines(r.Err).back(), "stopped after 3000 steps: the step limit");
  }
  // Words of one length that never repeat: sorting ends by itself.
  for (const char* watch : {"-s", "-t"}) {
    // Each step puts one pair of letters in order, so the number of pairs with b before a falls by
    // one every time. No word can come back, although all have the same length.
    Runresult r = Runon("babbabaababbbaaabbababbbaaababaabbab", "(\"ba\" => \"ab\")",
                        {"--loops", watch});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Out(), std::string(17, 'a') + std::string(19, 'b'));
  }
}

// A model of the loop guard: the first step whose word was seen before.
bool Modelloop(std::string w, const std::vector<std::pair<std::string, std::string>>& rules,
               uint64_t maxsteps, uint64_t& from, uint64_t& to, std::string& last) {
  // Maps each word to the step that first made it. A word depends only on the one before it, so a
  // word seen twice means that the run repeats for ever.
  std::map<std::string, uint64_t> seen;
  seen[w] = 0;
  for (uint64_t k = 1; k <= maxsteps; ++k) {
    bool any = false;
    for (const auto& r : rules) {
      const size_t at = w.find(r.first);
      if (at != std::string::npos) {
        w.replace(at, r.first.size(), r.second);
        any = true;
        break;
      }
    }
    last = w;
    // This must come before the lookup. With no rule applied w is unchanged and already in the
    // map, so a run that ended normally would look like a loop.
    if (!any) return false;
    auto it = seen.find(w);
    if (it != seen.end()) {
      from = it->second;
      to = k;
      return true;
    }
    // Only new words get here, so an entry is never overwritten and from is the earliest step with
    // that word. After maxsteps without a repeat the result is false, and from and to keep the
    // caller's values.
    seen[w] = k;
  }
  return false;
}

TEST_F(Tracebox, LoopsAgreeWithAModel) {
  // Loops of many lengths, reached after many steps or none, found both
  // ways (traced and not) and with a limit before and after the repeat.
  const std::vector<std::pair<std::string, std::string>> counter = {
      {"0C", "10"}, {"1C", "20"}, {"2C", "C0"}, {"<C", "<0"},
      {"0>", "1>"}, {"1>", "2>"}, {"2>", "C>"}};
  struct Case {
    std::string Word;
    std::vector<std::pair<std::string, std::string>> Rules;
  } cases[] = {
      // A marker sweeping right and back over n letters: a loop of 2n + 2.
      {"Xaaaaaaa", {{"Xa", "bX"}, {"bY", "Ya"}, {"X", "Y"}, {"Y", "X"}}},
      {"Xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       {{"Xa", "bX"}, {"bY", "Ya"}, {"X", "Y"}, {"Y", "X"}}},
      // A long way into a long loop: sorting, then the sweep.
      {"dcdcdcdcdcdcdcdcdcdcXaaaaaaaaaaaa",
       {{"dc", "cd"}, {"Xa", "bX"}, {"bY", "Ya"}, {"X", "Y"}, {"Y", "X"}}},
      // Sorting first, then a swap back and forth.
      {"bababababaq", {{"ba", "ab"}, {"q", "r"}, {"r", "q"}}},
      // A counter that wraps: base 3, 4 digits, 81 words in the cycle.
      {"<0000>", counter},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       {{"aaa", "b"}, {"bb", "aaaaaa"}}},
      // A flip from the start, and the counter with 9 digits: a loop of
      // tens of thousands of steps.
      {"a", {{"a", "b"}, {"b", "a"}}},
      {"<000000000>", counter},
  };
  for (const Case& c : cases) {
    std::string rules;
    for (const auto& r : c.Rules) rules += "(\"" + r.first + "\" => \"" + r.second + "\")\n";
    uint64_t from = 0, to = 0;
    std::string last;
    ASSERT_TRUE(Modelloop(c.Word, c.Rules, 100000, from, to, last)) << c.Word;
    const std::string line = "stopped after " + std::to_string(to) +
                             " steps: the word after step " + std::to_string(to) +
                             " is the word after step " + std::to_string(from) +
                             ", the run never ends";
    for (auto watch : std::vector<std::vector<std::string>>{{}, {"-t"}, {"-s"}}) {
      std::vector<std::string> args = {"--loops"};
      args.insert(args.end(), watch.begin(), watch.end());
      Runresult r = Runon(c.Word, rules, args);
      EXPECT_EQ(r.Status, 4) << c.Word;
      EXPECT_EQ(Lines(r.Err).back(), line) << c.Word;
      EXPECT_EQ(Out(), Model(c.Word, c.Rules, to)) << c.Word;
      if (!watch.empty() && watch[0] == "-s") {
        uint64_t steps;
        Profile(r.Err, steps);
        EXPECT_EQ(steps, to);
      }
      // A limit just before the repeat stops there. A traced run finds it
      // with the limit at it, any run with the limit four times as far.
      args.insert(args.end(), {"-l", std::to_string(to - 1)});
      r = Runon(c.Word, rules, args);
      EXPECT_EQ(r.Status, 3) << c.Word;
      EXPECT_EQ(Out(), Model(c.Word, c.Rules, to - 1)) << c.Word;
      const bool istraced = !watch.empty() && watch[0] == "-t";
      args.back() = std::to_string(istraced ? to : 4 * to);
      r = Runon(c.Word, rules, args);
      EXPECT_EQ(r.Status, 4) << c.Word;
      EXPECT_EQ(Lines(r.Err).back(), line) << c.Word;
    }
  }
}

// The guard runs from the first step and never past the limit: a loop
// entered after 100,000 steps is named exactly, and a word that grows at
// every step stops at exactly the step limit, or at the step that takes it
// past the length limit, the statistics counting every step made.
TEST_F(Tracebox, GuardedRunsLateLoopsAndGrowth) {
  const std::string eat = "(\"a\" => \"\") (\"b\" => \"c\") (\"c\" => \"b\")";
  for (const std::string watch : {"", "-s"}) {
    std::vector<std::string> args = {"--loops"};
    if (!watch.empty()) args.push_back(watch);
    Runresult r = Runon(std::string(100000, 'a') + "b", eat, args);
    EXPECT_EQ(r.Status, 4) << watch;
    EXPECT_EQ(Lines(r.Err).back(),
              "stopped after 100002 steps: the word after step 100002 is the word after step "
              "100000, the run never ends")
        << watch;
    EXPECT_EQ(Out(), "b");
  }
  for (const std::string watch : {"", "-s"}) {
    std::vector<std::string> args = {"--loops", "-l", "1000000"};
    if (!watch.empty()) args.push_back(watch);
    Runresult r = Runon("a", "(\"a\" => \"aa\")", args);
    EXPECT_EQ(r.Status, 3) << watch;
    EXPECT_EQ(Lines(r.Err).back(), "stopped after 1000000 steps: the step limit");
    EXPECT_EQ(Out(), std::string(1000001, 'a'));
    if (!watch.empty()) {
      uint64_t steps = 0;
      Profile(r.Err, steps);
      EXPECT_EQ(steps, 1000000u);
    }
    args.insert(args.end(), {"--max-length", "500000"});
    r = Runon("a", "(\"a\" => \"aa\")", args);
    EXPECT_EQ(r.Status, 5) << watch;
    EXPECT_EQ(Lines(r.Err).back(),
              "stopped after 500000 steps: the length limit, the word has 500001 characters");
    EXPECT_EQ(Out().size(), 500001u);
  }
}

TEST_F(Tracebox, EmptyWord) {
  // From the argument and from an empty input file; tavri refuses the file.
  Runresult r = Runon("", "($ \"x\" => \"y\") (\"\" => \"x\")", {"-t"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Out(), "y");
  EXPECT_EQ(r.Err,
            "step 0: \n"
            "step 1: rule at 1:16 (p1 \"\" => \"x\") pos 0: [x]\n"
            "step 2: rule at 1:1 (p0 $ \"x\" => \"y\") pos 0: [y]\n");
  Writefile(F("input"), "");
  r = Run({});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Readfile(F("output")), "y");
  r = Runtavri({}, Opt());
  EXPECT_EQ(r.Status, 224);
  EXPECT_EQ(r.Err, "zero sized input file not allowed, halting\n");
  // -w as the last argument has no value, which is a bad argument; the
  // empty word is the empty argument.
  r = Run({"-o", "out", "-w"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "tavri: option `-w' needs a value (-h lists the options)\n");
  r = Run({"-o", "out", "-w", ""});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Out(), "y");
  Writefile(F("rules"), "(\"a\" => \"b\")");
  r = Run({"-o", "out", "-s", "-w", ""});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Out(), "");
}

TEST_F(Tracebox, WordArgumentWinsOverTheInputFile) {
  Writefile(F("input"), "file");
  // An empty rule file is accepted and leaves the word as it is, so the output shows directly
  // which source the word came from.
  Writefile(F("rules"), "");
  Runresult r = Run({"-w", "arg", "-o", "out"});
  EXPECT_EQ(Out(), "arg");
  // The file named by -i does not exist. Reading it would end with status 42, so status 0 shows
  // that -w keeps it from being needed, even when -i comes later.
  r = Run({"--word", "x\x01y", "-o", "out", "-i", "missing"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Out(), "x\x01y");
}

TEST_F(Tracebox, RuleFileFromAPipe) {
  Writefile(F("input"), "abc");
  Runoptions o = Opt();
  o.Stdin = testutil::Stdinkind::Pipe;
  o.Stdindata = std::string(100000, ' ') + "(\"b\" => \"X\")";  // more than a pipe holds
  // Both names mean standard input. The word still comes from the default input file, so only the
  // rules pass through the pipe.
  for (const char* name : {"-", "/dev/stdin"}) {
    Runresult r = Runtavritrace({"-r", name, "-o", "-"}, o);
    EXPECT_EQ(r.Status, 0) << name;
    EXPECT_EQ(r.Out, "aXc");
    EXPECT_EQ(r.Err, "");
    r = Runtavri({"-r", name, "-o", "-"}, o);
    EXPECT_EQ(r.Status, 42) << name;  // tavri needs a size
  }
}

// Every failure of tavri but a bad argument (text/commandline.h, tested
// in commandline_test.cpp) is tavri-trace's too, with the same message.
TEST_F(Tracebox, TavriFailuresAreTheSame) {
  struct Case {
    std::string Input, Rules;
    std::vector<std::string> Args;
    int Status;
  } cases[] = {
      {"x", "(a)", {}, 16},
      {"x", "(\"a\" => \"b\") -x", {"-r", "rules"}, 16},
      {"x", "(\"\" => \"x\")", {}, 17},
      {"x", "(p1 \"a\" => \"b\")(p1 \"b\" => \"c\")", {}, 18},
      {"x", "(p2 \"a\" => \"b\")(p1 \"b\" => \"c\")", {"-ns"}, 0},
      {"x", "", {"-i", "missing"}, 42},
      {"x", "", {"-r", "missing"}, 42},
      {"x", "", {"-i", "."}, 42},
      {"x", "", {"-r", "/"}, 42},
      {"x", "", {"-o", "missing/out"}, 42},
      {"x", "", {"-o", "/dev/full"}, 42},
  };
  for (const Case& c : cases) {
    Writefile(F("input"), c.Input);
    Writefile(F("rules"), c.Rules);
    Writefile(F("output"), "keep");
    Runoptions o = Opt();
    o.Argv0 = "./prog";
    Runresult t = Runtavri(c.Args, o);
    const std::string tavriout = Readfile(F("output"));
    Writefile(F("output"), "keep");
    Runresult r = Runtavritrace(c.Args, o);
    const std::string what = c.Rules + " " + (c.Args.empty() ? "" : c.Args[0]);
    EXPECT_EQ(t.Status, c.Status) << what;
    EXPECT_EQ(r.Status, t.Status) << what;
    EXPECT_EQ(r.Err, t.Err) << what;
    EXPECT_EQ(r.Out, t.Out) << what;
    EXPECT_EQ(Readfile(F("output")), tavriout) << what;
  }
}

TEST_F(Tracebox, OwnOptionsAndTheirErrors) {
  Writefile(F("input"), "x");
  Writefile(F("rules"), "");
  // What is wrong: an unknown option (the first argument), an option
  // without its value (the first), a count that is not one (the second),
  // an argument where an option should stand (the last).
  enum class Fault { Unknown, Novalue, Count, Stray };
  struct Case {
    std::vector<std::string> Args;
    Fault Why;
  } cases[] = {
      {{"-l"}, Fault::Novalue},
      {{"-l", "ten"}, Fault::Count},
      {{"--limit", "1 "}, Fault::Count},
      {{"--width", "wide"}, Fault::Count},
      {{"--width"}, Fault::Novalue},
      {{"-width", "5"}, Fault::Unknown},
      {{"--loop"}, Fault::Unknown},
      {{"-j"}, Fault::Unknown},
      {{"--json=1"}, Fault::Unknown},
      {{"-T"}, Fault::Unknown},
      {{"-ts"}, Fault::Unknown},
      {{"--inputfile", "input"}, Fault::Unknown},
      // tavri-trace takes no argument but options and their values.
      {{"stray"}, Fault::Stray},
      {{""}, Fault::Stray},
      {{"-ns", "-nc", "--", "-h"}, Fault::Stray},
      // A count is decimal digits: no sign, no blank, no other base, at
      // most 2^64 - 1.
      {{"-l", "-5"}, Fault::Count},
      {{"-l", "-1"}, Fault::Count},
      {{"--limit", "+3"}, Fault::Count},
      {{"-l", ""}, Fault::Count},
      {{"-l", " 1"}, Fault::Count},
      {{"-l", "16#a"}, Fault::Count},
      {{"-l", "$10"}, Fault::Count},
      {{"-l", "0x10"}, Fault::Count},
      {{"-l", "1e3"}, Fault::Count},
      {{"-l", "18446744073709551616"}, Fault::Count},
      {{"-l", "99999999999999999999"}, Fault::Count},
      {{"--width", "-72"}, Fault::Count},
      {{"--width", "$10"}, Fault::Count},
      {{"--width", "7.5"}, Fault::Count},
      {{"--max-length"}, Fault::Novalue},
      {{"--max-length", ""}, Fault::Count},
      {{"--max-length", "-1"}, Fault::Count},
      {{"--max-length", "+5"}, Fault::Count},
      {{"--max-length", " 5"}, Fault::Count},
      {{"--max-length", "5k"}, Fault::Count},
      {{"--max-length", "$10"}, Fault::Count},
      {{"--max-length", "18446744073709551616"}, Fault::Count},
      {{"-max-length", "5"}, Fault::Unknown},
  };
  for (const Case& c : cases) {
    Runresult r = Run(c.Args);
    const std::string& a = c.Args[0];
    std::string why;
    switch (c.Why) {
      case Fault::Unknown: why = "unknown option `" + a + "' (-h lists the options)"; break;
      case Fault::Novalue: why = "option `" + a + "' needs a value (-h lists the options)"; break;
      case Fault::Count:
        why = a + " needs a whole number of 0 or more, not `" + c.Args[1] + "'";
        break;
      case Fault::Stray:
        why = "unexpected argument `" + c.Args.back() + "' (-h lists the options)";
        break;
    }
    EXPECT_EQ(r.Status, 2) << a;
    EXPECT_EQ(r.Err, "tavri: " + why + "\n");
    EXPECT_EQ(r.Out, "");
  }
  // A value is the next argument, whatever it looks like.
  EXPECT_EQ(Run({"-w", "-t", "-o", "out"}).Status, 0);
  EXPECT_EQ(Out(), "-t");
  EXPECT_EQ(Run({"-l", "18446744073709551615", "-o", "out"}).Status, 0);  // 2^64 - 1
  EXPECT_EQ(Run({"-l", "007", "--width", "0010", "-t", "-o", "out"}).Status, 0);
  EXPECT_EQ(Run({"--max-length", "18446744073709551615", "-o", "out"}).Status, 0);
  EXPECT_EQ(Run({"--max-length", "0007", "-o", "out"}).Status, 0);
}

TEST_F(Tracebox, Screens) {
  const std::string help =
      "tavri-trace [ -i file  | --inputFile file  ] - word file, default is input\n"
      "            [ -o file  | --outputFile file ] - output file, default is output\n"
      "            [ -r file  | --rulesFile file  ] - rule file, default is rules\n"
      "            [ -w word  | --word word       ] - the word itself, not a file\n"
      "\n"
      "            [ -bs size | --bufferSize size ] - buffer size, default is 32768\n"
      "\n"
      "            [ -ns      | --noSort          ] - don't sort the rules\n"
      "            [ -nc      | --noCheck         ] - don't check the rules\n"
      "\n"
      "            [ -l steps | --limit steps     ] - stop after that many, status 3\n"
      "            [            --max-length len  ] - stop past that length, status 5\n"
      "            [ -t       | --trace           ] - show each step on standard error\n"
      "            [            --width columns   ] - of the word shown, default is 72\n"
      "            [ -s       | --stats           ] - show counts and times at the end\n"
      "            [            --loops           ] - stop if a word recurs, status 4\n"
      "            [            --json            ] - trace and stats as JSON Lines\n"
      "            [            --utf8            ] - show UTF-8 as text, not as #N\n"
      "            [            --no-utf8         ] - show it as #N (default: locale)\n"
      "\n"
      "            [ -a       | --about           ] - show some info about tavri-trace\n"
      "            [ -h       | --help            ] - show this help screen\n";
  // Arguments are taken in order, and -h ends the reading: the stray x after it is not an error. A
  // stray argument before -h is one, as a case of TavriFailuresAreTheSame shows.
  for (auto args : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"-t", "-h", "x"}}) {
    Runresult r = Run(args);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, help);
    EXPECT_EQ(r.Err, "");
  }
  Runresult r = Run({"--about"});
  EXPECT_EQ(r.Status, 0);
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "tavri-trace 0.0.89 beta - traces, limits and profiles a run of tavri");
  EXPECT_EQ(lines[1], "");
  // The rest is tavri's.
  const std::vector<std::string> tavri = Lines(Runtavri({"-a"}, Opt()).Out);
  ASSERT_EQ(tavri.size(), 5u);
  // The first two lines are tavri-trace's own title and a blank line, so the comparison starts at
  // index 2. The size checks above keep the indexes in range.
  for (int i = 2; i < 5; ++i) EXPECT_EQ(lines[i], tavri[i]);
  // None of these calls named an output file, so the default one would exist if a run had taken
  // place.
  EXPECT_FALSE(testutil::Fileexists(F("output")));
}

TEST_F(Tracebox, WithoutWatchingItIsTavri) {
  // No trace, statistics or loop guard: tavri's result and silence, also
  // with a limit the run does not reach.
  const std::string ex = TAVRI_EXAMPLES;
  // Each entry must be a directory with input, rules and expected. The order in which they come is
  // not specified, so each failure message carries the path.
  for (const auto& entry : std::filesystem::directory_iterator(ex)) {
    const std::string d = entry.path().string();
    for (auto extra : std::vector<std::vector<std::string>>{{}, {"-l", "100000000"}}) {
      std::vector<std::string> args = {"-i", d + "/input", "-r", d + "/rules", "-o", "out"};
      args.insert(args.end(), extra.begin(), extra.end());
      Runresult r = Run(args);
      EXPECT_EQ(r.Status, 0) << d;
      EXPECT_EQ(r.Err, "") << d;
      EXPECT_EQ(Out(), Readfile(d + "/expected")) << d;
    }
  }
}

// The word of a trace line, read back: codes to bytes, marks dropped.
std::string Tracedword(const std::string& line) {
  // The word starts after a ": ", but the text of a rule may contain that too. For a step made by
  // a rule the search therefore starts at " pos "; the line of step 0 has none and uses the first
  // ": ".
  const size_t at = line.find(": ",
                              line.find(" pos ") != std::string::npos ? line.find(" pos ") : 0);
  std::string out;
  for (size_t i = at + 2; i < line.size();) {
    // Brackets are dropped wherever they stand. The dots of a cut window would be read as bytes of
    // the word, so callers trace with --width 0.
    if (line[i] == '[' || line[i] == ']') {
      ++i;
    } else if (line[i] == '#') {
      // All digits after "#" are read as one code, so "#35" gives "#". This needs a trace that
      // keeps a digit of the word apart from a code just before it; the digit 5 in the random
      // test's alphabet puts that to use.
      unsigned v = 0;
      for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        v = v * 10 + static_cast<unsigned>(line[i] - '0');
      }
      out += static_cast<char>(v);
    } else {
      out += line[i++];
    }
  }
  return out;
}

TEST_F(Tracebox, ExampleTracesEndInTavrisWord) {
  const std::string ex = TAVRI_EXAMPLES;
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ex)) {
    const std::string d = entry.path().string();
    // The full width is needed because the first and the last line are read back and compared with
    // whole files.
    Runresult r = Run({"-i", d + "/input", "-r", d + "/rules", "-o", "out", "-t", "--width", "0"});
    ASSERT_EQ(r.Status, 0) << d;
    const std::string expected = Readfile(d + "/expected");
    EXPECT_EQ(Tracedword(Lines(r.Err).back()), expected) << d;
    EXPECT_EQ(Tracedword(Lines(r.Err).front()), Readfile(d + "/input")) << d;
    EXPECT_EQ(Out(), expected) << d;
    // tavri writes the same word.
    Runresult t = Runtavri({"-i", d + "/input", "-r", d + "/rules", "-o", "out.tavri"}, Opt());
    EXPECT_EQ(t.Status, 0);
    EXPECT_EQ(Readfile(F("out.tavri")), Out()) << d;
    ++seen;
  }
  // The loop passes on an empty directory without checking anything; this count makes that a
  // failure.
  EXPECT_GE(seen, 9);
}

TEST_F(Tracebox, RandomRunsAgreeWithAModel) {
  // Random rule sets over a few bytes (codes and digits among them), with
  // a limit and the loop guard: each traced step's rule, position and word,
  // the end and the word written, both ways of guarding against loops.
  std::mt19937_64 rng(2026);
  // The explicit length of 6 keeps the leading NUL byte. The set also has "#" and a digit, which
  // could be confused with codes in the trace, and 255, which is negative where char is signed.
  const std::string alphabets[] = {"ab", std::string("\0\x01#5a\xff", 6)};
  for (int c = 0; c < 120; ++c) {
    const std::string& alpha = alphabets[c % 2];
    auto text = [&](size_t lo, size_t hi) {
      std::string t;
      for (size_t n = lo + rng() % (hi - lo + 1); n > 0; --n) t += alpha[rng() % alpha.size()];
      return t;
    };
    struct Rule {
      std::string Left, Right;
      bool Isterm;
    };
    std::vector<Rule> rules;
    std::string file;
    for (size_t i = 0, n = 1 + rng() % 4; i < n; ++i) {
      // The first rule never has an empty left side, while a later one may. Values in braces are
      // evaluated from left to right, so the random draws keep a fixed order.
      rules.push_back({text(i == 0 ? 1 : 0, 3), text(0, 4), rng() % 7 == 0});
      file += "(" + std::string(rules.back().Isterm ? "$ " : "");
      for (const std::string* side : {&rules.back().Left, &rules.back().Right}) {
        if (side->empty()) file += "\"\"";
        // Bytes are written as codes, so none of them needs quoting. The unsigned type keeps 255
        // from becoming a negative number. A rule from "ab" to nothing is written as ( #97 #98 =>
        // "").
        for (unsigned char b : *side) file += " #" + std::to_string(b);
        file += side == &rules.back().Left ? " => " : ")\n";
      }
    }
    const std::string word = text(0, 120);
    const uint64_t limit = rng() % 300;
    // The model: the words after every step and how the run ends.
    std::vector<std::string> words = {word};
    std::vector<std::pair<size_t, size_t>> made;  // rule, position
    std::map<std::string, uint64_t> seen = {{word, 0}};
    // Status 3 is the starting value, so the exit at the step limit below can leave the loop
    // without setting it.
    int status = 3;
    std::string last;
    while (true) {
      const std::string& w = words.back();
      size_t k = 0, at = std::string::npos;
      for (; k < rules.size() && (at = w.find(rules[k].Left)) == std::string::npos; ++k) {
      }
      if (k == rules.size()) {
        status = 0;
        break;
      }
      // Checked only once a rule is known to apply, so a run that is finished exactly at the limit
      // counts as a normal end.
      if (made.size() == limit) break;
      // The change is made on a copy because words keeps every state. w refers into words and must
      // not be used after the push_back below, which may move the elements.
      std::string next = w;
      next.replace(at, rules[k].Left.size(), rules[k].Right);
      made.push_back({k, at});
      words.push_back(next);
      // A terminating rule is checked before the repeat, so a last step that brings back an
      // earlier word is still a normal end with status 0.
      if (rules[k].Isterm) {
        status = 0;
        break;
      }
      auto it = seen.find(next);
      if (it != seen.end()) {
        status = 4;
        last = "stopped after " + std::to_string(made.size()) +
               (made.size() == 1 ? " step" : " steps") + ": the word after step " +
               std::to_string(made.size()) + " is the word after step " +
               std::to_string(it->second) + ", the run never ends";
        break;
      }
      seen[next] = made.size();
    }
    Writefile(F("rules"), file);
    Writefile(F("input"), word);
    const std::string what = "case " + std::to_string(c) + ": " + testutil::Escape(file) + " on " +
                             testutil::Escape(word) + " -l " + std::to_string(limit);
    Runresult r = Run({"-t", "--width", "0", "--loops", "-l", std::to_string(limit), "-o", "out"});
    ASSERT_EQ(r.Status, status) << what;
    ASSERT_EQ(Out(), words.back()) << what;
    const std::vector<std::string> lines = Lines(r.Err);
    // A stop line may follow the steps, so there can be more lines than this but not fewer. The
    // check also keeps the indexes in the loop below in range.
    ASSERT_GE(lines.size(), made.size() + 1) << what;
    EXPECT_EQ(Tracedword(lines[0]), word) << what;
    for (size_t i = 0; i < made.size(); ++i) {
      const std::string& line = lines[i + 1];
      // Rule k stands at the start of line k + 1.
      const std::string head = "step " + std::to_string(i + 1) + ": rule at " +
                               std::to_string(made[i].first + 1) + ":1 (p" +
                               std::to_string(made[i].first) + " ";
      // The p number equals the rule's index because the file gives no priorities. Matching at
      // position 0 ties step, place and priority together in one check.
      ASSERT_EQ(line.rfind(head, 0), 0u) << what << "\n" << line;
      ASSERT_NE(line.find(") pos " + std::to_string(made[i].second) + ": "), std::string::npos)
          << what << "\n"
          << line;
      ASSERT_EQ(Tracedword(line), words[i + 1]) << what << "\n" << line;
    }
    if (status == 4) {
      EXPECT_EQ(lines.back(), last) << what;
    }
    if (status == 3) {
      EXPECT_EQ(lines.back(), "stopped after " + std::to_string(limit) +
                                  (limit == 1 ? " step" : " steps") + ": the step limit");
    }
    // The cycle check, not traced, ends the same way.
    r = Run({"-s", "--loops", "-l", std::to_string(limit), "-o", "out"});
    ASSERT_EQ(r.Status, status) << what;
    EXPECT_EQ(Out(), words.back()) << what;
    if (status == 4) {
      EXPECT_EQ(Lines(r.Err).back(), last) << what;
    }
  }
}

// The README shows a traced run with its exact output: it stays true.
TEST_F(Tracebox, ReadmeExampleIsExact) {
  const std::string readme = Readfile(std::string(TAVRI_EXAMPLES) + "/../README.md");
  // Returns the text after a command line up to the closing fence of its code block, or an empty
  // string when the command is not in the README.
  auto block = [&readme](const std::string& after) {
    const size_t from = readme.find(after);
    if (from == std::string::npos) return std::string();
    const size_t start = from + after.size();
    return readme.substr(start, readme.find("```", start) - start);
  };
  const std::string rules = block("$ cat incr\n");
  const std::string result = block("$ tavri-trace -w 1011 -r incr -o - ; echo\n");
  const std::string shown = block("$ tavri-trace -t -s -w 1011 -r incr -o - >/dev/null\n");
  const std::string marker = "$ tavri-trace";
  // Stops here if the README no longer has the expected commands; otherwise empty strings would be
  // compared further down.
  ASSERT_NE(rules.find("(\"\" => \"+\")"), std::string::npos);
  ASSERT_NE(shown, "");
  // One code block may show several commands, so the text is cut where the next tavri-trace
  // command begins.
  Writefile(F("incr"), rules.substr(0, rules.find(marker)));
  Runresult plain = Run({"-w", "1011", "-r", "incr", "-o", "-"});
  EXPECT_EQ(plain.Status, 0);
  // The echo in the README's command ends the line, which the program itself does not do, so the
  // LF is added here.
  EXPECT_EQ(plain.Out + "\n", result.substr(0, result.find(marker)));
  Runresult r = Run({"-t", "-s", "-w", "1011", "-r", "incr", "-o", "-"});
  EXPECT_EQ(r.Status, 0);
  // Both sides are masked, since the times printed in the README come from another run.
  EXPECT_EQ(Maskcpu(r.Err), Maskcpu(shown));
  EXPECT_EQ(r.Out, "11011");
}

}  // namespace
