#pragma once

#include "services/db/PreparedRead.h"
#include "services/db/Recordset.h"
#include "services/db/Transaction.h"
#include "tools/TextHash.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavi {

/// Shown texts of lookup columns. A grid asks for a cell's text on every repaint, so each
/// template and value is looked up once per run and remembered until `clear`. A template whose
/// value stands where a parameter can is prepared once and run per value.
class LookupCache
{
public:
    /// While one lives, the lookups share one read transaction (a sort by a lookup column reads
    /// every row's text); it is opened by the first lookup that reaches the database.
    class Batch
    {
    public:
        explicit Batch(LookupCache &cache);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        LookupCache &m_cache;
    };

    /// The remembered texts of one template. It lives as long as its cache (`clear` empties
    /// it), so a column resolves it once and keeps it.
    class Table
    {
        friend class LookupCache;
        // Where the value goes: a number in code, or the text of a literal with the value
        // between its pieces.
        struct Slot
        {
            bool number = false;
            QStringList pieces;
        };
        enum class Plan
        {
            Unknown,
            Prepared,
            WrittenOut,
        };

        QString m_template;
        // Whole numbers show as their digits: keyed by number, the text is made on a miss only.
        QHash<qint64, QString> m_byNumber;
        std::unordered_map<QString, QString, TextHash> m_byText;
        Plan m_plan = Plan::Unknown;
        std::unique_ptr<db::PreparedRead> m_prepared;
        const db::Engine *m_preparedOn = nullptr;
        std::vector<Slot> m_slots;
        bool m_decrypt = false;
    };

    LookupCache();
    ~LookupCache();

    /// The table of a template, made on first use.
    Table &table(const QString &lookupTemplate);
    /// `LookupFieldText` through a table resolved beforehand.
    QString LookupFieldText(Table &table, const QVariant &value);
    /// The text for a whole number, read by a column that stores its values as integers.
    QString numberText(Table &table, qint64 number);

    /// The text a lookup column shows for a value: empty for an empty value; the value
    /// decrypted for the template "DESDECRY"; otherwise the first column of the first row of
    /// the template with "{1}" replaced by the value (decrypted when the template holds
    /// "DESDECRY:"). A failing statement gives empty text and is kept as `error`.
    QString LookupFieldText(const QString &lookupTemplate, const QVariant &value);

    /// Forgets every remembered text (a new run may find other data) and the error.
    void clear();
    /// The database's text of the first lookup that failed since `clear`: the cells it left
    /// empty are not data, and the run must say so.
    const QString &error() const { return m_error; }
    /// Texts worked out since construction, remembered ones not counted.
    int lookupCount() const { return m_lookups; }

private:
    /// `number` is the value as a whole number when the caller has it: its digits need no
    /// parsing back.
    QString lookUp(Table &table, const QString &value, std::optional<qint64> number = {});
    QString lookUpPrepared(Table &table, const QString &value, std::optional<qint64> number);
    QString lookUpWrittenOut(const QString &lookupTemplate, const QString &value);
    void plan(Table &table);
    void beginReading();
    void keepError(const QString &message);
    QString textOf(Table &table, const QString &value);
    static std::optional<QString> withValue(const QString &lookupTemplate, const QString &value);
    static bool parameterise(Table &table, QString *sql);

    db::Recordset m_query;
    std::vector<std::unique_ptr<Table>> m_tables;
    QHash<QString, Table *> m_tableOf;
    int m_lookups = 0;
    QString m_error;
    int m_batches = 0;
    std::unique_ptr<db::Transaction> m_reading;
};

}  // namespace tavi
