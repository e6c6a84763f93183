/*
 * Wires one tool to the live link: a writer the link issues under the tool's name, and a reader on
 * the link's queue at the current device address.
 */
#include "app/tools/tool_line.h"

namespace app {

ToolLine::ToolLine(LiveLink& link, const std::string& tool)
    : link_(link),
      tool_(tool),
      writer_(link.writerFor(tool)),
      reader_(std::make_unique<ValveReader>(link.queue(), link.deviceAddress())) {}

ToolLine::~ToolLine() {
    // The reader goes first, then the writer, the same order that reverse declaration would give
    // anyway.
    reader_.reset();
    writer_.reset();
}

void ToolLine::setAddress(int address) {
    writer_->setAddress(address);
    reader_->setAddress(address);
    link_.moveToAddress(address);
}

}  // namespace app
