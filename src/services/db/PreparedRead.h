#pragma once

#include "ResultTable.h"

#include <QVariantList>
#include <memory>
#include <optional>

namespace tavi::db {

/// A read-only statement prepared once (see `Engine::prepareReadOnly`), run with new parameter
/// values each time: what is prepared once is not parsed, converted and planned again.
class PreparedRead
{
public:
    virtual ~PreparedRead() = default;
    /// Runs the statement with `params` and fetches at most `maxRows` rows (all when negative);
    /// errors as `DbError`, an interrupt as `CancelledError`.
    virtual std::unique_ptr<ResultTable> run(const QVariantList &params, int maxRows = -1) = 0;
    /// The first row's first value as `run` stores it, or none without a row: a lookup needs no
    /// table.
    virtual std::optional<QVariant> firstValue(const QVariantList &params)
    {
        const std::unique_ptr<ResultTable> rows = run(params, 1);
        if (rows->rowCount() == 0 || rows->columnCount() == 0)
            return std::nullopt;
        return rows->column(0).value(0);
    }
};

}  // namespace tavi::db
