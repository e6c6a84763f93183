#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/clock.h"
#include "app/link/line_owner.h"
#include "app/monitor_cycle.h"

class QWidget;

namespace app {

// What the main window offers the tools it starts: its window as their
// parent, the monitoring state, the line (borrowed, one tool at a time) and
// the clock. A tool changes the settings image only with values the valve
// confirmed.
class ToolHost {
  public:
    virtual ~ToolHost() = default;

    virtual QWidget* toolParent() = 0;
    virtual const MonitorState& monitorState() const = 0;
    virtual void storeConfirmedWord(int word, std::int32_t value) = 0;
    virtual void setDeviceAddress(int address) = 0;
    // The line, or nothing with `refusal` saying why. Giving the lease back
    // makes the main window take the line again and run Connect.
    virtual std::unique_ptr<LineLease> borrowLine(const std::string& tool,
                                                  std::string& refusal) = 0;
    // True when the port is open and the settings were read since Connect:
    // only then is the settings image this valve's own.
    virtual bool controllerConnected() const = 0;
    // True while Connect is under way: the port is open but the settings
    // phase has not ended yet.
    virtual bool readingSettings() const = 0;
    virtual const Clock& clock() const = 0;
    // After a writing tool: the words it had confirmed, checked against the
    // valve when the next Connect's settings phase ends. Words that differ
    // are named in a message.
    virtual void expectReadBack(const std::string& tool,
                                const std::map<int, std::int32_t>& confirmed) = 0;
    virtual void refreshDisplay() = 0;
};

}  // namespace app
