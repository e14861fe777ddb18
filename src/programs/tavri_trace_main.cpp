// tavri-trace: runs the rules as tavri does, on the same core, and shows
// what the run does: a trace of the steps, a step limit, statistics and a
// loop guard. The phases are tavri's, in tavri's order.
#include "driver/options.h"
#include "rules/ruleparser.h"
#include "trace/startword.h"
#include "trace/traceoptions.h"
#include "trace/tracerun.h"
#include "word/outputwriter.h"

int main(int argc, char** argv) {
  driver::Setarguments(argc, argv);

  trace::Evaluatetraceparams(argc, argv);
  trace::Readstartword();
  rules::Loadruletext(true);  // a rule file from a pipe is read to its end
  rules::Makerulelist();
  trace::Runtraced();
  word::Writeoutputfile();
  trace::Endtraced();
}
