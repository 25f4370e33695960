/*
 * Formats numbers held in a QVariant with display patterns, working on decimal digits rather than
 * on doubles. A value becomes a Decimal (sign, digit string and point position) from an integer,
 * from a double written to fifteen significant digits, or from text. The constructor splits the
 * pattern into up to three sections and reads each into a Section once. format picks the section
 * by sign and zero, rounds the digits for it, then walks the section text, writing digits for
 * placeholders and copying everything else. A value that rounds to zero is formatted again as
 * plain zero, and showsAsZero reports that case.
 */
#include "NumberPattern.h"

#include <QStringList>
#include <cmath>

namespace tavi {

namespace {

// A decimal magnitude kept as digits: the value is 0.d1d2…dn × 10^point. Rounding works on these
// digits, so 2.675 rounds the way it reads and integers beyond 2^53 stay exact.
struct Decimal
{
    bool negative = false;
    QString digits;
    // Point position counted from the left of digits: "12345" with point 3 is 123.45, and "5" with
    // point -1 is 0.05.
    int point = 0;

    bool isZero() const { return digits.isEmpty(); }

    // Strips leading zeros, moving the point left for each, and trailing zeros, which leave the
    // value unchanged: "00120" at point 3 becomes "12" at point 1, still 1.2.
    void normalize()
    {
        qsizetype lead = 0;
        while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
            ++lead;
        digits.remove(0, lead);
        point -= int(lead);
        while (!digits.isEmpty() && digits.back() == QLatin1Char('0'))
            digits.chop(1);
        if (digits.isEmpty())
            point = 0;
    }

    // Keeps `keep` leading digits, rounding half away from zero.
    void roundToDigits(int keep)
    {
        if (digits.size() <= keep)
            return;
        // The first digit lies at least two places beyond the kept ones, so the value is below
        // half a unit and becomes zero.
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        // Only the first dropped digit decides. Since the sign is kept apart, this rounds half
        // away from zero: 2.675 ("2675", point 1) kept to three digits gives 2.68.
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            // Every kept digit was a 9: 9.99 ("999", point 1) kept to two digits becomes "1" at
            // point 2, which is 10.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++point;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
            }
        }
        normalize();
    }

    QChar digitAt(int index) const
    {
        return index >= 0 && index < digits.size() ? digits[index] : QLatin1Char('0');
    }
};

// Accepts an optional sign, ASCII digits with at most one point, and an optional exponent that
// must run to the end. For example, "-1.5e3" gives "15" at point 4, which is -1500. Any other
// trailing character, or a text without digits, gives nothing.
std::optional<Decimal> fromText(QString text)
{
    text = text.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        d.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            d.digits += c;
            if (!seenPoint)
                ++d.point;
            anyDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        // Exponents beyond ±4000 are refused, keeping the point and later rounding widths bounded.
        if (!ok || std::abs(exponent) > 4000)
            return std::nullopt;
        d.point += exponent;
        i = text.size();
    }
    if (i != text.size())
        return std::nullopt;
    d.normalize();
    return d;
}

