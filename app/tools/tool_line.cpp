#include "app/tools/tool_line.h"

#include "platform/folders.h"

namespace app {

std::unique_ptr<ToolLine> ToolLine::borrow(ToolHost& host, const std::string& tool,
                                           std::string& refusal) {
    auto lease = host.borrowLine(tool, refusal);
    if (!lease) {
        return nullptr;
    }
    return std::unique_ptr<ToolLine>(new ToolLine(host, std::move(lease), tool));
}

ToolLine::ToolLine(ToolHost& host, std::unique_ptr<LineLease> lease, const std::string& tool)
    : lease_(std::move(lease)) {
    session_ = std::make_unique<LineSession>(lease_->port(), host.clock());
    // The serial number is read from the valve before the first write, so
    // the journal is always the valve's own, whatever the monitor last saw.
    writer_ = std::make_unique<ValveWriter>(
        *session_, host.clock(),
        ValveWriter::Config{tool, host.monitorState().deviceAddress,
                            modbus::kDefaultReplyTimeoutMs, platform::journalFolder()});
}

ToolLine::~ToolLine() {
    // The session and the writer go before the lease gives the line back.
    writer_.reset();
    session_.reset();
    lease_.reset();
}

}  // namespace app
