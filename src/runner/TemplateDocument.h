#pragma once

#include <QHash>
#include <QStringList>
#include <QTextDocument>

namespace tavi {

/// A template report's page: loads images and style sheets only from the templates' folder,
/// through `ReportTemplate::readResource`, and keeps the reasons of what it refused.
class TemplateDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit TemplateDocument(QObject *parent = nullptr);

    /// The folder the page's resources come from; relative names are taken from it.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }
    /// Replaces the page, forgetting earlier refusals, and lays it out so that everything it
    /// loads is asked for now.
    void setPage(const QString &html);
    /// Why each resource asked for since the last page was not loaded.
    const QStringList &refused() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_folder;
    /// What the page asked for, by kind and name: each is read once.
    QHash<QString, QVariant> m_loaded;
    QStringList m_refused;
};

}  // namespace tavi
