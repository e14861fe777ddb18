// Counts given as arguments: decimal digits only, up to 2^64 - 1.
#include "text/numberarg.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Leading zeros do not count towards the range: the last case has 21 digits and still yields 2^64
// - 1.
TEST(Numberarg, CountsThatAreTaken) {
  struct Case {
    const char* Text;
    uint64_t Value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"007", 7},
      {"1000000", 1000000},
      {"18446744073709551615", ~uint64_t{0}},
      {"018446744073709551615", ~uint64_t{0}},
  };
  for (const Case& c : cases) {
    uint64_t v = 12345;
    EXPECT_TRUE(text::Parsecount(c.Text, v)) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
  }
}

TEST(Numberarg, CountsThatAreRefused) {
  // The long ones sit at the overflow edge: for 18446744073709551616 only adding the last digit
  // passes 2^64 - 1, for 18446744073709551620 the multiplication by ten already does.
  for (const char* bad : {"", "-5", "-0", "+3", " 1", "1 ", "1\n", "16#a", "$10", "0x10", "1e3",
                          "7.5", "ten", "18446744073709551616", "18446744073709551620",
                          "99999999999999999999", "184467440737095516150"}) {
    // A preset value, which a refused text must leave untouched.
    uint64_t v = 12345;
    EXPECT_FALSE(text::Parsecount(bad, v)) << '"' << bad << '"';
    EXPECT_EQ(v, 12345u) << '"' << bad << '"';
  }
  uint64_t v = 1;
  EXPECT_FALSE(text::Parsecount(nullptr, v));
}

}  // namespace
