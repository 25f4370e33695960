/*
 * Installs Qt's own Chinese translation of its dialogs for an object's lifetime and removes it on
 * destruction. hostTranslates probes one QFileDialog source string: if it already comes back
 * changed, another translation is active and none is added.
 */
#include "QtDialogTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavi {

bool QtDialogTranslation::hostTranslates()
{
    const char *source = "Look in:";
    return QCoreApplication::translate("QFileDialog", source) != QLatin1String(source);
}

QtDialogTranslation::QtDialogTranslation()
{
    if (!QCoreApplication::instance() || hostTranslates())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return;
    // Kept only once loaded and installed, so after a failure installed() is false and the
    // destructor removes nothing.
    m_translator = std::move(translator);
}

QtDialogTranslation::~QtDialogTranslation()
{
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
}

}  // namespace tavi
