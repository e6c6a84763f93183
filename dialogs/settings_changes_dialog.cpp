/*
 * Builds a confirmation window from a DownloadPlan, with one row per changed word giving its
 * label, register number and the valve's and the file's values after shownValue. A bold warning
 * goes above everything else when the serial-number words of valve and file differ, and the plan's
 * kept lines follow the table. The dialog decides nothing itself: Download accepts and Cancel
 * rejects.
 */
#include "dialogs/settings_changes_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "settings/register_map.h"

namespace dialogs {

SettingsChangesDialog::SettingsChangesDialog(QWidget* parent, const settings::DownloadPlan& plan,
                                             const std::string& fileName)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle("Settings that will change");
    const auto count = plan.changes.size();
    // The count picks the wording: 1 gives "1 setting of valve S/N ..." and 3 gives "3 settings
    // ...". The serial shown here is read from the valve's image, not the file's.
    auto* intro = new QLabel(
        QString::fromStdString(std::to_string(count) + (count == 1 ? " setting" : " settings") +
                               " of valve S/N " +
                               std::to_string(plan.valve[settings::word::kSerialNumber]) +
                               " will change to the values in " + fileName +
                               ". The valve's present settings are saved as a backup first."),
        this);
    intro->setWordWrap(true);

    list_->setObjectName("changeList");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Setting", "Register", "Valve", "File"});
    for (const settings::WordDifference& change : plan.changes) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QString::fromStdString(settings::wordLabel(change.word)));
        row->setToolTip(0, settings::parameterName(change.word));
        row->setText(1, QString::number(settings::registerOfWord(change.word)));
        // Column 2 takes each pair's first value and column 3 its second, matching the Valve and
        // File headers; both go through shownValue for that word, as the Traveler's values do.
        row->setText(2, QString::number(settings::shownValue(change.word, change.first)));
        row->setText(3, QString::number(settings::shownValue(change.word, change.second)));
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->setMinimumSize(420, 240);

    auto* layout = new QVBoxLayout(this);
    const int valveSerial = plan.valve[settings::word::kSerialNumber];
    const int fileSerial = plan.file[settings::word::kSerialNumber];
    // Only a difference in the serial-number word adds this label, and it is added to the layout
    // before the intro so it reads first.
    if (valveSerial != fileSerial) {
        // Said first, not in a footnote: a file made from another valve
        // carries that valve's calibration.
        auto* other = new QLabel(
            QString::fromStdString("This file holds the settings of another valve, S/N " +
                                   std::to_string(fileSerial) + "; the valve on the line is S/N " +
                                   std::to_string(valveSerial) + "."),
            this);
        other->setObjectName("otherValve");
        other->setWordWrap(true);
        QFont bold = other->font();
        bold.setBold(true);
        other->setFont(bold);
        layout->addWidget(other);
    }
    layout->addWidget(intro);
    layout->addWidget(list_);
    // Kept lines are joined with newlines into a single label, with no newline before the first;
    // an empty list adds no label at all.
    if (!plan.kept.empty()) {
        std::string kept;
        for (const std::string& line : plan.kept) {
            kept += (kept.empty() ? "" : "\n") + line;
        }
        auto* keptLabel = new QLabel(QString::fromStdString(kept), this);
        keptLabel->setObjectName("keptWords");
        keptLabel->setWordWrap(true);
        layout->addWidget(keptLabel);
    }
    auto* buttons = new QDialogButtonBox(this);
    // Download takes the accept role and is the default button, so choosing it closes the dialog
    // as Accepted; Cancel and Esc reject it.
    QPushButton* confirm = buttons->addButton("&Download", QDialogButtonBox::AcceptRole);
    confirm->setObjectName("buttonConfirm");
    confirm->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("buttonCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    list_->setFocus();
}

}  // namespace dialogs
