#pragma once

#include <QString>
#include <array>

class QLabel;
class QStatusBar;

namespace app {

// The main window's status bar in four parts: right edges at 150, 400 and
// 850 pixels, the last part reaching the right border. The notice part
// (2) widens when its text needs more room.
class StatusParts {
  public:
    static constexpr int kParts = 4;
    static constexpr int kNoticePart = 2;

    explicit StatusParts(QStatusBar& bar);

    void setText(int part, const QString& text);
    QString text(int part) const;
    void setToolTip(int part, const QString& text);

  private:
    std::array<QLabel*, kParts> labels_{};
};

}  // namespace app
