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
        if (part < kParts - 1) {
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
