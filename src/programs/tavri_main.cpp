// tavri: an interpreter for Markov algorithms. The entry point runs the five
// phases of a run, each once, in this order.
#include "driver/diagnostics.h"
#include "driver/options.h"
#include "rules/ruleparser.h"
#include "word/inputloader.h"
#include "word/interpreter.h"
#include "word/outputwriter.h"

int main(int argc, char** argv) {
  driver::Setarguments(argc, argv);

  driver::Evaluateparams();
  word::Readinputfile();
  rules::Readrulefile();
  word::Interpret();
  word::Writeoutputfile();
  driver::Normalend();
}
