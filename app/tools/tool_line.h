#pragma once

#include <memory>
#include <string>

#include "app/link/live_link.h"
#include "app/link/valve_reader.h"
#include "app/link/valve_writer.h"

namespace app {

// A tool's access to the valve: its reads and writes go through the link's
// queue between the polls, its writes through one writer journalled under
// the tool's name. Monitoring and logging go on meanwhile. Destroying it
// takes back the tool's requests not yet sent.
class ToolLine {
  public:
    ToolLine(LiveLink& link, const std::string& tool);
    ~ToolLine();
    ToolLine(const ToolLine&) = delete;
    ToolLine& operator=(const ToolLine&) = delete;

    LiveLink& link() { return link_; }
    LineQueue& queue() { return link_.queue(); }
    ValveWriter& writer() { return *writer_; }
    ValveReader& reader() { return *reader_; }
    const std::string& tool() const { return tool_; }
    // The valve moved to another address (Valve Settings row 20).
    void setAddress(int address);

  private:
    LiveLink& link_;
    std::string tool_;
    std::unique_ptr<ValveWriter> writer_;
    std::unique_ptr<ValveReader> reader_;
};

}  // namespace app
