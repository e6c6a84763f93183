#include "app/status_parts.h"

#include <QLabel>
#include <QStatusBar>

namespace app {

namespace {

constexpr int kPartWidths[StatusParts::kParts - 1] = {150, 250, 450};

}  // namespace

StatusParts::StatusParts(QStatusBar& bar) {
    bar.setSizeGripEnabled(true);
    for (int part = 0; part < kParts; ++part) {
        auto* label = new QLabel(&bar);
        label->setObjectName(QString("statusPart%1").arg(part));
        if (part == kNoticePart) {
            // The notice part carries the link's state and its reason, which
            // can be longer than its place: it widens to show the whole text
            // when the window has room, and never narrows below its place.
            label->setMinimumWidth(kPartWidths[part]);
            bar.addWidget(label);
        } else if (part < kParts - 1) {
            label->setFixedWidth(kPartWidths[part]);
            bar.addWidget(label);
        } else {
            bar.addWidget(label, 1);
        }
        labels_[static_cast<std::size_t>(part)] = label;
    }
}

void StatusParts::setText(int part, const QString& text) {
    if (part >= 0 && part < kParts) {
        labels_[static_cast<std::size_t>(part)]->setText(text);
        if (part == kNoticePart) {
            // Whatever a narrow window cuts off stays readable on hover.
            labels_[static_cast<std::size_t>(part)]->setToolTip(text);
        }
    }
}

QString StatusParts::text(int part) const {
    return part >= 0 && part < kParts ? labels_[static_cast<std::size_t>(part)]->text() : QString();
}

void StatusParts::setToolTip(int part, const QString& text) {
    if (part >= 0 && part < kParts) {
        labels_[static_cast<std::size_t>(part)]->setToolTip(text);
    }
}

}  // namespace app
