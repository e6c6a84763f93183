#include "dialogs/calibration_data_dialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "dialogs/live_trend_panel.h"
#include "settings/register_map.h"

namespace dialogs {

namespace {

// Groups per column of the field grid.
constexpr int kGroupsPerColumn = 7;

}  // namespace

CalibrationDataDialog::CalibrationDataDialog(QWidget* parent, Actions actions)
    : QDialog(parent),
      actions_(std::move(actions)),
      status_(new QLabel(this)),
      trend_(new LiveTrendPanel(this)) {
    setWindowTitle("Calibration Data");
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(6, 6, 6, 6);
    int groupIndex = 0;
    QFormLayout* form = nullptr;
    const char* currentGroup = nullptr;
    // Fields are made in display order, so Tab walks them in that order.
    for (const int word : settings::calibrationFieldWords()) {
        const settings::CalibrationField& field = *settings::wordInfo(word).field;
        const bool lone = field.group[0] == '\0';
        if (form == nullptr || lone || currentGroup == nullptr ||
            std::strcmp(currentGroup, field.group) != 0) {
            auto* box = new QGroupBox(lone ? QString() : QString(field.group), this);
            form = new QFormLayout(box);
            // Close rows, so that the whole form and the trend fit a
            // 1280 x 800 screen.
            form->setContentsMargins(6, 0, 6, 2);
            form->setVerticalSpacing(1);
            form->setHorizontalSpacing(6);
            grid->addWidget(box, groupIndex % kGroupsPerColumn, groupIndex / kGroupsPerColumn);
            ++groupIndex;
            currentGroup = field.group;
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString("edit%1").arg(field.controlId));
        // Wide enough for any 32-bit value, and no wider: the form leaves
        // room for the trend.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("-32768") + 16);
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("-2147483648") + 16);
        edit->installEventFilter(this);
        form->addRow(field.label, edit);
        fields_[word] = edit;
        available_[word] = true;
    }

    status_->setObjectName("static181");
    status_->setWordWrap(true);
    status_->setMinimumWidth(180);
    status_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    QPushButton* change = addButton("Change Setting", "button1", actions_.changeSetting);
    change->setDefault(true);
    accelButton_ = addButton("Disable", "button5", actions_.enableDisable);
    addButton("Update All ", "button178", actions_.updateAll);
    stopButton_ = addButton("Stop", "buttonStop", actions_.stop);
    stopButton_->setVisible(false);
    addButton("Print ", "button3", actions_.print);
    addButton("Save && Close", "button4", actions_.saveAndClose);
    closeButton_ = addButton("Close", "button2", actions_.close);

    auto* side = new QVBoxLayout;
    side->addWidget(status_, 1);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        side->addWidget(button);
    }
    // The trend takes the free cells under the last column of groups and
    // the space beside them, under the status line and the buttons; with
    // no free cell it is a strip under the groups.
    const int columns = (groupIndex + kGroupsPerColumn - 1) / kGroupsPerColumn;
    const int usedInLast = groupIndex - (columns - 1) * kGroupsPerColumn;
    if (usedInLast < kGroupsPerColumn) {
        grid->addLayout(side, 0, columns, usedInLast, 1);
        grid->addWidget(trend_, usedInLast, columns - 1, kGroupsPerColumn - usedInLast, 2);
    } else {
        grid->addLayout(side, 0, columns, kGroupsPerColumn, 1);
        grid->addWidget(trend_, kGroupsPerColumn, 0, 1, columns + 1);
    }
}

QPushButton* CalibrationDataDialog::addButton(const char* text, const char* name,
                                              const std::function<void()>& action) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

void CalibrationDataDialog::setFieldText(int word, const std::string& text) {
    const auto found = fields_.find(word);
    if (found != fields_.end() && available_[word]) {
        found->second->setText(QString::fromStdString(text));
    }
}

std::string CalibrationDataDialog::fieldText(int word) const {
    const auto found = fields_.find(word);
    return found == fields_.end() ? std::string() : found->second->text().toStdString();
}

void CalibrationDataDialog::setFieldAvailable(int word, bool available) {
    const auto found = fields_.find(word);
    if (found == fields_.end()) {
        return;
    }
    available_[word] = available;
    if (!available) {
        found->second->clear();
    }
    found->second->setEnabled(available && !running_);
}

std::optional<int> CalibrationDataDialog::focusedField() const {
    for (const auto& [word, edit] : fields_) {
        if (edit->hasFocus()) {
            return word;
        }
    }
    return std::nullopt;
}

void CalibrationDataDialog::setStatus(const std::string& text) {
    status_->setText(QString::fromStdString(text));
}

QString CalibrationDataDialog::status() const {
    return status_->text();
}

void CalibrationDataDialog::setAccelButtonText(const char* text) {
    accelButton_->setText(text);
}

void CalibrationDataDialog::setRunning(bool running) {
    running_ = running;
    for (const auto& [word, edit] : fields_) {
        edit->setEnabled(available_[word] && !running);
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setEnabled(!running || button == stopButton_ || button == closeButton_);
    }
    stopButton_->setVisible(running);
    if (running) {
        stopButton_->setFocus();
    }
}

void CalibrationDataDialog::finish() {
    done(1);
}

void CalibrationDataDialog::reject() {
    if (actions_.close) {
        actions_.close();
    }
}

bool CalibrationDataDialog::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a field is the technician moving on (Tab, a click); a menu or
    // another window taking the focus for a moment is not.
    const auto* focus =
        event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event) : nullptr;
    // Nor is a click on Close: leaving the form never writes, so the field
    // it leaves for the Close button is not committed (Qt hands the focus to
    // the clicked button before the field hears of losing it).
    const bool toClose = QApplication::focusWidget() == closeButton_;
    if (focus != nullptr && !toClose && focus->reason() != Qt::ActiveWindowFocusReason &&
        focus->reason() != Qt::PopupFocusReason) {
        for (const auto& [word, edit] : fields_) {
            if (edit == watched) {
                lastLeft_ = word;
                if (actions_.fieldLeft) {
                    actions_.fieldLeft(word);
                }
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace dialogs
