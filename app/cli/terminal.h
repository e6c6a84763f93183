#pragma once

#include <string>

#include "settings/write_run.h"

namespace app::cli {

// A line on standard error: progress, refusals and what happened.
void say(const std::string& text);

// Asks on standard error and reads the answer from standard input; only a
// yes is a yes, and the end of input is a no.
bool askYes(const std::string& question);

// Progress of a run on standard error: a bar redrawn in place on a
// terminal, a line per word otherwise.
class Progress {
  public:
    Progress();
    void word(const settings::RunWord& w);
    void step(int done, int total);
    // Ends a bar drawn in place, so the next line starts on its own.
    void end();

  private:
    bool terminal_;
    bool drawn_ = false;
    std::string last_;
};

}  // namespace app::cli
