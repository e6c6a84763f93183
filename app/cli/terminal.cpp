/*
 * Writes the command-line tools' messages to standard error: plain lines, a yes/no question
 * answered on standard input, and a run's progress. Progress keeps the text of the last word given
 * to word() and shows it with each step(). On a terminal the bar is redrawn in place, so end() is
 * needed before any other line is written.
 */
#include "app/cli/terminal.h"

#include <unistd.h>

#include <iostream>

#include "settings/register_map.h"

namespace app::cli {

void say(const std::string& text) {
    std::cerr << text << '\n';
}

bool askYes(const std::string& question) {
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cerr << '\n';
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

Progress::Progress() : terminal_(::isatty(STDERR_FILENO) == 1) {}

void Progress::word(const settings::RunWord& w) {
    last_ = settings::wordTitle(w.word);
    last_ += " = ";
    last_ += std::to_string(settings::shownValue(w.word, w.value));
}

void Progress::step(int done, int total) {
    if (done == 0) {
        return;
    }
    if (!terminal_) {
        std::cerr << done << "/" << total << " confirmed: " << last_ << '\n';
        return;
    }
    constexpr int kWidth = 30;
    // 7 of 20 done fills 7*30/20 = 10 of the 30 cells; a total of zero shows a full bar.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/"
              << total << "  " << last_ << "\x1b[K" << std::flush;
    drawn_ = true;
}

void Progress::end() {
    if (drawn_) {
        std::cerr << '\n';
        drawn_ = false;
    }
}

}  // namespace app::cli
