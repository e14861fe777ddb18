// A fixture for word-store and interpreter tests: loads words through the
// input loader and builds rule lists directly.
#ifndef TAVRI_TESTS_WORDFIXTURE_H_
#define TAVRI_TESTS_WORDFIXTURE_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "rules/rulelist.h"
#include "testutil.h"
#include "word/inputloader.h"
#include "word/searchsettings.h"
#include "word/word_testing.h"
#include "word/wordstore.h"

namespace testutil {

struct Rulespec {
  std::string Left;
  std::string Right;
  bool Isterm;
};

// Multiplies two numbers in unary ("111*11" gives "111111").
inline std::vector<Rulespec> Unarymultiplication() {
  return {{"B1", "1B", false}, {"A1", "1BA", false}, {"A", "", false}, {"1*", "*A", false},
          {"*1", "*", false},  {"*", "", false},     {"B", "1", false}};
}

class Wordtest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resetall();
    Startwatchdog();
  }
  void TearDown() override {
    ::alarm(0);
    word::Stepsearch = word::Stepsearchdefaults;
    Resetall();
  }

  // A search that no longer ends fails the test here, long before the
  // test runner's own limit.
  static void Startwatchdog() {
#ifdef TAVRI_SANITIZE
    constexpr unsigned Watchdogseconds = 240;
#else
    constexpr unsigned Watchdogseconds = 60;
#endif
    struct sigaction sa = {};
    sa.sa_handler = [](int) {
      static const char text[] = "word test: no end after the watchdog's time, a hang\n";
      (void)!::write(2, text, sizeof text - 1);
      ::_exit(3);
    };
    ::sigaction(SIGALRM, &sa, nullptr);
    ::alarm(Watchdogseconds);
  }

  // Settings of the step search for a round of a differential test: small
  // rings lose entries, classes of bytes take the other column layout, a
  // low cap keeps thinning the checkpoints out, few dense states leave the
  // others sparse.
  static void Varysearch(uint32_t round) {
    word::Stepsearch = {round % 2 ? 8u : 1024u, round % 3 == 0 ? 4u : 16384u, round % 5 < 2,
                        round % 7 < 2 ? 1u + round % 4 : 0u, word::Stepsearchdefaults.Cheapbuild};
  }

  void Setblocksize(uint32_t n) { driver::Settings.Chbufelmnum = n; }

  // Loads bytes (at least one) as the word.
  void Loadword(const std::string& bytes) {
    path_ = dir_.File("input");
    Writefile(path_, bytes);
    driver::Settings.Inputfilename = {path_.c_str(), path_.size()};
    word::Readinputfile();
  }

  // Makes the final rule list.
  static void Makerules(const std::vector<Rulespec>& specs) {
    rules::Rule* last = rules::Openrulelist();
    rules::Rule* first = last;
    bool any = false;
    for (const Rulespec& s : specs) {
      rules::Rule* r = any ? rules::Appendrule(last) : first;
      any = true;
      r->Isterm = s.Isterm;
      r->Leftlen = static_cast<uint32_t>(s.Left.size());
      r->Rightlen = static_cast<uint32_t>(s.Right.size());
      r->Leftptr = Copy(s.Left);
      r->Rightptr = Copy(s.Right);
      last = r;
    }
    if (!any) {
      std::free(first);
      last = rules::Fstruleptr;
    }
    rules::Closerulelist(last);
    rules::Releasesentinels();
  }

  // Makes up to n steps of the rules on a plain string w, the leftmost
  // occurrence of the first rule that occurs each time; returns the steps
  // made and sets over when the run has ended.
  static uint64_t Modelsteps(std::string& w, const std::vector<Rulespec>& rs, uint64_t n,
                             bool& over) {
    uint64_t steps = 0;
    while (steps < n && !over) {
      size_t which = rs.size(), at = 0;
      for (size_t i = 0; i < rs.size(); ++i) {
        at = w.find(rs[i].Left);
        if (at != std::string::npos) {
          which = i;
          break;
        }
      }
      if (which == rs.size()) {
        over = true;
        break;
      }
      w.replace(at, rs[which].Left.size(), rs[which].Right);
      ++steps;
      over = rs[which].Isterm;
    }
    return steps;
  }

  static std::string Dumpword() {
    std::string w;
    for (word::Chlstref p = word::Fstchlstelmptr; p != 0; p = word::Nodebase[p].Nextptr) {
      w += static_cast<char>(word::Nodebase[p].Ch);
    }
    return w;
  }

  // The free-node list in the order it hands nodes out.
  static std::vector<word::Chlstref> Dumpfree() {
    std::vector<word::Chlstref> v;
    for (word::Chlstref p = word::Fstempchlstelmptr; p != 0; p = word::Nodebase[p].Nextptr) {
      v.push_back(p);
    }
    for (word::Chlstref p = word::Endfreshchlstelmptr; p > word::Fstfreshchlstelmptr;) {
      v.push_back(--p);
    }
    return v;
  }

  static uint32_t Blockcnt() {
    uint32_t n = 0;
    for (word::Ptrlstelm* e = word::Fstptrlstelmptr; e != nullptr;
         e = e == word::Wrkptrlstelmptr ? nullptr : e->Nextptr) {
      n += e == word::Wrkptrlstelmptr ? word::Ptrcnt : 32;
    }
    return n;
  }

  static word::Chlstref Block(uint32_t k) {  // node 0 of the k-th block, from 1
    word::Ptrlstelm* e = word::Fstptrlstelmptr;
    while (k > 32) {
      e = e->Nextptr;
      k -= 32;
    }
    return e->Ptrs[k - 1];
  }

  Tempdir dir_;

 private:
  static const uint8_t* Copy(const std::string& s) {
    if (s.empty()) return nullptr;
    auto* p = static_cast<uint8_t*>(std::malloc(s.size()));
    std::memcpy(p, s.data(), s.size());
    return p;
  }
  std::string path_;
};

}  // namespace testutil

#endif  // TAVRI_TESTS_WORDFIXTURE_H_
