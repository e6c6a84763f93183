/*
 * Routes every message box through one place. When a handler has been installed, showMessageBox
 * passes the request to it and returns its answer. Otherwise it builds a modal QMessageBox from
 * the request's icon, caption, text, buttons and owner. The handler sits in a function-local
 * static that all callers share. setMessageBoxHandler swaps it and hands back the old one, so a
 * test can install its own and later restore the previous.
 */
#include "dialogs/message_box.h"

#include <QMessageBox>

namespace dialogs {

namespace {

MessageBoxHandler& installedHandler() {
    // Starts empty, so real boxes are shown until a handler is set.
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon qtIcon(BoxIcon icon) {
    // BoxIcon::None and any value outside the enumeration fall through to NoIcon.
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

BoxAnswer showMessageBox(const MessageBoxRequest& request) {
    if (installedHandler()) {
        return installedHandler()(request);
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Any other BoxButtons value keeps the single Ok button.
    if (request.buttons == BoxButtons::YesNo) {
        buttons = QMessageBox::Yes | QMessageBox::No;
    } else if (request.buttons == BoxButtons::OkCancel) {
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    }
    QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), buttons, request.owner);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        case QMessageBox::Cancel:
            return BoxAnswer::Cancel;
        default:
            break;
    }
    // A box closed some other way gives the answer that changes nothing.
    switch (request.buttons) {
        case BoxButtons::YesNo:
            return BoxAnswer::No;
        case BoxButtons::OkCancel:
            return BoxAnswer::Cancel;
        case BoxButtons::Ok:
            break;
    }
    return BoxAnswer::Ok;
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    // The previous handler goes back to the caller; passing it to this function again later
    // restores the earlier state.
    MessageBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

}  // namespace dialogs
