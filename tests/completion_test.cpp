// The bash completion of completion/tavri.bash, loaded in a non-interactive
// bash: on its own, and through bash-completion's loader from the place it
// is installed to, where bash-completion is installed. The zsh completion
// completion/_tavri offers the same options, as zsh's compinit loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

using testutil::Writefile;

const std::string Script = TAVRI_SOURCE_DIR "/completion/tavri.bash";
const std::string Zshscript = TAVRI_SOURCE_DIR "/completion/_tavri";
const char* const Programs[] = {"tavri", "tavri-trace", "tavri-lint", "tavri-test"};
const std::string Bashcompletion = "/usr/share/bash-completion/bash_completion";

// A command line up to the cursor, and what completing its last word offers.
struct Completioncase {
  std::vector<std::string> Words;
  std::vector<std::string> Offered;
};

const std::vector<std::string> Files = {"a.rules", "b.txt", "sub"};
const std::vector<std::string> Tavrioptions = {
    "-i",  "--inputFile", "-o",  "--outputFile", "-r", "--rulesFile", "-bs", "--bufferSize",
    "-ns", "--noSort",    "-nc", "--noCheck",    "-a", "--about",     "-h",  "--help"};

const Completioncase Completioncases[] = {
    {{"tavri", "-"}, Tavrioptions},
    {{"tavri", ""}, Tavrioptions},
    {{"tavri", "--no"}, {"--noSort", "--noCheck"}},
    {{"tavri", "-r", ""}, Files},
    {{"tavri", "--rulesFile", "a"}, {"a.rules"}},
    {{"tavri", "-i", ""}, Files},
    {{"tavri", "-ns", "--outputFile", "s"}, {"sub"}},
    {{"tavri", "-bs", ""}, {}},
    {{"tavri", "--bufferSize", "1"}, {}},
    // The value of -i is "-r" here, so the word after it is an option.
    {{"tavri", "-i", "-r", "--a"}, {"--about"}},
    {{"tavri", "-bs", "-i", "-"}, Tavrioptions},
    {{"build/tavri", "-n"}, {"-ns", "-nc"}},
    {{"tavri-trace", "--l"}, {"--limit", "--loops"}},
    {{"tavri-trace", "-w", ""}, {}},
    {{"tavri-trace", "--word", "-r", "--w"}, {"--word", "--width"}},
    {{"tavri-trace", "-l", ""}, {}},
    {{"tavri-trace", "--width", ""}, {}},
    {{"tavri-trace", "-r", "b"}, {"b.txt"}},
    {{"tavri-trace", "-t"}, {"-t"}},
    {{"tavri-lint", ""}, Files},
    {{"tavri-lint", "--json", "a"}, {"a.rules"}},
    {{"tavri-lint", "--"},
     {"--bufferSize", "--no-caret", "--json", "--utf8", "--no-utf8", "--cases", "--noSort",
      "--noCheck", "--about", "--help"}},
    {{"tavri-lint", "-bs", ""}, {}},
    {{"tavri-test", ""}, Files},
    {{"tavri-test", "-c", "a"}, {"a.rules"}},
    {{"tavri-test", "--junit", "s"}, {"sub"}},
    {{"tavri-test", "-l", ""}, {}},
    {{"tavri-test", "--max-length", "1"}, {}},
    {{"tavri-test", "-j", ""}, {}},
    {{"tavri-test", "--j"}, {"--jobs", "--json", "--junit"}},
    {{"tavri-test", "-v", "b"}, {"b.txt"}},
    {{"tavri-lint", "-n"}, {"-ns", "-nc"}},
};

// Single quotes for bash.
std::string Quote(const std::string& word) {
  std::string res = "'";
  for (char c : word) res += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return res + "'";
}

