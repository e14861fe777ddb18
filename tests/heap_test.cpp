#include "driver/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/platform.h"
#include "rules/rulelist.h"
#include "rules/ruleparser_internal.h"
#include "testutil.h"

namespace {

class Heap : public ::testing::Test {
 protected:
  void SetUp() override { testutil::Resetall(); }
  void TearDown() override { testutil::Resetall(); }
};

// Every block of the heap routines, 0 bytes included, goes back through
// Freeheapmemory; giving back the shared 0-byte block would crash the
// allocator (and the check build reports it as a bad free).
TEST_F(Heap, EveryBlockGoesBackThroughFreeheapmemory) {
  struct Case {
    bool Isbulk;
    size_t Size;
  } cases[] = {{false, 0}, {false, 1}, {false, 4096},
               {true, 0},  {true, 1},  {true, size_t{5} << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    void* p = c.Isbulk ? driver::Getbulkmemory(c.Size) : driver::Getheapmemory(c.Size);
    ASSERT_NE(p, nullptr);
    if (c.Size > 0) std::memset(p, 0xa5, c.Size);
    driver::Freeheapmemory(p);
  }
  driver::Freeheapmemory(nullptr);
  // The 0-byte block outlives every give-back.
  EXPECT_EQ(driver::Getheapmemory(0), driver::Getbulkmemory(0));
}

// Sides of 0 bytes are released like any other: rules with empty sides
// and a list of them released and read again.
TEST_F(Heap, EmptySidesAreReleasedWithTheirRules) {
  const std::string text = R"(("" => "") ("a" => "") ("" => "b"))";
  for (int round = 0; round < 2; ++round) {
    rules::Filerules(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    rules::Releasesentinels();
    int cnt = 0;
    for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) ++cnt;
    EXPECT_EQ(cnt, 3);
    rules::Resetrulelist();
    EXPECT_EQ(rules::Fstruleptr, nullptr);
  }
}

// new of 0 bytes gives blocks of their own, as the language wants.
TEST_F(Heap, NewOfNothingGivesDistinctBlocks) {
  char* a = new char[0];
  char* b = new char[0];
  EXPECT_NE(a, b);
  delete[] a;
  delete[] b;
  void* c = ::operator new (0, std::align_val_t{64});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
  ::operator delete (c, std::align_val_t{64});
}

// A container of 4 MiB and more is on whole large pages where the platform
// has them, as the heap routines' own tables are, and goes back through
// delete like any other block.
TEST_F(Heap, LargeContainersAreOnLargePages) {
  constexpr size_t Largepage = size_t{2} << 20;
  for (size_t bytes : {2 * Largepage, 3 * Largepage + 1}) {
    SCOPED_TRACE(bytes);
    std::vector<char> v(bytes, 'x');
    if (driver::Haslargepages) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % Largepage, 0u);
    }
    void* p = driver::Getbulkmemory(bytes);
    if (driver::Haslargepages) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % Largepage, 0u);
    }
    driver::Freeheapmemory(p);
  }
}

#ifndef TAVRI_SANITIZE  // the sanitizers keep blocks in a heap of their own

// Whether the mapping that holds the last of 128 MiB of small blocks is
// advised to be large pages; says why not on standard error.
bool Smallblocksareadvised() {
  std::vector<void*> blocks;
  for (int i = 0; i < 1 << 21; ++i) blocks.push_back(driver::Getheapmemory(40));
  const auto last = reinterpret_cast<uintptr_t>(blocks.back());
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool holdslast = false;  // the lines of the mapping that holds the last block
  bool advised = false;
  while (std::getline(maps, line)) {
    const std::string first = line.substr(0, line.find(' '));
    const size_t dash = first.find('-');
    if (dash != std::string::npos && first.find(':') == std::string::npos) {
      const uintptr_t from = std::stoull(first.substr(0, dash), nullptr, 16);
      const uintptr_t to = std::stoull(first.substr(dash + 1), nullptr, 16);
      holdslast = from <= last && last < to;
    } else if (holdslast && first == "VmFlags:") {
      advised = line.find(" hg") != std::string::npos;
    }
  }
  if (!advised) std::fputs("the heap of small blocks is not advised to be large pages\n", stderr);
  return advised;
}

// Millions of small blocks, as the sides of a large rule set are, come from
// a heap that is advised to be large pages once it is large. In a process
// of its own: the heap it leaves behind would count in the peak memory of
// every program the tests start after it.
TEST_F(Heap, LargeHeapOfSmallBlocksIsAdvisedLargePages) {
  if (!driver::Haslargepages) {
    GTEST_SKIP() << "no large pages here";
  }
  EXPECT_EXIT(std::exit(Smallblocksareadvised() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

#endif

#ifndef TAVRI_SANITIZE  // the sanitizers end a failed request themselves

constexpr uint64_t Impossible = uint64_t{1} << 50;  // more than any address space

// A container that cannot grow ends the run with the heap's one report,
// not with an exception nobody catches.
TEST_F(Heap, NewThatCannotBeMetIsTheOutOfHeapReport) {
  EXPECT_EXIT(
      {
        std::vector<char> v;
        v.reserve(Impossible);
        v.push_back(1);
      },
      ::testing::ExitedWithCode(42),
      "^: out of heap when allocating 1125899906842624 bytes \\(error #853 at [0-9a-f]+\\)\n$");
  EXPECT_EXIT(static_cast<void>(::operator new (Impossible, std::align_val_t{4096})),
              ::testing::ExitedWithCode(42), "error #853");
}

// The nothrow forms keep their contract: null, for callers that can do
// without the memory.
TEST_F(Heap, NothrowNewThatCannotBeMetGivesNull) {
  void* p = ::operator new(Impossible, std::nothrow);
  EXPECT_EQ(p, nullptr);
  ::operator delete(p, std::nothrow);
}

[[noreturn]] void Throwinstead() { throw 1; }

// A program that goes on after a run-time error (the hook) still ends on
// running out of memory: nothing it would do next can be trusted to work.
TEST_F(Heap, OutOfHeapEndsTheRunDespiteTheHook) {
  EXPECT_EXIT(
      {
        driver::Runerrorhook = Throwinstead;
        try {
          driver::Getheapmemory(static_cast<size_t>(Impossible));
        } catch (int) {
          std::exit(3);
        }
      },
      ::testing::ExitedWithCode(42), "error #853");
}

#endif

}  // namespace
