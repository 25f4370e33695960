#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace tavi {

/// Colours a report statement as it is typed: keywords, literals, names in brackets or quotes,
/// comments, numbers and parameter placeholders ({1}). Literals and comments run across lines.
class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum class Role
    {
        Keyword,
        Literal,
        Name,
        Comment,
        Number,
        Placeholder,
    };

    explicit SqlHighlighter(QTextDocument *document);

    static QTextCharFormat format(Role role);

protected:
    void highlightBlock(const QString &text) override;
};

}  // namespace tavi
