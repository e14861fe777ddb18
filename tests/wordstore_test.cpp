/*
 * Drives the node store through single takes and releases, block additions and whole loads, then
 * compares the free list, the block registry and the word chain with exact counts. The tests that
 * count nodes or blocks use 16-node blocks, so the expected numbers follow from the byte count.
 * Setblocksize has to run before the first node is taken, and again after a Resetall in mid-test.
 */
#include "word/wordstore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "word/inputloader.h"
#include "wordfixture.h"

namespace {

using testutil::Wordtest;
using word::Chlstref;

TEST_F(Wordtest, FreshBlockHandsOutItsHighestNodeFirst) {
  Setblocksize(16);
  Chlstref n = word::Getempchlstelm();
  EXPECT_EQ(Blockcnt(), 1u);
  Chlstref b = Block(1);
  EXPECT_EQ(n, b + 15);
  std::vector<Chlstref> rest = Dumpfree();
  ASSERT_EQ(rest.size(), 15u);
  for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(rest[i], b + 14 - i);

  // Two nodes released one after the other come back in reverse order.
  Chlstref a = word::Getempchlstelm();
  Chlstref c = word::Getempchlstelm();
  word::Putempchlstelm(a);
  word::Putempchlstelm(c);
  EXPECT_EQ(word::Getempchlstelm(), c);
  EXPECT_EQ(word::Getempchlstelm(), a);
  // The first take got b + 15, then a and c got b + 14 and b + 13, so b + 12 is next.
  EXPECT_EQ(word::Getempchlstelm(), b + 12);  // then the untouched rest
}

TEST_F(Wordtest, RegistryOpensAnElementEvery32Blocks) {
  Setblocksize(16);
  for (int k = 1; k <= 32; ++k) word::Addchlstblock();
  EXPECT_EQ(word::Fstptrlstelmptr, word::Wrkptrlstelmptr);
  EXPECT_EQ(word::Ptrcnt, 32u);
  word::Ptrlstelm* first = word::Fstptrlstelmptr;
  Chlstref b33 = word::Addchlstblock();
  EXPECT_NE(word::Wrkptrlstelmptr, first);
  EXPECT_EQ(first->Nextptr, word::Wrkptrlstelmptr);
  EXPECT_EQ(word::Ptrcnt, 1u);
  EXPECT_EQ(word::Wrkptrlstelmptr->Ptrs[0], b33);
  // At k = 33 this also compares across the boundary between the two registry elements.
  for (uint32_t k = 2; k <= 33; ++k) EXPECT_EQ(Block(k), Block(k - 1) + 16);
}

TEST_F(Wordtest, LoadOneByte) {
  Setblocksize(16);
  Loadword("z");
  EXPECT_EQ(Dumpword(), "z");
  EXPECT_EQ(Blockcnt(), 1u);
  EXPECT_EQ(word::Fstchlstelmptr, Block(1));
  std::vector<Chlstref> free = Dumpfree();
  ASSERT_EQ(free.size(), 15u);
  EXPECT_EQ(free.front(), Block(1) + 15);
  EXPECT_EQ(free.back(), Block(1) + 1);
}

TEST_F(Wordtest, LoadExactMultipleAndOneMore) {
  Setblocksize(16);
  std::string w(16 * 3, 'a');
  Loadword(w);
  EXPECT_EQ(Blockcnt(), 3u);
  EXPECT_TRUE(Dumpfree().empty());
  EXPECT_EQ(Dumpword(), w);

  testutil::Resetall();
  Setblocksize(16);
  std::string big;
  // These 513 bytes fill 32 blocks and one node of the 33rd, leaving 15 free; the values wrap at
  // 256, so zero bytes occur within the word.
  for (int i = 0; i < 32 * 16 + 1; ++i) big += static_cast<char>(i * 7);
  Loadword(big);
  EXPECT_EQ(Blockcnt(), 33u);
  EXPECT_NE(word::Fstptrlstelmptr, word::Wrkptrlstelmptr);
  EXPECT_EQ(word::Ptrcnt, 1u);
  EXPECT_EQ(Dumpword(), big);
  EXPECT_EQ(Dumpfree().size(), 15u);
}

// Short reads from a pipe fill the current block before the next is added.
TEST_F(Wordtest, ShortReadsShareABlock) {
  Setblocksize(16);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  pid_t writer = ::fork();
  if (writer == 0) {
    ::close(p[0]);
    for (int i = 0; i < 10; ++i) {
      char chunk[3] = {static_cast<char>('a' + i), static_cast<char>('a' + i), '.'};
      if (::write(p[1], chunk, 3) != 3) ::_exit(1);
      ::usleep(2000);
    }
    ::_exit(0);
  }
  ::close(p[1]);
  // Descriptor 0 is about to become the pipe, so the real standard input is kept for restoring
  // afterwards.
  int saved = ::dup(0);
  ::dup2(p[0], 0);
  ::close(p[0]);
  driver::Settings.Inputfilename = {"-", 1};
  word::Readinputfile();
  ::dup2(saved, 0);
  ::close(saved);
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(Dumpword(), "aa.bb.cc.dd.ee.ff.gg.hh.ii.jj.");
  // Thirty bytes need two blocks of 16, with two nodes left over.
  EXPECT_EQ(Blockcnt(), 2u);
  EXPECT_EQ(Dumpfree().size(), 2u);
}

TEST_F(Wordtest, EmptyInputHalts) {
  // The load runs in a child process, so its exit leaves the test runner alive.
  EXPECT_EXIT(Loadword(""), ::testing::ExitedWithCode(224),
              "^zero sized input file not allowed, halting\n$");
}

}  // namespace
