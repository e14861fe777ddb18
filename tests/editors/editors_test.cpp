// The syntax files under editors/ against the reference classes of
// ruleclasses.h, byte for byte: the groups of the Vim syntax file (a
// headless vim) and the scopes of the TextMate grammar (the vscode-textmate
// tokenizer under node), on the example rule files, a tricky file in LF
// and CR LF form, and a table of small texts. The reference itself is held
// to hand-written classes and to the offsets the built tavri reports.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../testutil.h"
#include "ruleclasses.h"

namespace {

using ruleclasses::Classified;
using ruleclasses::Classifyrules;
using testutil::Readfile;
using testutil::Runresult;
using testutil::Writefile;

const std::string Sourcedir = TAVRI_SOURCE_DIR;

// A small rule text, what each byte is, and where tavri stops (0: nowhere).
struct Textcase {
  const char* Name;
  std::string Text;
  std::string Classes;
  size_t Faultoffset;
};

const Textcase Textcases[] = {
    {"codes", "(#97=>#98)", "RCCCAACCCR", 0},
    {"header", "(p3p1$$#97=>#98)", "RPPPPTTCCCAACCCR", 0},
    {"header-blanks", "( p5 $ \"a\"=>\"\")", "R.PP.T.SSSAASSR", 0},
    {"items-touch", "(\"a\"#98\"c\"=>#0\"\")", "RSSSCCCSSSAACCSSR", 0},
    {"markers-in-strings", "(\"--\" => \"-/)\")", "RSSSS.AA.SSSSSR", 0},
    {"comments-between-items", "(#97 -/x/- #98=>#99 --c\n)", "RCCC.BBBBB.CCCAACCC.LLLLR", 0},
    {"comment-in-header", "(--c\n$ -//-\"a\"=>\"b\")", "RLLLLT.BBBBSSSAASSSR", 0},
    {"arrow-then-lines", "(#1=>\n\n  #2)", "RCCAA....CCR", 0},
    {"block-needs-own-slash", "-/-(\"a\"=>\"b\") /-(#1=>#2)", "BBBBBBBBBBBBBBBBRCCAACCR", 0},
    {"empty-block", "-//-(#1=>#2)", "BBBBRCCAACCR", 0},
    {"block-slashes", "-/ a //- (#1=>#2)", "BBBBBBBB.RCCAACCR", 0},
    {"disabled-quoted-paren", "[\"a\" => \")\" x)(#1=>#2)", "DDDDDDDDDDDDDDRCCAACCR", 0},
    {"disabled-swallows-next", "[\"a\" => \"X\"]\n(\"b\" => \"Y\")", "DDDDDDDDDDDDDDDDDDDDDDDDD",
     0},
    {"disabled-ignores-dashes", "[ -x --y ]) (#1=>#2)", "DDDDDDDDDDD.RCCAACCR", 0},
    {"disabled-after-rule", "(#1=>#2)[#3=>#4)", "RCCAACCRDDDDDDDD", 0},
    {"crlf", "(#97=>#98)\r\n-- c\r\n(#1=>#2)\r\n", "RCCCAACCCR..LLLLLLRCCAACCR..", 0},
    {"unfinished-rule", "(\"a\" => \"b", "RSSS.AA.SS", 0},
    {"unclosed-block", "-/ note -/ (\"a\"=>\"b\")", "BBBBBBBBBBBBBBBBBBBBB", 0},
    {"dash-at-end", "(#1=>#2) -", "RCCAACCR.E", 0},
    {"hash-at-end", "(#1=>#", "RCCAAE", 0},
    {"stray-letter", "x(#1=>#2)", "E????????", 1},
    {"stray-paren", "(#97=>#98))", "RCCCAACCCRE", 11},
    {"closing-bracket", "]", "E", 1},
    {"bad-comment", "(#1=>#2) -x", "RCCAACCR.E?", 11},
    {"dash-before-lf", "-\n(#1=>#2)", "E?????????", 2},
    {"upper-case-p", "(P1#97=>#98)", "RE??????????", 2},
    {"empty-priority", "(p#97=>#98)", "RE?????????", 3},
    {"paren-in-header", "()", "RE", 2},
    {"empty-code", "(# =>#98)", "RE???????", 3},
    {"empty-code-then-letter", "(#97 # x=>#98)", "RCCC.E????????", 8},
    {"empty-code-at-arrow", "(#97 # =>#98)", "RCCC.E???????", 7},
    {"empty-code-right", "(#1=>#2 #)", "RCCAACC.E?", 10},
    {"broken-arrow", "(#97 = >#98)", "RCCC.E??????", 7},
    {"paren-in-left", "(\"a\")", "RSSSE", 5},
    {"marker-after-left", "(\"a\" $ => \"b\")", "RSSS.E????????", 6},
    {"priority-after-left", "(\"a\" p1 => \"b\")", "RSSS.E?????????", 6},
    {"comment-after-arrow", "(#97=> --c\n#98)", "RCCCAA.E???????", 8},
    {"comment-lines-after-arrow", "(#97=>\n  -/c/- #98)", "RCCCAA...E?????????", 10},
    {"empty-right", "(\"a\" => )", "RSSS.AA.E", 9},
    {"letter-in-right", "(#97=>#98 x)", "RCCCAACCC.E?", 11},
};

// The lines of text without their LFs.
std::vector<std::string> Splitlines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

std::string Makecrlf(const std::string& text) {
  std::string res;
  for (char c : text) {
    if (c == '\n') res += '\r';
    res += c;
  }
  return res;
}

// What an editor showed for one file: its header fields and, for each byte,
// the name of its group or the scopes of its token (empty: not shown).
struct Dumpedfile {
  std::map<std::string, std::string> Fields;  // ft=..., ff=..., firstline=...
  std::vector<std::string> Names;             // one entry a byte of the file
};

// Reads a dump of "file PATH FIELD=VALUE..." headers followed by
// "LINE START END NAME" runs. texts gives the bytes of each file.
std::map<std::string, Dumpedfile> Readdump(const std::string& dump,
                                           const std::map<std::string, std::string>& texts) {
  std::map<std::string, Dumpedfile> res;
  std::istringstream in(dump);
  std::string line;
  Dumpedfile* fileptr = nullptr;
  std::vector<size_t> linestarts;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (line.compare(0, 5, "file ") == 0) {
      std::string tag, path, field;
      words >> tag >> path;
      fileptr = &res[path];
      while (words >> field) {
        size_t eq = field.find('=');
        fileptr->Fields[field.substr(0, eq)] = field.substr(eq + 1);
      }
      // "cms=-- %s" holds a blank: take the rest of the line.
      size_t cms = line.find(" cms=");
      if (cms != std::string::npos) fileptr->Fields["cms"] = line.substr(cms + 5);
      const std::string& text = texts.at(path);
      fileptr->Names.assign(text.size(), "");
      linestarts = {0};
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') linestarts.push_back(i + 1);
      }
      continue;
    }
    size_t lnum, start, end;
    words >> lnum >> start >> end;
    std::string name;
    std::getline(words, name);
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    for (size_t i = start; i < end; ++i) fileptr->Names.at(linestarts.at(lnum - 1) + i) = name;
  }
  return res;
}

