#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cctype>
#include <string>

#include "tests/app/main_window_fixture.h"

namespace testsupport {

// Presses and releases a key on the widget as the keyboard would.
inline void pressKey(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Gives the field the focus, replaces its text by typing, and leaves the
// focus in it.
inline void typeInto(QDialog& dialog, QLineEdit* field, const std::string& text) {
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    pressKey(field, Qt::Key_Backspace);
    for (const char c : text) {
        pressKey(field, std::toupper(static_cast<unsigned char>(c)), QString(QChar(c)));
    }
}

template <typename T>
T* child(QDialog& dialog, const char* name) {
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The link has read the valve's settings in this connection and is live.
inline bool settled(MainWindowFixture& f) {
    return f.runUntil([&] {
        return f.window->link().phase() == app::LinkPhase::Live && f.window->link().settingsReady();
    });
}

}  // namespace testsupport
