#include "dialogs/status_line.h"

#include <QLabel>
#include <QLayout>
#include <QSize>
#include <QString>

namespace dialogs {

void showStatusText(QLabel& label, const QString& text) {
    label.setText(text);
    QWidget* window = label.window();
    if (window == nullptr || !window->isVisible()) {
        return;  // laid out whole when it is shown
    }
    // The label asks for the lines its text needs at its width; the layout
    // passes that on as the window's minimum, and the window grows to it.
    label.setMinimumHeight(label.heightForWidth(label.width()));
    if (window->layout() != nullptr) {
        window->layout()->activate();
    }
    const QSize needed = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (needed.height() > window->height()) {
        window->resize(window->width(), needed.height());
    }
}

}  // namespace dialogs
