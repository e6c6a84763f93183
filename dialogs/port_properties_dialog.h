#pragma once

#include <QDialog>

#include "serial/port_config.h"

namespace dialogs {

// Shows a port's line settings. The program always uses its fixed settings,
// so nothing chosen here is applied to the port.
class PortPropertiesDialog : public QDialog {
  public:
    PortPropertiesDialog(QWidget* parent, const serial::PortConfig& config,
                         const std::string& devicePath);
};

}  // namespace dialogs
