#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tavi::fuzz {

/// Reads a fuzzer's bytes as a few choices followed by texts separated by NUL bytes, so that
/// one input can drive a pattern and a value, or a statement and several parameter values.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {}

    /// The next byte as a choice; 0 when the input is used up.
    uint8_t choice() { return m_at < m_bytes.size() ? uint8_t(m_bytes[m_at++]) : 0; }
    /// The bytes up to the next NUL (or the end), which is consumed.
    QByteArray part()
    {
        const qsizetype end = m_bytes.indexOf('\0', m_at);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        const QByteArray out = m_bytes.mid(m_at, stop - m_at);
        m_at = end < 0 ? m_bytes.size() : end + 1;
        return out;
    }
    QString text() { return QString::fromUtf8(part()); }
    /// Everything not read yet.
    QByteArray rest()
    {
        const QByteArray out = m_bytes.mid(m_at);
        m_at = m_bytes.size();
        return out;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

}  // namespace tavi::fuzz
