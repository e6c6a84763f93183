/*
 * Shows one valve's history in three linked views: a text timeline, a step chart of one chosen
 * setting, and a list of the settings that differ between two chosen snapshots. A serial number
 * goes through showValve to the caller's loader, and the answer comes back to loaded. loaded
 * stores it in data_ and refills all three views. After that, changing the setting or either
 * snapshot combo redraws only its own view from data_. StepChartView paints the shared
 * widgets::StepChart into an off-screen image and then copies that image onto the widget.
 */
#include "dialogs/valve_history_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "history/when.h"
#include "platform/canvas_painter.h"
#include "settings/download_plan.h"
#include "settings/register_map.h"

namespace dialogs {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

StepChartView::StepChartView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(480, 200);
    chart_.setTimeText(
        [](std::int64_t time) { return history::localTimeText(static_cast<std::time_t>(time)); });
}

void StepChartView::paintEvent(QPaintEvent*) {
    // The image is at least 1 x 1, so a widget that has not been laid out yet still gets a valid
    // frame to paint into.
    QImage frame(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        // The canvas lives in its own scope, so it is gone before the finished frame is drawn onto
        // the widget.
        platform::PainterCanvas canvas(frame);
        chart_.Paint(canvas, frame.width(), frame.height());
    }
    QPainter(this).drawImage(0, 0, frame);
}

