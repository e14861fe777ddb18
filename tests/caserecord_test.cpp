// The records a child of tavri-test sends its parent: a case's result comes
// through whole whatever bytes its word holds, in one piece or a byte at a
// time; bytes that are no record, the lines an older child wrote among
// them, are refused and no case passes by them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases/caserun.h"
#include "cases/childrun.h"
#include "cases/job.h"

namespace {

using cases::Caseresult;
using cases::Channelstate;
using cases::Job;

// Writes v as eight bytes, the lowest first: 500 (0x1f4) gives f4 01 and six zero bytes. The tests
// use it for bodies they build by hand.
std::string Number(uint64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// A job of one case listed three times. Its entries are made from the addresses of this object's
// own Item and File, so the object must stay in place while the job is used.
struct Threecases {
  rules::Case Item{1, 1, false, "1", "a", rules::Expectkind::Word, "b", false, 0, 0};
  std::string File = "cases";
  Job Made;
  Threecases() {
    Made.Rulefile = "rules";
    for (int i = 0; i < 3; ++i) Made.Cases.push_back({&Item, &File});
    Made.Results.assign(3, cases::Notrunresult());
    Made.Isunusable = Made.Iscasefault = false;
  }
};

Channelstate Freshchannel() { return Channelstate{{}, false, false, false, 0, 0, false}; }

// A word with every byte, and the lines that once passed for records.
const std::string Forgedlines = "\2S\n\2C0 1 1 7 0 0 0 \t\t\n\2D\n";

Caseresult Loopresult() {
  Caseresult r = cases::Notrunresult();
  r.Kind = cases::Outcomekind::Loop;
  r.Ispass = false;
  r.Steps = 12;
  r.Loopfrom = 10;
  r.Length = 300;
  r.Isdiffed = true;
  r.Diffpos = 299;
  r.Partfrom = 44;
  // The counter is an int since a byte could not reach 256. With zero bytes and newlines in the
  // word, the reader cannot rely on a mark that ends it.
  for (int b = 0; b < 256; ++b) r.Wordpart += static_cast<char>(b);
  r.Wordpart += Forgedlines;
  r.Cyclerulecnt = 11;
  r.Cycleplaces = {{2, 1}, {3, 17}};
  return r;
}

// Cpunanos is left out: a record carries a clock reading and the reader stores a difference, so
// the caller checks it. The size is asserted first since the loop indexes both lists.
void Expectsame(const Caseresult& got, const Caseresult& want) {
  EXPECT_EQ(got.Kind, want.Kind);
  EXPECT_EQ(got.Ispass, want.Ispass);
  EXPECT_EQ(got.Steps, want.Steps);
  EXPECT_EQ(got.Loopfrom, want.Loopfrom);
  EXPECT_EQ(got.Length, want.Length);
  EXPECT_EQ(got.Isdiffed, want.Isdiffed);
  EXPECT_EQ(got.Diffpos, want.Diffpos);
  EXPECT_EQ(got.Partfrom, want.Partfrom);
  EXPECT_EQ(got.Isexpected, want.Isexpected);
  EXPECT_EQ(got.Wordpart, want.Wordpart);
  EXPECT_EQ(got.Cyclerulecnt, want.Cyclerulecnt);
  ASSERT_EQ(got.Cycleplaces.size(), want.Cycleplaces.size());
  for (size_t i = 0; i < got.Cycleplaces.size(); ++i) {
    EXPECT_EQ(got.Cycleplaces[i].Line, want.Cycleplaces[i].Line);
    EXPECT_EQ(got.Cycleplaces[i].Column, want.Cycleplaces[i].Column);
  }
}

TEST(Caserecord, ResultComesThroughWhole) {
  const Caseresult want = Loopresult();
  Caseresult same = cases::Notrunresult();  // a pass: the word is the expected one
  same.Kind = cases::Outcomekind::Ended;
  same.Ispass = same.Isdiffed = same.Isexpected = true;
  same.Steps = same.Length = same.Diffpos = 1;
  // The readings are 500, 800 and 900, and each case is charged the time since the record before
  // it: 300 and 100. Reading begins at case 1, so no record is sent for case 0.
  const std::string stream = cases::Makerecord('S', Number(500)) + cases::Caserecord(1, 800, want) +
                             cases::Caserecord(2, 900, same) + cases::Makerecord('D', "");
  for (bool isbytewise : {false, true}) {
    Threecases t;
    Channelstate st = Freshchannel();
    if (isbytewise) {
      for (char b : stream) {
        st.Pending += b;
        // A call that sees only part of a record must succeed and leave its bytes in Pending until
        // the rest arrives.
        ASSERT_TRUE(cases::Takerecords(t.Made, 1, st));
      }
    } else {
      st.Pending = stream;
      ASSERT_TRUE(cases::Takerecords(t.Made, 1, st));
    }
    EXPECT_TRUE(st.Pending.empty());
    EXPECT_TRUE(st.Isstarted);
    EXPECT_TRUE(st.Isdone);
    EXPECT_EQ(st.Lastcase, 2u);
    Expectsame(t.Made.Results[1], want);
    EXPECT_EQ(t.Made.Results[1].Cpunanos, 300u);  // since the start
    Expectsame(t.Made.Results[2], same);
    EXPECT_EQ(t.Made.Results[2].Cpunanos, 100u);
    // No word bytes were put into this result: Isexpected lets the word be taken from the case's
    // Expected.
    EXPECT_EQ(cases::Wordpartof(t.Item, t.Made.Results[2]), "b");
    EXPECT_EQ(t.Made.Results[0].Kind, cases::Outcomekind::Notrun);
  }
}

// The case records claim a pass, so one wrongly taken would show up in the loop over the results.
TEST(Caserecord, BytesThatAreNoRecordAreRefused) {
  Caseresult pass = cases::Notrunresult();
  pass.Kind = cases::Outcomekind::Ended;
  pass.Ispass = true;
  const std::string start = cases::Makerecord('S', Number(0));
  std::string cut = cases::Caserecord(0, 1, pass);
  cut.erase(cut.size() - 1);  // a body a byte short of its numbers
  // Byte 0 is the record's letter and bytes 1 to 4 its body length, low byte first. The length is
  // lowered to match the shorter body; otherwise the record would just look unfinished and be
  // waited for.
  cut[1] = static_cast<char>(cut[1] - 1);
  std::string kind = cases::Caserecord(0, 1, pass);
  // The 5 header bytes and 16 bytes of body come before the outcome kind, which is at index 21.
  kind[5 + 16] = 9;  // no kind of outcome
  const struct {
    const char* Why;
    std::string Bytes;
  } table[] = {
      {"the lines of an older child", Forgedlines},
      {"a case before the start", cases::Caserecord(0, 1, pass)},
      {"a case out of turn", start + cases::Caserecord(1, 1, pass)},
      {"a case past the last", start + cases::Caserecord(3, 1, pass)},
      {"a second start", start + start},
      {"a kind of record there is none of", start + cases::Makerecord('X', "")},
      {"a body longer than any record's", start + "C" + std::string("\xff\xff\xff\x7f", 4)},
      {"a body cut short", start + cut},
      {"an outcome there is none of", start + kind},
      {"a body longer than its fields", start + cases::Makerecord('D', "x")},
      {"a refusal after the start", start + cases::Makerecord('E', Number(1) + "x")},
  };
  for (const auto& c : table) {
    Threecases t;
    Channelstate st = Freshchannel();
    st.Pending = c.Bytes;
    EXPECT_FALSE(cases::Takerecords(t.Made, 0, st)) << c.Why;
    EXPECT_TRUE(st.Isbad) << c.Why;
    for (const Caseresult& r : t.Made.Results) EXPECT_FALSE(r.Ispass) << c.Why;
    // This matters for the last row: a refusal that comes after the start makes the channel bad
    // but does not mark the job unusable.
    EXPECT_FALSE(t.Made.Isunusable) << c.Why;
  }
}

}  // namespace
