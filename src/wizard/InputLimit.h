#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;

namespace tavi {

/// Keeps a text input within the length of the column it is stored in, counted as the session's
/// database counts (characters locally, GBK bytes on the server): a longer text is cut back at
/// the input and the limit is shown beside it, so a save never fails on a length.
class InputLimit : public QObject
{
    Q_OBJECT

public:
    static void attach(QLineEdit *edit, int limit);
    /// Attach after the box is filled: every later change counts.
    static void attach(QPlainTextEdit *edit, int limit);
    /// The limit as the user reads it ("最多50个字符").
    static QString limitText(int limit);

private:
    InputLimit(QObject *input, int limit);
    void checkLine();
    void checkText();
    void showLimit(QWidget *input);

    int m_limit;
};

}  // namespace tavi
