#pragma once

#include "SqlLexer.h"

#include <QString>

namespace tavi {

/// Why a text is not one query that only reads (a second statement, a first word other than
/// SELECT or WITH, or a word that writes or runs commands, such as INTO, EXEC or DROP, outside
/// literals and comments). Empty when it is one. Decided on the words alone, for a server whose
/// engine cannot tell; a query that passes may still be refused by the engine.
QString sqlReadOnlyQueryError(const QString &sql, SqlDialect dialect);

/// The table a query reads from: the name after its first FROM outside parentheses, literals,
/// names and comments, unquoted, the last part of a qualified name. Empty when that FROM is
/// followed by a parenthesised query or there is none.
QString sqlFromTable(const QString &sql, SqlDialect dialect);

}  // namespace tavi
