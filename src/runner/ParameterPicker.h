#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace tavi {

class ButtonEdit;
class QueryPanel;

/// What the button of a "按钮文本框" opens: the selection list its parameter names, shown over
/// the report window; the names chosen there go into the box, the ids behind them into the
/// condition. Names typed into such a box are looked up the same way before a run.
class ParameterPicker
{
public:
    /// `window` owns the lists shown; `screen` is the size they centre against (invalid for the
    /// primary screen's).
    ParameterPicker(QWidget *window, int reportId, QSize screen);

    /// Opens the list of a parameter searching for `search`; true when the user chose.
    bool pick(int paramId, ButtonEdit *edit, const QString &search) const;
    /// Looks up the names typed into the panel's boxes (ids typed stand as they are); false,
    /// with the focus in the box, when the user left a list without choosing.
    bool lookUpTyped(const QueryPanel &panel) const;

private:
    QWidget *m_window;
    int m_reportId;
    QSize m_screen;
};

}  // namespace tavi
