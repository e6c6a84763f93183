/*
 * Routes every file choice through one replaceable handler, falling back to Qt's open and save
 * dialogs when none is installed.
 */
#include "dialogs/file_chooser.h"

#include <QFileDialog>

namespace dialogs {

namespace {

FileChooserHandler& installedHandler() {
    // A function-local static, built on first use and empty until setFileChooserHandler fills it.
    static FileChooserHandler handler;
    return handler;
}

}  // namespace

std::string chooseFile(const FileRequest& request) {
    if (installedHandler()) {
        return installedHandler()(request);
    }
    const QString title = QString::fromStdString(request.title);
    const QString folder = QString::fromStdString(request.folder);
    const QString filter = QString::fromStdString(request.filter);
    const QString chosen =
        request.choice == FileChoice::Open
            ? QFileDialog::getOpenFileName(request.owner, title, folder, filter)
            : QFileDialog::getSaveFileName(request.owner, title, folder, filter, nullptr,
                                           QFileDialog::DontConfirmOverwrite);
    return chosen.toStdString();
}

FileChooserHandler setFileChooserHandler(FileChooserHandler handler) {
    // Returning the previous handler lets a caller put it back when done.
    FileChooserHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

}  // namespace dialogs
