#pragma once

class QWidget;

namespace app {

class LiveLink;
class HistoryKeeper;

// What the main window offers the tools it starts: its window as their
// parent and the live link, whose queue carries their reads and writes
// between the polls and whose image holds the valve's settings.
class ToolHost {
  public:
    virtual ~ToolHost() = default;

    virtual QWidget* toolParent() = 0;
    virtual LiveLink& link() = 0;
    virtual void refreshDisplay() = 0;
    // The valve history's keeper; none where there is no history.
    virtual HistoryKeeper* history() { return nullptr; }
};

}  // namespace app
