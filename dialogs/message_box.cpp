#include "dialogs/message_box.h"

#include <QMessageBox>

namespace dialogs {

namespace {

MessageBoxHandler& installedHandler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon qtIcon(BoxIcon icon) {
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
    const bool yesNo = request.buttons == BoxButtons::YesNo;
    QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text),
                    yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, request.owner);
    const int chosen = box.exec();
    if (!yesNo) {
        return BoxAnswer::Ok;
    }
    return chosen == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

}  // namespace dialogs