// The class letter of a Vim syntax group, '!' for one the test does not know.
char Classifyvimgroup(const std::string& group) {
  static const std::map<std::string, char> classes = {{"", '.'},
                                                      {"tavriRule", '.'},
                                                      {"tavriLeft", '.'},
                                                      {"tavriRight", '.'},
                                                      {"tavriArrowBlank", '.'},
                                                      {"tavriParen", 'R'},
                                                      {"tavriString", 'S'},
                                                      {"tavriCode", 'C'},
                                                      {"tavriArrow", 'A'},
                                                      {"tavriPrio", 'P'},
                                                      {"tavriTerm", 'T'},
                                                      {"tavriLineComment", 'L'},
                                                      {"tavriBlockComment", 'B'},
                                                      {"tavriDisabled", 'D'},
                                                      {"tavriDisabledQuote", 'D'},
                                                      {"tavriStray", 'E'},
                                                      {"tavriHeaderError", 'E'},
                                                      {"tavriLeftError", 'E'},
                                                      {"tavriSideError", 'E'},
                                                      {"tavriArrowComment", 'E'}};
  auto it = classes.find(group);
  return it == classes.end() ? '!' : it->second;
}

// The class letter of a token's scopes: the innermost scope that names one.
char Classifytmscopes(const std::string& scopes) {
  static const std::vector<std::pair<std::string, char>> prefixes = {
      {"invalid.illegal.", 'E'},           {"comment.block.disabled-rule.", 'D'},
      {"comment.line.double-dash.", 'L'},  {"comment.block.", 'B'},
      {"string.quoted.double.", 'S'},      {"constant.character.code.", 'C'},
      {"keyword.operator.arrow.", 'A'},    {"constant.numeric.priority.", 'P'},
      {"keyword.other.terminating.", 'T'}, {"punctuation.section.rule.", 'R'}};
  std::vector<std::string> list;
  std::istringstream words(scopes);
  for (std::string s; words >> s;) list.push_back(s);
  if (list.empty() || list[0] != "source.tavri-rules") return '!';
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    for (const auto& [prefix, cls] : prefixes) {
      if (it->compare(0, prefix.size(), prefix) == 0) return cls;
    }
  }
  return '.';
}

