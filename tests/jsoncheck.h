// A strict reader of JSON Lines for the tests: whether a line is one JSON
// value by the letter of the grammar (strings valid UTF-8 without raw
// control characters, escapes and surrogate pairs well formed, numbers in
// JSON's form, nothing after the value), and the bytes a string field
// stands for under the companions' rule that each code point is the byte
// of the same number. It needs nothing outside the test binary.
#ifndef TAVRI_TESTS_JSONCHECK_H_
#define TAVRI_TESTS_JSONCHECK_H_

#include <string>

namespace jsoncheck {

// Whether line is exactly one JSON object; why says what is wrong and where
// when it is not.
bool Isjsonobject(const std::string& line, std::string& why);

// Every line of text (each ended by a line feed, the last one too) is a
// JSON object; why names the first that is not.
bool Arejsonlines(const std::string& text, std::string& why);

// The bytes of the string that follows the first "name": in line, each
// code point taken as the byte of that number; false when there is no
// such string or a code point is above 255.
bool Stringfield(const std::string& line, const std::string& name, std::string& bytes);

}  // namespace jsoncheck

#endif  // TAVRI_TESTS_JSONCHECK_H_
