#pragma once

#include <memory>
#include <string>

#include "app/link/line_owner.h"
#include "app/link/line_session.h"
#include "app/link/valve_writer.h"
#include "app/tools/tool_host.h"

namespace app {

// A tool's hold on the line: the borrowed line, a session that runs its
// requests and the writer every value it sends goes through. Destroying it
// gives the line back, and the main window runs Connect.
class ToolLine {
  public:
    // Nothing, with `refusal` saying why, when another tool holds the line.
    static std::unique_ptr<ToolLine> borrow(ToolHost& host, const std::string& tool,
                                            std::string& refusal);
    ~ToolLine();

    serial::SerialPort& port() { return lease_->port(); }
    LineSession& session() { return *session_; }
    ValveWriter& writer() { return *writer_; }

  private:
    ToolLine(ToolHost& host, std::unique_ptr<LineLease> lease, const std::string& tool);

    std::unique_ptr<LineLease> lease_;
    std::unique_ptr<LineSession> session_;
    std::unique_ptr<ValveWriter> writer_;
};

}  // namespace app