// Holds what an editor showed against the reference: every settled byte in
// its class, and the fault's token marked as an error. LFs have no place in
// an editor, nor CRs of a CR LF file read as such.
::testing::AssertionResult Comparewithreference(const std::string& text, const Dumpedfile& dumped,
                                                char (*classof)(const std::string&)) {
  Classified want = Classifyrules(text);
  std::ostringstream faults;
  int faultcnt = 0;
  size_t lnum = 1, linestart = 0;
  size_t lastchecked = want.Settledcnt < text.size() ? want.Settledcnt : text.size() - 1;
  for (size_t i = 0; i <= lastchecked && !text.empty(); ++i) {
    if (text[i] == '\n') {
      ++lnum;
      linestart = i + 1;
      continue;
    }
    const std::string& name = dumped.Names[i];
    bool isshown = !(name.empty() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    char got = classof(name);
    if (isshown && got != want.Classes[i] && faultcnt++ < 8) {
      faults << "\n  " << lnum << ":" << i - linestart + 1 << " byte '"
             << testutil::Escape(text.substr(i, 1)) << "': want " << want.Classes[i] << ", got "
             << got << " (" << name << ")";
    }
  }
  if (faultcnt == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faultcnt << " bytes differ:" << faults.str();
}

// The files every editor is tried on: path and bytes.
struct Corpus {
  testutil::Tempdir Dir;
  std::vector<std::string> Examples;  // the example rule files
  std::string Tricky, Trickycrlf;     // tricky.rules as is and in CR LF
  std::string Trickycrlfkept;         // the CR LF form once more
  std::vector<std::string> Cases;     // one file for each Textcases row
  std::string Modeline, Debianrules;  // named otherwise
  // Named *.rules, which Vim's own detection claims for another language:
  // rule files (one behind comments) and a file of that other language.
  std::string Crules, Commentedrules, Hogrules;
  std::map<std::string, std::string> Texts;

  Corpus() {
    for (const char* name :
         {"binary-increment", "binary-to-unary", "busy-beaver", "priorities", "shopping",
          "shopping-terminating", "sort-letters", "unary-addition", "unary-multiplication"}) {
      Examples.push_back(Sourcedir + "/examples/" + name + "/rules");
      Texts[Examples.back()] = Readfile(Examples.back());
    }
    Tricky = Add("tricky", Readfile(Sourcedir + "/tests/editors/tricky.rules"));
    Trickycrlf = Add("tricky-crlf", Makecrlf(Texts[Tricky]));
    Trickycrlfkept = Add("tricky-crlf-kept", Texts[Trickycrlf]);
    for (const Textcase& c : Textcases) Cases.push_back(Add(c.Name, c.Text));
    Modeline = Dir.File("modeline.txt");
    Writefile(Modeline, "-- vim: set filetype=tavri:\n(\"a\" => \"b\")\n");
    Texts[Modeline] = Readfile(Modeline);
    Debianrules = Add("debian", "#!/usr/bin/make -f\n%:\n\tdh $@\n");
    Crules = Addnamed("c.rules", "(\"a\" => \"b\")\n");
    Commentedrules = Addnamed("sort.rules",
                              "-- sorts\n\n-/ a block\n  comment /- [\"x\" => \"y\")\n");
    Hogrules = Addnamed("web.rules",
                        "# watch the web\nalert tcp any any -> any 80 (msg:\"web\";)\n");
  }

  // Writes text as DIR/name.
  std::string Addnamed(const std::string& name, const std::string& text) {
    std::string path = Dir.File(name);
    Writefile(path, text);
    Texts[path] = text;
    return path;
  }

  // Writes text as DIR/name/rules, the name editors know rule files by.
  std::string Add(const std::string& name, const std::string& text) {
    std::string sub = Dir.File(name);
    std::filesystem::create_directory(sub);
    Writefile(sub + "/rules", text);
    Texts[sub + "/rules"] = text;
    return sub + "/rules";
  }

  std::vector<std::string> Allpaths() const {
    std::vector<std::string> res = Examples;
    res.insert(res.end(), {Tricky, Trickycrlf});
    res.insert(res.end(), Cases.begin(), Cases.end());
    res.insert(res.end(), {Modeline, Debianrules});
    return res;
  }
};

// The reference against hand-written classes.

TEST(Ruleclasses, Smalltexts) {
  for (const Textcase& c : Textcases) {
    SCOPED_TRACE(c.Name);
    if (c.Text.size() != c.Classes.size()) {
      ADD_FAILURE() << "the row's classes are not one a byte";
      continue;
    }
    Classified got = Classifyrules(c.Text);
    EXPECT_EQ(got.Classes, c.Classes);
    EXPECT_EQ(got.Faultoffset, c.Faultoffset);
  }
}

TEST(Ruleclasses, Trickyfile) {
  std::string text = Readfile(Sourcedir + "/tests/editors/tricky.rules");
  std::vector<std::string> want = Splitlines(Readfile(Sourcedir + "/tests/editors/tricky.classes"));
  Classified got = Classifyrules(text);
  EXPECT_EQ(got.Faultoffset, 0u);
  EXPECT_EQ(got.Settledcnt, text.size());
  std::vector<std::string> textlines = Splitlines(text);
  // Classes of a line, cut where the text's line breaks are.
  size_t pos = 0;
  for (size_t l = 0; l < textlines.size(); ++l) {
    std::string mine = got.Classes.substr(pos, textlines[l].size());
    pos += textlines[l].size() + 1;
    EXPECT_EQ(mine, l < want.size() ? want[l] : "") << "line " << l + 1 << ": " << textlines[l];
  }
  // CR LF line ends change nothing but the CRs, which join the line's end.
  std::string crlf = Makecrlf(text);
  Classified gotcrlf = Classifyrules(crlf);
  std::string withoutcr;
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] != '\r') withoutcr += gotcrlf.Classes[i];
  }
  EXPECT_EQ(withoutcr, got.Classes);
  EXPECT_EQ(gotcrlf.Faultoffset, 0u);
}

