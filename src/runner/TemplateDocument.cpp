#include "TemplateDocument.h"

#include "services/report/ReportTemplate.h"

#include <QImage>
#include <QTextBlock>
#include <QUrl>

namespace tavi {

namespace {

// "data:[type][;base64],payload": the page carries the bytes itself.
QByteArray dataUrlBytes(const QUrl &url)
{
    const QByteArray whole = url.toEncoded();
    const qsizetype comma = whole.indexOf(',');
    if (comma < 0)
        return QByteArray();
    const QByteArray head = whole.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(whole.mid(comma + 1));
    return head.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// What the layout takes for a resource of a kind; never an invalid value, which would send the
// document to its own loader and to the process's default provider.
QVariant asResource(int type, const QByteArray &bytes)
{
    if (type == QTextDocument::ImageResource)
        return QImage::fromData(bytes);
    return QString::fromUtf8(bytes);
}

}  // namespace

TemplateDocument::TemplateDocument(QObject *parent) : QTextDocument(parent)
{
    // A copy made for printing has neither this class nor its loader: it asks this provider.
    setResourceProvider([this](const QUrl &url) -> QVariant {
        QByteArray bytes;
        QString error;
        if (url.scheme() == QLatin1String("data"))
            return dataUrlBytes(url);
        if (!ReportTemplate::readResource(m_folder, url, &bytes, &error))
            return QByteArray();
        return bytes;
    });
}

void TemplateDocument::setFolder(const QString &folder)
{
    m_folder = folder;
}

void TemplateDocument::setPage(const QString &html)
{
    m_refused.clear();
    m_loaded.clear();
    setHtml(html);
    // The images a page names are asked for when it is laid out; asking for them here instead
    // reads each once and tells which were refused, without laying the page out a second time.
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextCharFormat format = part.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            // As in a layout: an image of a given size is first read when it is drawn.
            const QTextImageFormat image = format.toImageFormat();
            if (image.width() <= 0 || image.height() <= 0)
                resource(QTextDocument::ImageResource, QUrl(image.name()));
        }
    }
}

QVariant TemplateDocument::loadResource(int type, const QUrl &name)
{
    const QString key = QString::number(type) + u' ' + name.toString();
    const auto known = m_loaded.constFind(key);
    if (known != m_loaded.constEnd())
        return *known;
    QByteArray bytes;
    QString error;
    if (name.scheme() == QLatin1String("data")) {
        bytes = dataUrlBytes(name);
    } else if (!ReportTemplate::readResource(m_folder, name, &bytes, &error)) {
        m_refused << error;
        bytes.clear();
    }
    QVariant resource = asResource(type, bytes);
    m_loaded.insert(key, resource);
    return resource;
}

}  // namespace tavi
