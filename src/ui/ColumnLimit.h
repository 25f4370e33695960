#pragma once

#include "services/db/ColumnInfo.h"

#include <QObject>

class QLineEdit;
class QPlainTextEdit;

namespace tavi {

/// Keeps what the user types into a text input within the column it is stored in: a longer text
/// is cut back at the input and the limit is shown beside it; the input's tip names the limit.
/// A stored text is shown whole, however long (the save names one over the limit): fill a memo
/// with its signals blocked.
class ColumnLimit : public QObject
{
    Q_OBJECT

public:
    static void attach(QLineEdit *edit, const db::ColumnInfo &column);
    static void attach(QPlainTextEdit *edit, const db::ColumnInfo &column);

private:
    ColumnLimit(QObject *input, const db::ColumnInfo &column);
    void checkLine();
    void checkText();
    void showLimit(QWidget *input);

    db::ColumnInfo m_column;
};

}  // namespace tavi
