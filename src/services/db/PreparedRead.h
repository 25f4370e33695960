#pragma once

#include "ResultTable.h"

#include <QVariantList>
#include <memory>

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
};

}  // namespace tavi::db