std::optional<Decimal> fromVariant(const QVariant &value)
{
    Decimal d;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: {
        const qint64 v = value.toLongLong();
        d.negative = v < 0;
        // The magnitude is taken in unsigned arithmetic, so the most negative 64-bit value keeps
        // all its digits.
        d.digits = QString::number(d.negative ? 0 - quint64(v) : quint64(v));
        break;
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        d.digits = QString::number(value.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        // Fifteen significant digits, as the value reads everywhere else.
        const QString e = QString::number(std::fabs(v), 'e', 14);
        const qsizetype mark = e.indexOf(QLatin1Char('e'));
        d.negative = v < 0;
        d.digits = e.left(mark).remove(QLatin1Char('.'));
        // The mantissa has one digit before its point, so the point sits one past the written
        // exponent. 0.1 is written "1.00000000000000e-01", which gives point 0 and, after
        // normalize, the digits "1".
        d.point = e.mid(mark + 1).toInt() + 1;
        d.normalize();
        return d;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return fromText(value.toString());
    default:
        return std::nullopt;
    }
    d.point += d.digits.size();
    d.normalize();
    return d;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// The exponent mark "E+", "E-", "e+" or "e-" at position i.
bool isExponentAt(const QString &s, qsizetype i)
{
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size() &&
           (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

// Splits on ';' outside quotes and keeps the quote characters in the section text. A third ';'
// ends reading, so anything after it is dropped; an empty pattern gives one empty section.
QStringList splitSections(const QString &pattern)
{
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            if (sections.size() == 3)
                break;
            sections.append(QString());
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// What one section asks for; gathered before any digit is written.
struct Section
{
    QString text;
    int intPlaceholders = 0;
    // Integer digits that are always written, counted from the first 0 up to the point: "#,##0"
    // gives 1 and "000" gives 3.
    int minIntDigits = 0;
    int maxDecimals = 0;
    // Position of the last 0 after the point; fraction digits up to it are kept even when they are
    // zero.
    int minDecimals = 0;
    bool thousands = false;
    bool scientific = false;
    int exponentDigits = 0;

    bool hasPlaceholder() const { return intPlaceholders + maxDecimals > 0; }

    static Section read(const QString &text)
    {
        Section s;
        s.text = text;
        bool afterPoint = false;
        int firstZero = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (isQuote(c)) {
                const qsizetype close = text.indexOf(c, i + 1);
                i = close < 0 ? text.size() : close;
            } else if (isPlaceholder(c)) {
                if (afterPoint) {
                    ++s.maxDecimals;
                    if (c == QLatin1Char('0'))
                        s.minDecimals = s.maxDecimals;
                } else {
                    if (c == QLatin1Char('0') && firstZero < 0)
                        firstZero = s.intPlaceholders;
                    ++s.intPlaceholders;
                }
            } else if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',') && !afterPoint) {
                s.thousands = true;
            } else if (isExponentAt(text, i) && s.hasPlaceholder()) {
                s.scientific = true;
                for (i += 2; i < text.size() && text[i] == QLatin1Char('0'); ++i)
                    ++s.exponentDigits;
                break;
            }
        }
        // Example: "#,##0.0#" has four integer placeholders with the first 0 last, which gives
        // minIntDigits 1, maxDecimals 2 and minDecimals 1.
        if (firstZero >= 0)
            s.minIntDigits = s.intPlaceholders - firstZero;
        return s;
    }
};

// Rounds the magnitude for a section; returns the exponent written after "E".
int roundFor(Decimal &d, const Section &s)
{
    if (!s.scientific) {
        // Keeps the integer digits plus maxDecimals: 1234.567 ("1234567", point 4) with two
        // decimals keeps six digits and gives 1234.57.
        d.roundToDigits(d.point + s.maxDecimals);
        return 0;
    }
    if (d.isZero())
        return 0;
    // Rounding keeps the mantissa digits plus the decimals as significant digits, and the exponent
    // makes up the rest. 12345 under "0.00E+00" keeps "123" with exponent 5 - 1 = 4, written
    // 1.23E+04.
    const int mantissaDigits = std::max(s.intPlaceholders, 1);
    d.roundToDigits(mantissaDigits + s.maxDecimals);
    const int exponent = d.point - mantissaDigits;
    d.point = mantissaDigits;
    return exponent;
}

QString formatSection(Decimal d, const Section &s, bool minus)
{
    const int exponent = roundFor(d, s);

    QString intDigits;
    // A point of zero or less gives no integer digits; the minIntDigits padding below supplies the
    // zeros.
    for (int i = 0; i < d.point; ++i)
        intDigits += d.digitAt(i);
    QString fracDigits;
    for (int i = 0; i < s.maxDecimals; ++i)
        fracDigits += d.digitAt(d.point + i);
    // Optional '#' decimals drop trailing zeros, but not the ones a 0 requires.
    while (fracDigits.size() > s.minDecimals && fracDigits.back() == QLatin1Char('0'))
        fracDigits.chop(1);
    if (intDigits.size() < s.minIntDigits)
        intDigits = QString(s.minIntDigits - intDigits.size(), QLatin1Char('0')) + intDigits;
    // A number never vanishes: the count footer "共计#条记录" of an empty result shows 0.
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        intDigits = QStringLiteral("0");

    // Writes a sign only when the caller asks; the negative and zero sections write their own
    // text.
    QString out = minus ? QStringLiteral("-") : QString();
    const int digitCount = int(intDigits.size());
    auto putDigit = [&](int fromRight) {
        out += intDigits[digitCount - 1 - fromRight];
        // A separator follows each digit whose place from the right is a positive multiple of
        // three, so 1234567 under "#,##0" gives "1,234,567".
        if (s.thousands && fromRight > 0 && fromRight % 3 == 0)
            out += QLatin1Char(',');
    };
    auto putLeadingDigits = [&](int above) {
        for (int r = digitCount - 1; r >= above; --r)
            putDigit(r);
    };

    const QString &text = s.text;
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    bool afterExponent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isQuote(c)) {
            const qsizetype close = text.indexOf(c, i + 1);
            out += text.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? text.size() : close;
        } else if (afterExponent) {
            out += c;
        } else if (isPlaceholder(c) && !afterPoint) {
            // Digits beyond the placeholders all go to the first one.
            if (intIndex == 0)
                putLeadingDigits(s.intPlaceholders);
            // Placeholders align from the right: with four placeholders the first takes place 3
            // and the last takes place 0. A '#' beyond the digits writes nothing.
            const int fromRight = s.intPlaceholders - 1 - intIndex;
            if (fromRight < digitCount)
                putDigit(fromRight);
            ++intIndex;
        } else if (isPlaceholder(c)) {
            if (fracIndex < fracDigits.size())
                out += fracDigits[fracIndex];
            ++fracIndex;
        } else if (c == QLatin1Char('.')) {
            if (afterPoint)
                continue;
            afterPoint = true;
            // With no integer placeholders, the integer digits are written at the point. The point
            // itself appears only when some fraction digit does, so 12 under "0.##" gives "12".
            if (s.intPlaceholders == 0)
                putLeadingDigits(0);
            if (!fracDigits.isEmpty())
                out += QLatin1Char('.');
        } else if (c == QLatin1Char(',')) {
            continue;
        } else if (s.scientific && intIndex + fracIndex > 0 && isExponentAt(text, i)) {
            afterExponent = true;
            out += c;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (text[i + 1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            const QString e = QString::number(std::abs(exponent));
            out += QString(std::max<qsizetype>(s.exponentDigits - e.size(), 0), QLatin1Char('0'));
            out += e;
            i += 1 + s.exponentDigits;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// The sections of a pattern, each read once: positive, negative and zero.
struct NumberPattern::Sections
{
    Section read[3];
    // True for a section with any text; an absent section falls back to the first.
    bool present[3] = {false, false, false};
};

NumberPattern::NumberPattern(const QString &pattern)
{
    auto sections = std::make_shared<Sections>();
    const QStringList texts = splitSections(pattern);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        sections->read[i] = Section::read(texts[i]);
        sections->present[i] = !texts[i].isEmpty();
    }
    m_sections = std::move(sections);
}

NumberPattern::~NumberPattern() = default;

std::optional<QString> NumberPattern::format(const QVariant &value, const QString &pattern)
{
    return NumberPattern(pattern).format(value);
}

namespace {

// The section a number is shown with: negative, zero, or else the first.
int sectionOf(const Decimal &number, const bool *present)
{
    // A negative value that is zero (such as "-0") counts as zero, not as negative.
    if (number.negative && !number.isZero() && present[1])
        return 1;
    if (number.isZero() && present[2])
        return 2;
    return 0;
}

}  // namespace

bool NumberPattern::showsAsZero(const QVariant &value) const
{
    if (!m_sections->read[0].hasPlaceholder())
        return false;
    const std::optional<Decimal> number = fromVariant(value);
    if (!number || number->isZero())
        return false;
    Decimal rounded = *number;
    roundFor(rounded, m_sections->read[sectionOf(*number, m_sections->present)]);
    return rounded.isZero();
}

std::optional<QString> NumberPattern::format(const QVariant &value) const
{
    const Section &first = m_sections->read[0];
    // The first section must hold a placeholder even when another section is chosen.
    if (!first.hasPlaceholder())
        return std::nullopt;
    std::optional<Decimal> number = fromVariant(value);
    if (!number)
        return std::nullopt;
    const bool *present = m_sections->present;
    const int index = sectionOf(*number, present);
    const Section &chosen = m_sections->read[index];

    // A value that rounds to zero is shown as zero, without a sign.
    Decimal rounded = *number;
    roundFor(rounded, chosen);
    // Example: -0.001 under "0.00;(0.00)" rounds to zero in the negative section, so the first
    // section writes "0.00" with no parentheses or sign.
    if (rounded.isZero() && index != 2) {
        if (present[2])
            return formatSection(Decimal(), m_sections->read[2], false);
        return formatSection(Decimal(), first, false);
    }
    // The unrounded number is passed on; formatSection rounds it again for the same section.
    return formatSection(*number, chosen, number->negative && index == 0);
}

}  // namespace tavi