ValveHistoryDialog::ValveHistoryDialog(QWidget* parent, std::optional<int> serial,
                                       ValveHistoryLoader loader)
    : QDialog(parent),
      loader_(std::move(loader)),
      serial_(new QLineEdit(this)),
      summary_(new QLabel(this)),
      timeline_(new QListWidget(this)),
      setting_(new QComboBox(this)),
      chart_(new StepChartView(this)),
      first_(new QComboBox(this)),
      second_(new QComboBox(this)),
      differences_(new QListWidget(this)) {
    setWindowTitle("Valve History");
    serial_->setObjectName("serial");
    summary_->setObjectName("summary");
    summary_->setWordWrap(true);
    timeline_->setObjectName("timeline");
    setting_->setObjectName("setting");
    chart_->setObjectName("stepChart");
    first_->setObjectName("firstSnapshot");
    second_->setObjectName("secondSnapshot");
    differences_->setObjectName("differences");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Valve S/N", this));
    top->addWidget(serial_);
    auto* show = new QPushButton("Show", this);
    show->setObjectName("show");
    show->setDefault(true);
    top->addWidget(show);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(summary_);
    layout->addWidget(timeline_, 2);

    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(new QLabel("Setting", this));
    // Command words are left out of the list. Each item carries its word number as data, and
    // chartSetting reads it back through currentData.
    for (int word = 0; word < settings::kMaxSettingsWords; ++word) {
        if (!settings::isCommandWord(word)) {
            setting_->addItem(text(settings::wordTitle(word)), word);
        }
    }
    chartRow->addWidget(setting_, 1);
    layout->addLayout(chartRow);
    layout->addWidget(chart_, 2);

    auto* compare = new QFormLayout;
    compare->addRow("Snapshot", first_);
    compare->addRow("compared with", second_);
    layout->addLayout(compare);
    layout->addWidget(differences_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName("close");
    layout->addWidget(buttons);

    // The connections are made after setting_ is filled, so adding its first item does not run
    // chartSetting before any history is loaded.
    connect(show, &QPushButton::clicked, this, [this] { showClicked(); });
    connect(serial_, &QLineEdit::returnPressed, this, [this] { showClicked(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(setting_, &QComboBox::currentIndexChanged, this, [this] { chartSetting(); });
    connect(first_, &QComboBox::currentIndexChanged, this, [this] { compareSnapshots(); });
    connect(second_, &QComboBox::currentIndexChanged, this, [this] { compareSnapshots(); });
    resize(900, 760);

    // This comes last because the loader may call back at once, which runs loaded inside the
    // constructor, and every widget must exist by then.
    if (serial) {
        serial_->setText(QString::number(*serial));
        showValve(*serial);
    } else {
        summary_->setText("Type a valve's serial number and choose Show.");
    }
}

ValveHistoryDialog::~ValveHistoryDialog() {
    *alive_ = false;
}

void ValveHistoryDialog::showClicked() {
    bool ok = false;
    // Surrounding spaces are dropped, so " 1234 " shows valve 1234. Empty or non-numeric text
    // fails toInt, and a negative number is rejected too; both show the untrimmed text in the
    // message.
    const int serial = serial_->text().trimmed().toInt(&ok);
    if (!ok || serial < 0) {
        summary_->setText("\"" + serial_->text() + "\" is not a valve serial number.");
        return;
    }
    showValve(serial);
}

void ValveHistoryDialog::showValve(int serial) {
    summary_->setText(kLoadingText);
    // Each load gets a new number. If Show is pressed for 1234 (load 1) and then for 5678 (load 2)
    // before the first answer arrives, answer 1 no longer matches loading_ and is dropped.
    const int load = ++loading_;
    std::weak_ptr<bool> alive = alive_;
    loader_(serial, [this, alive, load](ValveHistoryData history) {
        const auto stillThere = alive.lock();
        if (stillThere && *stillThere && load == loading_) {
            loaded(std::move(history));
        }
    });
}

void ValveHistoryDialog::loaded(ValveHistoryData history) {
    data_ = std::move(history);
    // A non-empty problem takes the summary's place, and the other fields are shown as they came
    // back.
    summary_->setText(text(data_.problem.empty() ? data_.summary : data_.problem));
    timeline_->clear();
    for (const std::string& line : data_.timeline) {
        timeline_->addItem(text(line));
    }
    // Both combos stay silent until the function returns, so the clears, adds and index changes
    // below do not each trigger compareSnapshots. It is called once, explicitly, at the end.
    const QSignalBlocker blockFirst(first_);
    const QSignalBlocker blockSecond(second_);
    first_->clear();
    second_->clear();
    for (const history::Snapshot& snapshot : data_.snapshots) {
        first_->addItem(text(history::snapshotLabel(snapshot)));
        second_->addItem(text(history::snapshotLabel(snapshot)));
    }
    // The last two snapshots at first: what changed most recently.
    const int count = static_cast<int>(data_.snapshots.size());
    // With 5 snapshots the pair is 3 and 4. With one snapshot both combos show 0, which compares
    // it with itself. With none, both indexes are -1, and compareSnapshots returns without listing
    // anything.
    first_->setCurrentIndex(count >= 2 ? count - 2 : count - 1);
    second_->setCurrentIndex(count - 1);
    chartSetting();
    compareSnapshots();
}

void ValveHistoryDialog::chartSetting() {
    const int word = setting_->currentData().toInt();
    std::vector<widgets::StepPoint> points;
    // The time is widened to the chart's 64-bit seconds, and each value passes through shownValue
    // so the chart uses the same units as the difference list.
    for (const history::StepPoint& p : history::seriesFrom(data_.snapshots, data_.writes, word)) {
        points.push_back({static_cast<std::int64_t>(p.when), settings::shownValue(word, p.value)});
    }
    chart_->chart().setPoints(std::move(points));
    chart_->chart().setTitle(settings::wordTitle(word));
    // Setting the points does not repaint the view. update schedules a new paintEvent.
    chart_->update();
}

void ValveHistoryDialog::compareSnapshots() {
    differences_->clear();
    const int a = first_->currentIndex();
    const int b = second_->currentIndex();
    if (a < 0 || b < 0) {
        return;
    }
    // The combos were filled in the order of data_.snapshots, so a combo index is also an index
    // into that vector.
    const history::Snapshot& first = data_.snapshots[static_cast<std::size_t>(a)];
    const history::Snapshot& second = data_.snapshots[static_cast<std::size_t>(b)];
    // Only the words both snapshots hold are compared: for snapshots of 120 and 128 words, words 0
    // to 119.
    const auto differences = settings::differingWords(first.image, second.image,
                                                      std::min(first.wordCount, second.wordCount));
    if (differences.empty()) {
        differences_->addItem("The two snapshots hold the same settings.");
    }
    for (const settings::WordDifference& d : differences) {
        differences_->addItem(text(settings::wordTitle(d.word) + ": " +
                                   std::to_string(settings::shownValue(d.word, d.first)) + " → " +
                                   std::to_string(settings::shownValue(d.word, d.second))));
    }
}

}  // namespace dialogs