// tavri stops exactly where the reference says, and runs every text where
// it finds no fault (the input byte 255 is in no left side, so no run
// loops).
TEST(Ruleclasses, Agreeswithtavri) {
  Corpus corpus;
  std::vector<std::string> paths = corpus.Examples;
  paths.insert(paths.end(), {corpus.Tricky, corpus.Trickycrlf});
  paths.insert(paths.end(), corpus.Cases.begin(), corpus.Cases.end());
  Writefile(corpus.Dir.File("input"), "\xff");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Classified want = Classifyrules(corpus.Texts[path]);
    Runresult r = testutil::Runtavri({"-nc", "-r", path, "-o", "-"},
                                     testutil::Runin(corpus.Dir.Path()));
    if (want.Faultoffset == 0) {
      EXPECT_EQ(r.Status, 0) << r.Err;
    } else {
      EXPECT_EQ(r.Status, 16);
      EXPECT_EQ(r.Err, "error parsing " + path + " at offset " + std::to_string(want.Faultoffset) +
                           ", halting\n");
    }
  }
}

// Runs an editor's dumper once over the whole corpus for a suite.
class Editorsuite : public ::testing::Test {
 protected:
  static Corpus* Corpusptr;
  static std::map<std::string, Dumpedfile>* Dumpptr;
  static std::string Dumperr;
  static bool Istoolmissing;  // the editor's program was not found

