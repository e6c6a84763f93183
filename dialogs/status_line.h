#pragma once

class QLabel;
class QString;

namespace dialogs {

// Sets a word-wrapped status line and, when the text needs more lines than
// the label has, grows its window so that the whole text shows: a window
// does not follow a wrapped label's height by itself, and a status that
// says what went wrong must not lose its last line.
void showStatusText(QLabel& label, const QString& text);

}  // namespace dialogs