// Runs every case in one bash after prelude, each printing one line of
// what it offers; returns the lines.
std::vector<std::string> Complete(const testutil::Tempdir& dir, const std::string& prelude) {
  std::string script =
      prelude +
      // What bash does on a TAB: finds the function registered for the
      // command and calls it with the words up to the cursor.
      "offer() {\n"
      "  COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
      "  COMPREPLY=()\n"
      "  local spec; spec=$(complete -p \"${1##*/}\") || { echo 'not registered'; return; }\n"
      "  local func=${spec#*-F }; func=${func%% *}\n"
      "  \"$func\" \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "  echo \"${COMPREPLY[*]}\"\n"
      "}\n";
  for (const Completioncase& c : Completioncases) {
    script += "offer";
    for (const std::string& w : c.Words) {
      script += ' ';
      script += Quote(w);
    }
    script += "\n";
  }
  Writefile(dir.File("driver.bash"), script);
  testutil::Runoptions opt = testutil::Runin(dir.File("work"));
  opt.Argv0 = "bash";
  testutil::Runresult r = testutil::Runprogram(BASH_PROGRAM, {dir.File("driver.bash")}, opt);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  std::vector<std::string> lines;
  std::istringstream in(r.Out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Splitsorted(const std::string& line) {
  std::vector<std::string> res;
  std::istringstream in(line);
  for (std::string w; in >> w;) res.push_back(w);
  std::sort(res.begin(), res.end());
  return res;
}

void Checkcases(const std::vector<std::string>& lines) {
  ASSERT_EQ(lines.size(), std::size(Completioncases));
  for (size_t i = 0; i < lines.size(); ++i) {
    const Completioncase& c = Completioncases[i];
    std::string line;
    for (const std::string& w : c.Words) line += " [" + w + "]";
    std::vector<std::string> want = c.Offered;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Splitsorted(lines[i]), want) << "completing" << line;
  }
}

class Completion : public ::testing::Test {
 protected:
  testutil::Tempdir dir_;
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("work/sub"));
    Writefile(dir_.File("work/a.rules"), "");
    Writefile(dir_.File("work/b.txt"), "");
  }
};

TEST_F(Completion, Alone) { Checkcases(Complete(dir_, "source " + Quote(Script) + "\n")); }

// bash-completion finds the script under the name of the command in
// DATADIR/bash-completion/completions, as installed, and the script then
// uses its file name completion.
TEST_F(Completion, Throughbashcompletion) {
  if (!testutil::Fileexists(Bashcompletion)) GTEST_SKIP() << "bash-completion is not installed";
  std::string completions = dir_.File("share/bash-completion/completions");
  std::filesystem::create_directories(completions);
  for (const char* name : Programs) std::filesystem::copy_file(Script, completions + "/" + name);
  std::string prelude = "export XDG_DATA_DIRS=" + Quote(dir_.File("share")) + "\n" + "source " +
                        Quote(Bashcompletion) + "\n";
  // Load each program's file as bash-completion does on the first TAB.
  for (const char* name : Programs) {
    prelude += "__load_completion " + std::string(name) + " || echo 'no " + name + "' >&2\n";
  }
  prelude += "declare -F _filedir >/dev/null || echo 'no _filedir' >&2\n";
  Checkcases(Complete(dir_, prelude));
}