  static void Readresult(const Runresult& r, const std::string& outpath) {
    if (r.Status != 0 || !testutil::Fileexists(outpath)) {
      Dumperr = "status " + std::to_string(r.Status) + ": " + r.Err + r.Out;
      return;
    }
    Dumpptr = new std::map<std::string, Dumpedfile>(Readdump(Readfile(outpath), Corpusptr->Texts));
  }
  static void TearDownTestSuite() {
    delete Dumpptr;
    Dumpptr = nullptr;
    delete Corpusptr;
    Corpusptr = nullptr;
  }
  void SetUp() override {
    if (Istoolmissing) GTEST_SKIP() << "the editor's program is not installed";
    ASSERT_NE(Dumpptr, nullptr) << Dumperr;
  }
  const Dumpedfile& Dumped(const std::string& path) { return Dumpptr->at(path); }
};
Corpus* Editorsuite::Corpusptr = nullptr;
std::map<std::string, Dumpedfile>* Editorsuite::Dumpptr = nullptr;
std::string Editorsuite::Dumperr;
bool Editorsuite::Istoolmissing = false;

class Vimsyntax : public Editorsuite {
 protected:
  static void SetUpTestSuite() {
    Istoolmissing = std::string(VIM_PROGRAM).empty();
    if (Istoolmissing) return;
    Corpusptr = new Corpus;
    std::string list;
    for (const std::string& path : Corpusptr->Allpaths()) list += path + "\n";
    // The CR LF file once more, read without taking the CRs off.
    list += "++ff=unix " + Corpusptr->Trickycrlfkept + "\n";
    for (const std::string* p :
         {&Corpusptr->Crules, &Corpusptr->Commentedrules, &Corpusptr->Hogrules})
      list += *p + "\n";
    std::string listpath = Corpusptr->Dir.File("list"), outpath = Corpusptr->Dir.File("out");
    Writefile(listpath, list);
    testutil::Runoptions opt = testutil::Runin(Corpusptr->Dir.Path());
    opt.Argv0 = "vim";
    Runresult r = testutil::Runprogram(
        VIM_PROGRAM,
        // -n: no swap files, which other runs over the same files at the
        // same time would trip on.
        {"-Nu", "NONE", "-i", "NONE", "-n", "-es", "--cmd",
         "set rtp^=" + Sourcedir + "/editors/vim", "--cmd",
         "let g:dumplist = '" + listpath + "' | let g:dumpout = '" + outpath + "'", "-S",
         Sourcedir + "/tests/editors/vimdump.vim"},
        opt);
    Readresult(r, outpath);
  }
};

TEST_F(Vimsyntax, Examples) {
  for (const std::string& path : Corpusptr->Examples) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Dumped(path).Fields.at("ft"), "tavri");
    EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[path], Dumped(path), Classifyvimgroup));
  }
}

