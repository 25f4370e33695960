#pragma once

#include <QDialog>

class QPushButton;

namespace tavi {

/// The common dialog: light-blue background, 宋体 at 12 pixels, centred on its owner.
class TfrmBase : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmBase(QWidget *parent = nullptr);

    /// The background of every dialog, the stored colour 16774892: RGB(236, 246, 255).
    static QColor backgroundColor();
    /// 宋体 12 px, with a font that has the glyphs where 宋体 is not installed.
    static QFont baseFont();

protected:
    void showEvent(QShowEvent *event) override;
    /// A button of the dialog with its control name that Enter in another control never presses.
    QPushButton *dialogButton(const QString &caption, const char *name);

private:
    bool m_placed = false;
};

}  // namespace tavi
