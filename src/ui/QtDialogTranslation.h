#pragma once

#include <memory>

class QTranslator;

namespace tavi {

/// Qt's own dialogs (files, printing, page setup, the preview, standard buttons) in Chinese for
/// the length of a call, from Qt's installed translations, unless the host already has them
/// translated.
class QtDialogTranslation
{
public:
    QtDialogTranslation();
    ~QtDialogTranslation();
    QtDialogTranslation(const QtDialogTranslation &) = delete;
    QtDialogTranslation &operator=(const QtDialogTranslation &) = delete;

    /// True when this scope installed Qt's Chinese texts.
    bool installed() const { return m_translator != nullptr; }
    /// True when Qt's dialogs already speak another language than their English source.
    static bool hostTranslates();

private:
    std::unique_ptr<QTranslator> m_translator;
};

}  // namespace tavi
