// The Traveler: its texts at their grid places on the recording canvas, the
// grid fitted to the page, and the sheet printed offscreen into a PDF that
// pdftotext reads back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <array>
#include <cstdio>
#include <memory>
#include <regex>

#include "dialogs/required_information_dialog.h"
#include "dialogs/traveler_print.h"
#include "dialogs/traveler_sheet.h"
#include "platform/recording_canvas.h"
#include "settings/register_map.h"
#include "tests/support/box_recorder.h"
#include "tests/support/temp_root.h"

namespace {

using dialogs::PageArea;
using dialogs::TravelerInputs;
using platform::CanvasOp;
using platform::RecordingCanvas;

// wordOfName returns an optional and it is dereferenced unchecked, so each name used here must be
// in the register map.
int word(const char* name) {
    return *settings::wordOfName(name);
}

// These inputs are shared by every sheet test: 120 settings words, a few register values, a
// version register, a date and one typed field.
TravelerInputs sampleInputs() {
    TravelerInputs in;
    in.settingsWordCount = 120;
    in.image[static_cast<std::size_t>(word("serial_number"))] = 22017;
    in.image[static_cast<std::size_t>(word("max_flow"))] = 2500;
    in.image[static_cast<std::size_t>(word("hysterisis"))] = 25;
    in.image[static_cast<std::size_t>(word("start_flow"))] = 125;
    // 65436 is the 16-bit pattern of -100 (65436 - 65536), and 65535 is that of -1. The cases
    // expect these to print signed.
    in.image[static_cast<std::size_t>(word("offset1"))] = 65436;
    in.image[static_cast<std::size_t>(word("accel_slope_2"))] = 65535;
    in.image[static_cast<std::size_t>(word("fforward_count5"))] = 1234;
    // The cases expect this register value, 28, to print as "2.80".
    in.softwareVersionRegister = 28;
    in.date = {2024, 3, 5};
    in.fields.customer = "Northwind Turbines";
    return in;
}

// The text drawn at a grid place, or nothing.
std::optional<std::string> textAt(const RecordingCanvas& dc, const dialogs::TravelerGrid& grid,
                                  int line, int column) {
    // Returns the first TextOut whose start point equals the grid's x for the column and y for the
    // line exactly. A text drawn even one pixel off is not found.
    for (const auto& call : dc.callsOf(CanvasOp::TextOut)) {
        if (call.args[0] == grid.x(column) && call.args[1] == grid.y(line)) {
            return call.text;
        }
    }
    return std::nullopt;
}

TEST(TravelerSheet, ValuesAtTheirGridPlacesInTheirFormats) {
    struct Case {
        const char* what;
        std::function<void(TravelerInputs&)> change;
        int line;
        int column;
        std::optional<std::string> text;
    };
    // Stored words are scaled per field: 25 prints as "2.5 %" and 125 as "12.50 %". Long typed
    // fields are cut to 29 or 24 characters. With only 76 settings words the feed-forward word
    // lies outside the valve's settings, so its place stays blank.
    const Case cases[] = {
        {"hysteresis in tenths", nullptr, 9, 65, "2.5 %"},
        {"start flow with two decimals", nullptr, 10, 74, "12.50 %"},
        {"software version", nullptr, 11, 27, "2.80"},
        {"date without leading zeros", nullptr, 4, 65, "3/5/2024"},
        {"serial number", nullptr, 4, 27, "22017"},
        {"flow with units", nullptr, 6, 65, "2500 PPH"},
        {"signed offset prints signed", nullptr, 46, 18, "-100"},
        {"signed slope prints signed", nullptr, 48, 18, "-1"},
        {"feed-forward point 5 flow", nullptr, 35, 65, "1234"},
        {"a field as typed", nullptr, 7, 27, "Northwind Turbines"},
        {"a valve without the word prints blank",
         [](TravelerInputs& in) { in.settingsWordCount = 76; }, 35, 65, std::nullopt},
        {"no version known prints blank",
         [](TravelerInputs& in) { in.softwareVersionRegister.reset(); }, 11, 27, std::nullopt},
        {"long fields cut to 29",
         [](TravelerInputs& in) { in.fields.customer = std::string(40, 'C'); }, 7, 27,
         std::string(29, 'C')},
        {"short fields cut to 24",
         [](TravelerInputs& in) { in.fields.supplyTransducer = std::string(30, 'S'); }, 9, 27,
         std::string(24, 'S')},
        {"title", nullptr, 1, 32, "KFR22 TRAVELER"},
        {"signature line", nullptr, 60, 5,
         "Test Technician:_____________________________________ Date:_______________"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TravelerInputs in = sampleInputs();
        if (c.change) {
            c.change(in);
        }
        RecordingCanvas dc;
        // paintTraveler returns the grid it laid out, and textAt uses that grid to turn a line and
        // column into pixels.
        const auto grid = dialogs::paintTraveler(dc, PageArea{0, 0, 4800, 6400}, in);
        EXPECT_EQ(textAt(dc, grid, c.line, c.column), c.text);
    }
}

// The unit after the control configuration stays after its text, whatever
// its length: a long configuration once printed "mA" on top of itself.
TEST(TravelerSheet, TheMilliampUnitFollowsTheControlConfiguration) {
    // 24 characters is the shorter field limit, so this case gives the longest configuration text
    // the sheet prints in full.
    for (const std::string& configuration : {std::string("4-20"), std::string(24, 'W')}) {
        SCOPED_TRACE(configuration);
        TravelerInputs in = sampleInputs();
        in.fields.controlConfiguration = configuration;
        RecordingCanvas dc;
        const auto grid = dialogs::paintTraveler(dc, PageArea{0, 0, 4800, 6400}, in);
        const auto value = dc.textsEqual(configuration);
        const auto unit = dc.textsEqual("mA");
        ASSERT_EQ(value.size(), 1u);
        ASSERT_EQ(unit.size(), 1u);
        // The end of the value is estimated as its start plus its length times the recording
        // canvas's default average character width.
        const int valueEnd =
            value[0].args[0] + static_cast<int>(configuration.size()) *
                                   RecordingCanvas::defaultMetrics().tmAveCharWidth;
        EXPECT_GT(unit[0].args[0], valueEnd) << "not on top of the text";
        EXPECT_GE(unit[0].args[0], grid.x(79)) << "not left of its column";
    }
}

TEST(TravelerSheet, GridFillsThePageHeightWithTheFontsInProportion) {
    RecordingCanvas dc;  // narrow characters: the page's height decides
    const auto tall = dialogs::paintTraveler(dc, PageArea{50, 80, 4800, 6400}, sampleInputs());
    EXPECT_EQ(tall.lineHeight, 100);
    EXPECT_EQ(tall.left, 50);
    EXPECT_EQ(tall.y(63), 80 + 6300);
    const auto footer = dc.textsEqual("QMF 07.02.12 KFR22 Traveler, Rev B, 07-30-2009");
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(footer[0].args[0], 50) << "the footer starts at the page's edge";
    EXPECT_EQ(footer[0].font.height, 72);
    EXPECT_EQ(dc.textsEqual("KFR22 TRAVELER")[0].font.height, 180);
    EXPECT_EQ(dc.textsEqual("KFR22 TRAVELER")[0].font.weight, 900);
}

std::string run(const std::string& command) {
    std::string out;
    // Closing goes through pclose when the unique_ptr ends. If popen fails, the pipe is null and
    // the loop below yields an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        out += buffer;
    }
    return out;
}

struct Box {
    double xMax = 0;
    double yMax = 0;
};

// Page size and the bounding box of every word, from pdftotext -bbox.
struct PdfWords {
    double width = 0;
    double height = 0;
    // A word that appears more than once keeps only the box read last.
    std::map<std::string, Box> words;  // the last box of each word
    // The largest right and bottom edges over every word, used to check that nothing leaves the
    // page.
    Box extent;
};

PdfWords readWords(const std::string& pdf) {
    // The path is put in single quotes for the shell; pdftotext -bbox prints HTML with sizes in
    // points.
    const std::string html = run("pdftotext -bbox '" + pdf + "' -");
    PdfWords result;
    std::smatch m;
    // Only the first page's size is read.
    if (std::regex_search(html, m,
                          std::regex(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"))) {
        result.width = std::stod(m[1]);
        result.height = std::stod(m[2]);
    }
    const std::regex wordBox(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), wordBox);
         it != std::sregex_iterator(); ++it) {
        // Only groups 3 and 4 (xMax, yMax) are kept, because the checks need just the right and
        // bottom edges.
        const Box box{std::stod((*it)[3]), std::stod((*it)[4])};
        result.words[(*it)[5]] = box;
        result.extent.xMax = std::max(result.extent.xMax, box.xMax);
        result.extent.yMax = std::max(result.extent.yMax, box.yMax);
    }
    return result;
}

TEST(TravelerPdf, TheSheetsTextsInsideThePageOnA4AndLetterAndANarrowPaper) {
    testsupport::TempRoot root;
    // A 110 mm wide paper makes the width the limit, so the sheet need not fill the height, which
    // is why the fill check at the end is skipped for it.
    const QPageSize narrow(QSizeF(110, 297), QPageSize::Millimeter, "narrow");
    for (const QPageSize& paper :
         {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter), narrow}) {
        SCOPED_TRACE(paper.name().toStdString());
        const std::string path = root.path() + "/sheet.pdf";
        std::string error;
        ASSERT_TRUE(dialogs::saveTravelerPdf(path, paper, sampleInputs(), error)) << error;
        // -layout keeps words of a line together, so phrases such as "Valve Serial #:" can be
        // found whole.
        const std::string text = run("pdftotext -layout '" + path + "' -");
        for (const char* expected :
             {"KFR22 TRAVELER", "Valve Serial #:", "22017", "2.5 %", "12.50 %", "3/5/2024", "-100",
              "Feed Forward", "Point 10", "Q.C Inspector:", "Northwind Turbines"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
        // pdfinfo reports the document title, which here is the printer's document name.
        EXPECT_NE(run("pdfinfo '" + path + "'").find("Valve Configuration Data"),
                  std::string::npos);

        const PdfWords words = readWords(path);
        const QSizeF points = paper.size(QPageSize::Point);
        EXPECT_NEAR(words.width, points.width(), 1);
        // The footer's last word locates the footer's box.
        ASSERT_TRUE(words.words.count("07-30-2009"));
        const Box footer = words.words.at("07-30-2009");
        EXPECT_LT(footer.yMax, words.height) << "the footer lies inside the page";
        EXPECT_LT(words.extent.xMax, words.width) << "no text runs off the right edge";
        if (!paper.isEquivalentTo(narrow)) {
            EXPECT_GT(footer.yMax, words.height * 0.8) << "the sheet fills the page's height";
        }
    }
}

TEST(TravelerPdf, AFileThatCannotBeWrittenIsReported) {
    std::string error;
    // The folder does not exist, so writing must fail and fill error.
    EXPECT_FALSE(dialogs::saveTravelerPdf("/nonexistent-folder/sheet.pdf", QPageSize(QPageSize::A4),
                                          sampleInputs(), error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
}

// The dialog with a print dialog that chooses a PDF file, and the buttons.
struct TravelerDialogRig {
    // The rig replaces the print dialog and the PDF path chooser with handlers. The print handler
    // counts its calls, checks the document name, sends the printer to a PDF file at path, and
    // returns choosePrinter as the user's choice. Both handlers capture this and read path and
    // choosePrinter only when called.
    explicit TravelerDialogRig(bool unsaved) : dialog(nullptr, sampleInputs(), unsaved) {
        path = root.path() + "/printed.pdf";
        dialogs::setPrintDialogHandler([this](QPrinter& printer, QWidget*) {
            ++printDialogs;
            EXPECT_EQ(printer.docName().toStdString(), "Valve Configuration Data");
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(path));
            return choosePrinter;
        });
        dialogs::setPdfPathHandler([this](QWidget*) { return path; });
    }
    ~TravelerDialogRig() {
        // Empty handlers are restored so that later tests do not call into a destroyed rig.
        dialogs::setPrintDialogHandler({});
        dialogs::setPdfPathHandler({});
    }
    QLineEdit* edit(const char* name) { return dialog.findChild<QLineEdit*>(name); }
    void click(const char* name) { dialog.findChild<QPushButton*>(name)->click(); }
    std::string printed() { return run("pdftotext -layout '" + path + "' - 2>/dev/null"); }

    testsupport::TempRoot root;
    // The recorder answers Yes to any question unless answerWith changes it.
    testsupport::BoxRecorder boxes{dialogs::BoxAnswer::Yes};
    dialogs::RequiredInformationDialog dialog;
    std::string path;
    int printDialogs = 0;
    bool choosePrinter = true;
};

TEST(RequiredInformation, SevenFieldsWithTheirLimitsAndOkPrints) {
    TravelerDialogRig rig(false);
    // The limits 29 and 24 match the lengths to which the sheet cuts long fields.
    const std::array<std::pair<const char*, int>, 7> fields = {{{"edit130", 29},
                                                                {"edit132", 29},
                                                                {"edit133", 29},
                                                                {"edit134", 29},
                                                                {"edit136", 24},
                                                                {"edit137", 24},
                                                                {"edit138", 24}}};
    for (const auto& [name, limit] : fields) {
        ASSERT_NE(rig.edit(name), nullptr) << name;
        EXPECT_EQ(rig.edit(name)->maxLength(), limit) << name;
    }
    rig.edit("edit134")->setText("VP-4471-B");
    rig.edit("edit138")->setText("4-20");
    rig.click("ok");
    // 1 is QDialog::Accepted.
    EXPECT_EQ(rig.dialog.result(), 1);
    EXPECT_EQ(rig.printDialogs, 1);
    const std::string text = rig.printed();
    EXPECT_NE(text.find("VP-4471-B"), std::string::npos) << text;
    EXPECT_NE(text.find("4-20"), std::string::npos) << text;
    EXPECT_TRUE(rig.boxes.boxes.empty());
    // Where it went, for the valve history (this printer prints to a file).
    ASSERT_TRUE(rig.dialog.output());
    // pdf is false because the file came from the print-dialog path. Only saveAsPdf sets it.
    EXPECT_FALSE(rig.dialog.output()->pdf);
    EXPECT_EQ(rig.dialog.output()->destination, rig.path);
}

TEST(RequiredInformation, CancelledPrintDialogPrintsNothingAndSaveAsPdfWritesTheFile) {
    TravelerDialogRig cancelled(false);
    // When the print dialog is cancelled, the dialog still closes accepted, but no file is written
    // and no output is recorded.
    cancelled.choosePrinter = false;
    cancelled.click("ok");
    EXPECT_EQ(cancelled.dialog.result(), 1);
    EXPECT_TRUE(cancelled.printed().empty());
    EXPECT_FALSE(cancelled.dialog.output());

    TravelerDialogRig saved(false);
    // saveAsPdf skips the print dialog and writes to the path that the PDF path handler gives.
    saved.click("saveAsPdf");
    EXPECT_EQ(saved.printDialogs, 0);
    EXPECT_EQ(saved.dialog.result(), 1);
    EXPECT_NE(saved.printed().find("KFR22 TRAVELER"), std::string::npos);
    ASSERT_TRUE(saved.dialog.output());
    EXPECT_TRUE(saved.dialog.output()->pdf);
    EXPECT_EQ(saved.dialog.output()->destination, saved.path);
}

TEST(RequiredInformation, UnsavedChangesAreToldBeforePrinting) {
    TravelerDialogRig rig(true);
    // With unsaved changes, OK first asks a Yes/No question. A No stops both OK and saveAsPdf, so
    // nothing is printed.
    rig.boxes.answerWith(dialogs::BoxAnswer::No);
    rig.click("ok");
    EXPECT_EQ(rig.printDialogs, 0) << "nothing printed while the technician declines";
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text, dialogs::kUnsavedTravelerWarning);
    EXPECT_EQ(rig.boxes.boxes[0].buttons, dialogs::BoxButtons::YesNo);
    rig.click("saveAsPdf");
    EXPECT_TRUE(rig.printed().empty());

    // Answering Yes lets OK go on to the print dialog and print.
    rig.boxes.answerWith(dialogs::BoxAnswer::Yes);
    rig.click("ok");
    EXPECT_EQ(rig.printDialogs, 1);
    EXPECT_NE(rig.printed().find("KFR22 TRAVELER"), std::string::npos);
}

}  // namespace
