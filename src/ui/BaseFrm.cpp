/*
 * Serves as the base dialog that sets a fixed background colour and font on construction. It
 * offers a helper that creates named buttons which never become the dialog default on their own.
 * On the first show it centres itself on its owner window or on its screen.
 */
#include "BaseFrm.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace tavi {

TfrmBase::TfrmBase(QWidget *parent) : QDialog(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, backgroundColor());
    setPalette(p);
    setAutoFillBackground(true);
    setFont(baseFont());
}

QPushButton *TfrmBase::dialogButton(const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // With auto-default off, a focused button does not become the dialog's default button, so
    // Enter does not press it.
    button->setAutoDefault(false);
    return button;
}

QColor TfrmBase::backgroundColor()
{
    // The stored colour value 16774892 is in blue-green-red order.
    constexpr int bgr = 16774892;
    // The low byte becomes red, the middle byte green and the high byte blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QFont TfrmBase::baseFont()
{
    QFont f;
    f.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(12);
    return f;
}

void TfrmBase::showEvent(QShowEvent *event)
{
    // A position the window chose for itself before showing wins over centring.
    if (!m_placed && !testAttribute(Qt::WA_Moved) && !(windowState() & Qt::WindowMaximized)) {
        QRect area;
        // The owner's top-level frame is used if there is one, otherwise the screen's available
        // area. If neither gives a valid rectangle, the dialog is not moved.
        if (const QWidget *owner = parentWidget())
            area = owner->window()->frameGeometry();
        else if (const QScreen *s = screen())
            area = s->availableGeometry();
        if (area.isValid()) {
            QRect r = frameGeometry();
            r.moveCenter(area.center());
            move(r.topLeft());
        }
    }
    m_placed = true;
    QDialog::showEvent(event);
}

}  // namespace tavi