// What a program's options take, in three sorted lists: a file name, a
// number or word, nothing. Positional file arguments count as option "*".
struct Optionkinds {
  std::vector<std::string> Files, Values, Flags;
  bool operator==(const Optionkinds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Optionkinds& k) {
  for (const auto* list : {&k.Files, &k.Values, &k.Flags}) {
    out << "[";
    for (const std::string& w : *list) out << " " << w;
    out << " ]";
  }
  return out;
}

// Runs the bash script's option lists for program.
Optionkinds Readbashoptions(const testutil::Tempdir& dir, const std::string& program) {
  Writefile(dir.File("options.bash"),
            "source " + Quote(Script) + "\n_tavri_options " + program + "\n");
  testutil::Runoptions opt = testutil::Runin(dir.File("work"));
  opt.Argv0 = "bash";
  testutil::Runresult r = testutil::Runprogram(BASH_PROGRAM, {dir.File("options.bash")}, opt);
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> lines;
  std::istringstream in(r.Out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.resize(3);
  return {Splitsorted(lines[0]), Splitsorted(lines[1]), Splitsorted(lines[2])};
}

// zsh loads the script under each program's name through compinit, and
// its _arguments calls (caught here) declare the same options as the bash
// script's lists: file options with _files, value options with a message
// only.
TEST_F(Completion, Zshoffersthesameoptions) {
  if (std::string(ZSH_PROGRAM).empty()) GTEST_SKIP() << "zsh is not installed";
  std::string functions = dir_.File("site-functions");
  std::filesystem::create_directories(functions);
  for (const char* name : Programs) {
    std::filesystem::copy_file(Zshscript, functions + "/_" + std::string(name));
  }
  std::string zsh =
      "fpath=(" + Quote(functions) +
      " $fpath)\n"
      "autoload -Uz compinit\n"
      "compinit -u -d " +
      Quote(dir_.File("zcompdump")) +
      "\n"
      "_arguments() { local spec; for spec in \"$@\"; do print -r -- \"$service $spec\"; done }\n"
      "for service in tavri tavri-trace tavri-lint tavri-test; do\n"
      "  [[ -n $_comps[$service] ]] || print -u2 \"$service has no completion\"\n"
      "  $_comps[$service]\n"
      "done\n";
  Writefile(dir_.File("specs.zsh"), zsh);
  testutil::Runoptions opt = testutil::Runin(dir_.File("work"));
  opt.Argv0 = "zsh";
  testutil::Runresult z = testutil::Runprogram(ZSH_PROGRAM, {"-f", dir_.File("specs.zsh")}, opt);
  ASSERT_EQ(z.Status, 0) << z.Err;
  ASSERT_EQ(z.Err, "");
  std::map<std::string, Optionkinds> zshkinds;
  std::istringstream in(z.Out);
  for (std::string line; std::getline(in, line);) {
    // "PROGRAM (EXCLUDED)NAME[HELP]:MESSAGE:ACTION", the parts after NAME optional.
    size_t blank = line.find(' ');
    Optionkinds& kinds = zshkinds[line.substr(0, blank)];
    std::string spec = line.substr(blank + 1);
    if (spec[0] == '(') spec.erase(0, spec.find(')') + 1);
    std::string name = spec.substr(0, spec.find_first_of("[:"));
    size_t colon = spec.find(':', spec.find(']') == std::string::npos ? 0 : spec.find(']'));
    std::string action = colon == std::string::npos ? ""
                                                    : spec.substr(spec.find(':', colon + 1) + 1);
    if (colon == std::string::npos) kinds.Flags.push_back(name);
    else if (action == "_files") kinds.Files.push_back(name);
    else if (action == " ") kinds.Values.push_back(name);
    else ADD_FAILURE() << "unknown action in " << line;
  }

  for (size_t p = 0; p < std::size(Programs); ++p) {
    Optionkinds want = Readbashoptions(dir_, Programs[p]);
    // tavri-lint takes rule files as its arguments, tavri-test rule files
    // or folders.
    if (std::string(Programs[p]) == "tavri-lint" || std::string(Programs[p]) == "tavri-test") {
      want.Files.push_back("*");
      std::sort(want.Files.begin(), want.Files.end());
    }
    Optionkinds got = zshkinds[Programs[p]];
    for (auto* list : {&got.Files, &got.Values, &got.Flags}) std::sort(list->begin(), list->end());
    EXPECT_EQ(got, want) << Programs[p];
    EXPECT_FALSE(want.Flags.empty()) << Programs[p];
  }
}

// The options on a help screen, each with what it takes ("file"; "size",
// "word", "steps", "len", "columns", "count" or "seconds" for a value;
// nothing for a switch); "--" alone is not one.
Optionkinds Helpoptions(const std::string& screen) {
  Optionkinds help;
  std::istringstream in(screen);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() < 2 || w[0] != '-' || w == "--" ||
        !(std::isalpha(static_cast<unsigned char>(w[1])) || w[1] == '-')) {
      continue;
    }
    const std::string& next = words[i + 1];
    if (next == "file") help.Files.push_back(w);
    else if (next == "size" || next == "word" || next == "steps" || next == "len" ||
             next == "columns" || next == "count" || next == "seconds") {
      help.Values.push_back(w);
    } else help.Flags.push_back(w);
  }
  for (auto* list : {&help.Files, &help.Values, &help.Flags}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());  // named again in a text
  }
  return help;
}

// The options completed for each program are those of its help screen.
TEST_F(Completion, Optionsarethehelpscreens) {
  testutil::Runresult r = testutil::Runtavri({"-h"}, testutil::Runin(dir_.File("work")));
  ASSERT_EQ(r.Status, 0);
  Optionkinds help = Helpoptions(r.Out);
  EXPECT_EQ(help.Files.size() + help.Values.size() + help.Flags.size(), 16u);
  EXPECT_EQ(Readbashoptions(dir_, "tavri"), help);
  r = testutil::Runlint({"-h"}, testutil::Runin(dir_.File("work")));
  ASSERT_EQ(r.Status, 0);
  help = Helpoptions(r.Out);
  EXPECT_EQ(help.Flags.size(), 13u);
  EXPECT_EQ(Readbashoptions(dir_, "tavri-lint"), help);
  r = testutil::Runtavritrace({"-h"}, testutil::Runin(dir_.File("work")));
  ASSERT_EQ(r.Status, 0);
  help = Helpoptions(r.Out);
  EXPECT_EQ(help.Files.size() + help.Values.size() + help.Flags.size(), 30u);
  EXPECT_EQ(Readbashoptions(dir_, "tavri-trace"), help);
  r = testutil::Runtavritest({"-h"}, testutil::Runin(dir_.File("work")));
  ASSERT_EQ(r.Status, 0);
  help = Helpoptions(r.Out);
  EXPECT_EQ(help.Files.size() + help.Values.size() + help.Flags.size(), 25u);
  EXPECT_EQ(Readbashoptions(dir_, "tavri-test"), help);
}

}  // namespace
