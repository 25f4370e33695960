/*
 * Cuts texts to kMaxMessageBytes GBK bytes and shows message boxes through UiPlatform. Each box
 * has the session's MsgTitle as caption, and both the caption and the text are cut.
 */
#include "Messages.h"

#include "Session.h"
#include "UiPlatform.h"
#include "tools/Gbk.h"

namespace tavi {

QString messageText(const QString &text)
{
    if (Gbk::encode(text).size() <= kMaxMessageBytes)
        return text;
    // Keep whole characters and room for the ellipsis (two GBK bytes).
    static const QString ellipsis = QStringLiteral("…");
    qsizetype bytes = 0;
    qsizetype keep = 0;
    // Each step takes one UTF-16 unit, or both halves of a surrogate pair, so no character is
    // split. The loop stops before the kept bytes would pass the limit less the two ellipsis
    // bytes, so the result is at most kMaxMessageBytes.
    while (keep < text.size()) {
        const qsizetype step = text[keep].isHighSurrogate() && keep + 1 < text.size() ? 2 : 1;
        const qsizetype size = Gbk::encode(QStringView(text).mid(keep, step)).size();
        if (bytes + size > kMaxMessageBytes - 2)
            break;
        bytes += size;
        keep += step;
    }
    return text.left(keep) + ellipsis;
}

void MsgInfo(QWidget *owner, const QString &text)
{
    UiPlatform::instance().message(owner, UiPlatform::Icon::Information,
                                   messageText(session().MsgTitle), messageText(text));
}

void MsgWarning(QWidget *owner, const QString &text)
{
    UiPlatform::instance().message(owner, UiPlatform::Icon::Warning,
                                   messageText(session().MsgTitle), messageText(text));
}

void MsgError(QWidget *owner, const QString &sentence, const QString &detail)
{
    // A blank detail leaves the sentence alone; otherwise the trimmed detail goes on its own line.
    const QString text =
        detail.trimmed().isEmpty() ? sentence : sentence + u'\n' + detail.trimmed();
    UiPlatform::instance().message(owner, UiPlatform::Icon::Error, messageText(session().MsgTitle),
                                   messageText(text));
}

bool MsgAsk(QWidget *owner, const QString &text)
{
    return UiPlatform::instance().question(owner, messageText(session().MsgTitle),
                                           messageText(text));
}

}  // namespace tavi
