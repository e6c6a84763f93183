#pragma once

#include "app/link/live_link.h"

namespace dialogs {
class LiveTrendPanel;
}

namespace app {

// Feeds a settings form's trend while the form is open: each live reply the
// link takes, and a marker at each write the valve confirms (the form's own
// or another tool's). Dropping the feed stops it, before the form goes.
class LiveTrendFeed {
  public:
    LiveTrendFeed(LiveLink& link, dialogs::LiveTrendPanel& panel);

  private:
    Signal<datalog::ClockReading>::Subscription samples_;
    Signal<WriteReport>::Subscription writes_;
};

}  // namespace app
