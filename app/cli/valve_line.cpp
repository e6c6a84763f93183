/*
 * Opens the controller's line for one command and reads its snapshot once. read() uses the reader
 * that open() builds over the queue, so open() must succeed first. Each failure is told on
 * standard error and returned as false or as nothing.
 */
#include "app/cli/valve_line.h"

#include <QEventLoop>

#include "app/cli/terminal.h"
#include "serial/comm_config.h"

namespace app::cli {

bool ValveLine::open() {
    std::string name;
    if (command_.port) {
        name = *command_.port;
    } else {
        const serial::PortNameRead configured = serial::startupPort();
        if (configured.refused()) {
            say(configured.message);
            return false;
        }
        name = configured.name;
    }
    if (!port_.open(serial::PortConfig(name))) {
        say(serial::describeOpenFailure(port_.lastOpenFailure(), name, port_.devicePath()));
        return false;
    }
    queue_ = std::make_unique<LineQueue>(port_, clock_);
    reader_ = std::make_unique<ValveReader>(*queue_, command_.address);
    return true;
}

std::optional<ValveSnapshot> ValveLine::read() {
    if (!snapshot_) {
        // readAll may call back before it returns; the loop runs only when it has not, and the
        // callback's quit() ends it.
        QEventLoop loop;
        reader_->readAll([&](const ValveSnapshot& s) {
            snapshot_ = s;
            loop.quit();
        });
        if (!snapshot_) {
            loop.exec();
        }
    }
    if (!snapshot_->ok) {
        std::string text = snapshot_->error;
        if (snapshot_->silent) {
            text += " Is the controller connected and on?";
        }
        say(text);
        return std::nullopt;
    }
    return snapshot_;
}

}  // namespace app::cli
