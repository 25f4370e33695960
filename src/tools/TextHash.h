#pragma once

#include <QString>
#include <functional>
#include <string_view>

namespace tavi {

/// A hash of a text's UTF-16 units for unordered maps keyed by texts read from a result. Qt's
/// seeded text hash takes about 250 ns a short text on some processors, which a chart or a
/// lookup pays for every row.
struct TextHash
{
    size_t operator()(const QString &text) const noexcept
    {
        return std::hash<std::u16string_view>{}(std::u16string_view(
            reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
    }
};

}  // namespace tavi
