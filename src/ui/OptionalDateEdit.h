#pragma once

#include <QDateEdit>
#include <QVariant>

namespace tavi {

/// A date input that can stay empty: a NULL date shows nothing (not today) until the user picks
/// a date; Delete empties it again. Dates only: the time stored is midnight.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    /// Shows a stored value (NULL or no date: empty).
    void setValue(const QVariant &value);
    /// NULL while empty, else the date at midnight.
    QVariant value() const;
    bool isEmpty() const { return date() == minimumDate(); }

Q_SIGNALS:
    /// The user picked a date or emptied the input.
    void valueEdited(const QVariant &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_showing = false;
};

}  // namespace tavi
