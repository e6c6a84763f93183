/*
 * Shows every register as a name and value row, with an edit field for the selected row's value, a
 * status line and a live trend panel. Every button, plus Escape and the window's close, goes to
 * the Actions callbacks the caller supplies, so the dialog itself never writes anything. The
 * caller reads the row and the edit through selectedRow, editText and editModified, writes results
 * back with setRowValue and setStatus, and brackets a write with setBusy. Row numbers are
 * positions in the rows vector given to the constructor.
 */
#include "dialogs/valve_settings_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/live_trend_panel.h"

namespace dialogs {

namespace {

// Buttons do not become default when focused, so Enter always goes to the one default button,
// Change. The action is copied into the lambda and checked for emptiness, which lets a caller pass
// empty Actions.
QPushButton* makeButton(QWidget* parent, const char* text, const char* name,
                        const std::function<void()>& action) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, parent, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

}  // namespace

ValveSettingsDialog::ValveSettingsDialog(QWidget* parent,
                                         const std::vector<settings::RegisterRow>& rows,
                                         Actions actions)
    : QDialog(parent),
      actions_(std::move(actions)),
      list_(new QTreeWidget(this)),
      edit_(new QLineEdit(this)),
      status_(new QLabel(this)),
      trend_(new LiveTrendPanel(this)) {
    setWindowTitle("KFR Calibration");
    list_->setObjectName("list125");
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Register", "Current Value"});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->resizeSection(0, 160);
    // One top-level item per row, in order: column 0 holds the name and column 1 the value, so a
    // tree index equals an index into rows.
    for (const settings::RegisterRow& row : rows) {
        list_->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(row.name), QString::fromStdString(row.value)}));
    }
    list_->setMinimumSize(300, 360);
    edit_->setObjectName("edit118");
    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setMinimumWidth(160);

    change_ = makeButton(this, "Change", "button107", actions_.change);
    change_->setDefault(true);
    save_ = makeButton(this, "Save", "button128", actions_.save);
    QPushButton* print = makeButton(this, "Print", "button127", actions_.print);
    QPushButton* close = makeButton(this, "Close", "button126", actions_.close);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("Select to change", this));
    side->addWidget(edit_);
    side->addWidget(change_);
    side->addWidget(status_, 1);
    side->addWidget(save_);
    side->addWidget(print);
    side->addWidget(close);
    auto* group = new QGroupBox("Calibration Settings", this);
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(list_, 1);
    inner->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(trend_);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { rowChanged(); });
    // Nothing is selected yet, so Change starts disabled.
    refreshButtons();
    list_->setFocus();
}

std::optional<int> ValveSettingsDialog::selectedRow() const {
    QTreeWidgetItem* item = list_->currentItem();
    // Only a row that is both current and selected counts.
    if (item == nullptr || !item->isSelected()) {
        return std::nullopt;  // the view may hold a current row nobody chose
    }
    const int row = list_->indexOfTopLevelItem(item);
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

void ValveSettingsDialog::selectRow(int row) {
    // Rows outside the list are ignored, since topLevelItem returns null for them.
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item != nullptr) {
        list_->setCurrentItem(item);
    }
}

void ValveSettingsDialog::setRowValue(int row, const std::string& text) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item != nullptr) {
        item->setText(1, QString::fromStdString(text));
    }
}

QString ValveSettingsDialog::rowValue(int row) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item != nullptr ? item->text(1) : QString();
}

int ValveSettingsDialog::rowCount() const {
    return list_->topLevelItemCount();
}

std::string ValveSettingsDialog::editText() const {
    return edit_->text().toStdString();
}

void ValveSettingsDialog::setEditText(const std::string& text) {
    edit_->setText(QString::fromStdString(text));
    // Clearing the modified flag means editModified reports only what is typed after this point.
    edit_->setModified(false);
}

bool ValveSettingsDialog::editModified() const {
    return edit_->isModified();
}

void ValveSettingsDialog::setStatus(const std::string& text) {
    status_->setText(QString::fromStdString(text));
}

QString ValveSettingsDialog::status() const {
    return status_->text();
}

void ValveSettingsDialog::setBusy(bool busy) {
    busy_ = busy;
    refreshButtons();
}

void ValveSettingsDialog::finish() {
    // Result 2 is neither Rejected (0) nor Accepted (1), so the caller can tell this ending apart
    // from both.
    done(2);
}

void ValveSettingsDialog::reject() {
    // Escape and the window's close come here. Instead of closing, they run the close action, and
    // with no close action the dialog stays open.
    if (actions_.close) {
        actions_.close();
    }
}

void ValveSettingsDialog::rowChanged() {
    const auto row = selectedRow();
    // A new selection loads its value into the edit, and losing the selection empties the edit.
    setEditText(row ? rowValue(*row).toStdString() : std::string());
    refreshButtons();
}

void ValveSettingsDialog::refreshButtons() {
    // Change needs a row: there is nothing to write without one.
    change_->setEnabled(!busy_ && selectedRow().has_value());
    // Print and Close stay enabled while busy, and only Change and Save wait for the write.
    save_->setEnabled(!busy_);
}

}  // namespace dialogs