TEST_F(Vimsyntax, Trickyfile) {
  const std::string& tricky = Corpusptr->Tricky;
  EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[tricky], Dumped(tricky), Classifyvimgroup));
  // Read as a CR LF file, and with the CRs kept as bytes of the lines.
  const std::string& crlf = Corpusptr->Trickycrlf;
  EXPECT_EQ(Dumped(crlf).Fields.at("ff"), "dos");
  EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[crlf], Dumped(crlf), Classifyvimgroup));
  const std::string& kept = Corpusptr->Trickycrlfkept;
  EXPECT_EQ(Dumped(kept).Fields.at("ff"), "unix");
  EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[kept], Dumped(kept), Classifyvimgroup));
}

TEST_F(Vimsyntax, Smalltexts) {
  for (size_t i = 0; i < std::size(Textcases); ++i) {
    SCOPED_TRACE(Textcases[i].Name);
    const std::string& path = Corpusptr->Cases[i];
    EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[path], Dumped(path), Classifyvimgroup));
  }
}

TEST_F(Vimsyntax, Filetype) {
  EXPECT_EQ(Dumped(Corpusptr->Tricky).Fields.at("cms"), "-- %s");
  EXPECT_EQ(Dumped(Corpusptr->Modeline).Fields.at("ft"), "tavri");
  EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[Corpusptr->Modeline],
                                   Dumped(Corpusptr->Modeline), Classifyvimgroup));
  // A makefile named rules (as debian/rules) keeps its own type.
  EXPECT_EQ(Dumped(Corpusptr->Debianrules).Fields.at("ft"), "make");
}

// A *.rules file is a rule file by its content; other content keeps the
// type Vim gives it.
TEST_F(Vimsyntax, Dotrulesfiles) {
  EXPECT_EQ(Dumped(Corpusptr->Crules).Fields.at("ft"), "tavri");
  EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[Corpusptr->Crules], Dumped(Corpusptr->Crules),
                                   Classifyvimgroup));
  EXPECT_EQ(Dumped(Corpusptr->Commentedrules).Fields.at("ft"), "tavri");
  EXPECT_EQ(Dumped(Corpusptr->Hogrules).Fields.at("ft"), "hog");
}

class Textmate : public Editorsuite {
 protected:
  static void SetUpTestSuite() {
    Istoolmissing = std::string(NODE_PROGRAM).empty();
    if (Istoolmissing) return;
    Corpusptr = new Corpus;
    std::string outpath = Corpusptr->Dir.File("out");
    std::vector<std::string> args = {TEXTMATE_DIR "/textmate_dump.js",
                                     Sourcedir + "/editors/textmate/package.json", outpath};
    for (const std::string& path : Corpusptr->Allpaths()) args.push_back(path);
    testutil::Runoptions opt = testutil::Runin(TEXTMATE_DIR);
    opt.Argv0 = "node";
    Readresult(testutil::Runprogram(NODE_PROGRAM, args, opt), outpath);
  }
};

TEST_F(Textmate, Examples) {
  for (const std::string& path : Corpusptr->Examples) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Dumped(path).Fields.at("firstline"), "no");
    EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[path], Dumped(path), Classifytmscopes));
  }
}

TEST_F(Textmate, Trickyfile) {
  for (const std::string& path : {Corpusptr->Tricky, Corpusptr->Trickycrlf}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[path], Dumped(path), Classifytmscopes));
  }
}

TEST_F(Textmate, Smalltexts) {
  for (size_t i = 0; i < std::size(Textcases); ++i) {
    SCOPED_TRACE(Textcases[i].Name);
    const std::string& path = Corpusptr->Cases[i];
    EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[path], Dumped(path), Classifytmscopes));
  }
}

TEST_F(Textmate, Firstline) {
  EXPECT_EQ(Dumped(Corpusptr->Modeline).Fields.at("firstline"), "yes");
  EXPECT_EQ(Dumped(Corpusptr->Debianrules).Fields.at("firstline"), "no");
  EXPECT_TRUE(Comparewithreference(Corpusptr->Texts[Corpusptr->Modeline],
                                   Dumped(Corpusptr->Modeline), Classifytmscopes));
}

}  // namespace
