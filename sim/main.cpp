// kfr22-sim: a KFR22 valve controller on a pseudo-terminal, for trying and
// testing Flowdeck without hardware.

#include <cstdio>

#include "resources/version.h"
#include "sim/sim_options.h"
#include "sim/sim_program.h"

int main(int argc, char** argv) {
    const sim::ParsedOptions parsed = sim::parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kfr22-sim: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.showVersion) {
        std::printf("kfr22-sim %s\n", resources::kProjectVersion);
        return 0;
    }
    if (parsed.showHelp) {
        std::fputs(sim::usageText().c_str(), stdout);
        return 0;
    }
    return sim::runSimulator(parsed.options);
}
