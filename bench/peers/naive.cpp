// A plain Markov interpreter over std::string: for each step, find each rule's
// left side from the head and replace the first one found. Prints the number
// of steps on standard error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Unhex(const std::string& h) {
  std::string out;
  if (h == "-") return out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) {
    out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: naive prules input output\n";
    return 2;
  }
  struct Rule {
    std::string Left, Right;
    bool Term;
  };
  std::vector<Rule> rules;
  std::ifstream rf(argv[1]);
  std::string t, l, r;
  while (rf >> t >> l >> r) rules.push_back({Unhex(l), Unhex(r), t == "T"});
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string w = buf.str();
  unsigned long long steps = 0;
  for (;;) {
    bool applied = false, stop = false;
    for (const Rule& rule : rules) {
      size_t p = w.find(rule.Left);
      if (p == std::string::npos) continue;
      w.replace(p, rule.Left.size(), rule.Right);
      ++steps;
      applied = true;
      stop = rule.Term;
      break;
    }
    if (!applied || stop) break;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(w.data(), static_cast<std::streamsize>(w.size()));
  std::fprintf(stderr, "%llu\n", steps);
  return 0;
}
