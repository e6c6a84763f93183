// Test entry point: an offscreen Qt application exists for every test, so
// posted messages, painting and fonts work without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt wants a private runtime folder; CI runs without a login session.
    std::string runtimeFolder;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        char folder[] = "/tmp/flowdeck-runtime-XXXXXX";
        if (::mkdtemp(folder) != nullptr) {
            runtimeFolder = folder;
            ::setenv("XDG_RUNTIME_DIR", folder, 1);
        }
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!runtimeFolder.empty()) {
        QDir(QString::fromStdString(runtimeFolder)).removeRecursively();
    }
    return result;
}
