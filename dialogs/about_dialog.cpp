/*
 * Builds the About box: a bordered frame stacking the picture, the version line and the notice,
 * with an OK button below that closes the dialog.
 */
#include "dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/pictures.h"
#include "resources/texts.h"

namespace dialogs {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(resources::kAboutTitle);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* picture = new QLabel(frame);
    picture->setObjectName("picture115");
    picture->setPixmap(resources::aboutPicture());
    auto* version = new QLabel(resources::kAboutVersion, frame);
    auto* notice = new QLabel(resources::kAboutNotice, frame);
    // Set on the frame, this layout keeps the three labels inside the box border.
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(picture);
    inner->addWidget(version);
    inner->addWidget(notice);

    auto* buttons = new QDialogButtonBox(this);
    // As the default button, OK also answers Enter; its AcceptRole raises accepted, which runs
    // accept.
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
}

}  // namespace dialogs
