// flowdeck-settings: reads a valve's settings into a settings file, compares
// settings files and valves, and downloads a settings file into a valve, for
// production benches and scripts. The same core as the dialogs: the checked
// file reader, the compare list, the backup, the confirmed paced run with
// its store and read-back. Progress goes to standard error.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/settings_command_line.h"
#include "app/cli/settings_commands.h"
#include "app/cli/terminal.h"
#include "resources/version.h"

int main(int argc, char** argv) {
    using app::SettingsCommand;
    namespace cli = app::cli;
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("flowdeck-settings %s\n", resources::kProjectVersion);
        return 0;
    }
    QCoreApplication application(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = app::parseSettingsCommand(args);
    if (const auto* usage = std::get_if<std::string>(&parsed)) {
        cli::say(*usage);
        cli::say("flowdeck-settings --help shows how to use it.");
        return cli::kTrouble;
    }
    const SettingsCommand& command = std::get<SettingsCommand>(parsed);
    switch (command.action) {
        case SettingsCommand::Action::Read:
            return cli::readCommand(command);
        case SettingsCommand::Action::Diff:
            return cli::diffCommand(command);
        case SettingsCommand::Action::Download:
            return cli::downloadCommand(command);
        case SettingsCommand::Action::Help:
            break;
    }
    std::cout << app::settingsUsageText();
    return cli::kSuccess;
}
