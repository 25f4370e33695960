/*
 * Parses a byte-encoded expression into a flat node tree and evaluates it on demand. SetExpression
 * stores the text and drops any old tree, Parse builds the nodes with ExprTreeBuilder, and
 * Evaluate walks them from node 0 through valueOf, operatorValue and literalValue. One name table,
 * filled in the constructor, holds both operator words and functions, each tagged with its kind in
 * the top byte. Variables live in a second table and take precedence over function names. The
 * depth counter shared by all recursive evaluation limits nesting.
 */
#include "TExprParser.h"

#include "EvalError.h"
#include "ExprTreeBuilder.h"
#include "Gbk.h"
#include "NumberText.h"

#include <QElapsedTimer>
#include <cmath>

namespace tavi {

namespace {

// Deep enough for any expression of a few hundred characters; deeper trees are refused
// rather than risking the stack.
constexpr int kMaxDepth = 256;

// These kinds go in the top byte of each name-table entry, so a lookup tells an operator word from
// a function.
constexpr int kOperatorWord = 1;
constexpr int kFunction = 3;

bool isAscii(QByteArrayView bytes)
{
    // Any byte at 0x80 or above marks the text as non-ASCII, which sends upperName down its
    // code-page path.
    for (const char c : bytes) {
        if (static_cast<quint8>(c) >= 0x80)
            return false;
    }
    return true;
}

// Trimmed and in upper case: a-z, and the letters of the code page that have an upper-case
// form in it (full-width, Greek, Cyrillic).
QByteArray upperName(QByteArrayView name)
{
    QByteArray bytes = name.toByteArray().trimmed();
    // Non-ASCII text is upper-cased character by character only when decoding and re-encoding
    // gives back the same bytes.
    if (!isAscii(bytes)) {
        const QString text = Gbk::decode(bytes);
        if (Gbk::encode(text) == bytes) {
            QString upper = text;
            for (QChar &ch : upper) {
                const QChar u = ch.toUpper();
                // A character is replaced only if its upper-case form can be encoded, so a letter
                // whose upper case the code page lacks stays as it is instead of turning into "?".
                if (u != ch && Gbk::encode(QString(u)) != "?")
                    ch = u;
            }
            return Gbk::encode(upper);
        }
    }
    // This byte scan runs for ASCII text and for bytes that do not survive the decode round trip.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A trail byte can fall in the a-z range, so skipping it keeps the scan from changing part
        // of a double-byte character.
        if (static_cast<quint8>(c) >= 0x81)
            ++i;  // keep the trail byte of a double-byte character as it is
        else if (c >= 'a' && c <= 'z')
            bytes[i] = static_cast<char>(c - 'a' + 'A');
    }
    return bytes;
}

struct Registration
{
    const char *name;
    int code;
};

constexpr Registration kOperatorWords[] = {
    {"Add", 1},     {"Sub", 2},   {"Mul", 3},   {"Div", 4},       {"Plus", 5},      {"Minus", 6},
    {"Mod", 7},     {"FDiv", 8},  {"Not", 9},   {"IfThen", 10},   {"StrCat", 13},   {"Assign", 14},
    {"大于", 17},   {"小于", 18}, {"等于", 19}, {"大于等于", 20}, {"小于等于", 21}, {"不等于", 22},
    {"IsNull", 23}, {"And", 29},  {"Or", 30},   {"Xor", 31},      {"End", 32},
};

constexpr Registration kFunctions[] = {
    {"now", 1},    {"tick", 2}, {"case", 3}, {"switch", 3}, {"if", 4},
    {"ifthen", 4}, {"int", 5},  {"frac", 6}, {"str", 7},    {"pi", 8},
};

class DepthGuard
{
public:
    explicit DepthGuard(int &depth) : m_depth(depth)
    {
        if (m_depth >= kMaxDepth)
            throw EvalError(QStringLiteral("Expression nested too deeply"));
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

[[noreturn]] void numberOutOfRange(const QByteArray &text)
{
    throw EvalError(QStringLiteral("Number out of range: ") + QString::fromLatin1(text));
}

}  // namespace

// Operator words are re-encoded from UTF-8 into the code page so their keys match the bytes of a
// parsed expression. Function names are ASCII and are used as they are.
TExprParser::TExprParser()
{
    // The second registration of IFTHEN wins: it is a function, the operator is only "?".
    for (const Registration &r : kOperatorWords)
        m_identifiers.Put(upperName(Gbk::encode(QString::fromUtf8(r.name))),
                          (kOperatorWord << 24) | r.code);
    for (const Registration &r : kFunctions)
        m_identifiers.Put(upperName(r.name), (kFunction << 24) | r.code);
}

void TExprParser::SetExpression(const QByteArray &expression)
{
    m_expression = expression;
    m_nodes.clear();
}

int TExprParser::Parse()
{
    // The builder sees a name as an operator only if it is an operator word with code 1 to 32. The
    // code is cast straight to ExprOp, so those numbers must match the enum values.
    ExprTreeBuilder builder(m_expression, [this](QByteArrayView name) {
        const Identifier id = LookupIdentifier(name);
        return id.kind == kOperatorWord && id.code >= 1 && id.code <= 32
                   ? static_cast<ExprOp>(id.code)
                   : ExprOp::None;
    });
    m_nodes = builder.build();
    return static_cast<int>(m_nodes.size());
}

Variant TExprParser::Evaluate()
{
    // Until Parse has produced at least two nodes, this returns an empty Variant without
    // evaluating anything.
    if (m_nodes.size() < 2)
        return {};
    return valueOf(0);
}

TExprParser::Identifier TExprParser::LookupIdentifier(QByteArrayView name) const
{
    const QByteArray key = upperName(name);
    qint32 packed = 0;
    if (key.isEmpty() || !m_identifiers.TryGetValue(key, packed))
        return {};
    // Worked example: "if" is stored as (3 << 24) | 4, which is 0x03000004. It unpacks to kind 3
    // (function) and code 4.
    return {(packed >> 24) & 0xFF, packed & 0xFFFFFF};
}

Variant TExprParser::GetVariable(QByteArrayView name)
{
    const QByteArray key = upperName(name);
    if (!key.isEmpty() && m_variables.HasKey(key))
        return m_variables.Get(key);
    // A name that is not a variable is tried as a function with no arguments, so a bare "pi" gives
    // the constant. A variable with the same name shadows the function. An unknown name gives an
    // empty Variant.
    return CallFunction(name, {});
}

void TExprParser::SetVariable(QByteArrayView name, const Variant &value)
{
    const QByteArray key = upperName(name);
    // A name that trims to nothing is silently ignored.
    if (!key.isEmpty())
        m_variables.Put(key, value);
}

Variant TExprParser::CallFunction(QByteArrayView name, const std::vector<int> &args)
{
    const Identifier id = LookupIdentifier(name);
    return id.kind == kFunction ? EvalFunction(id.code, args) : Variant();
}

QByteArray TExprParser::nodeText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_nodes.size()))
        return {};
    const TExprNode &node = m_nodes[index];
    // Node Start is 1-based. For example, Start 1 with Length 3 gives the first three bytes of the
    // expression.
    return m_expression.mid(node.Start - 1, node.Length);
}

Variant TExprParser::EvalFunction(int code, const std::vector<int> &args)
{
    switch (code) {
    case 1:
        return Variant::fromDateTime(m_now ? m_now() : QDateTime::currentDateTime());
    case 2: {
        QElapsedTimer timer;
        timer.start();
        // The result is the reference clock's milliseconds truncated to 32 bits, so it wraps
        // around.
        return Variant::fromUInt(static_cast<quint32>(timer.msecsSinceReference()));
    }
    case 3:
        return caseValue(args);
    case 4:
        // Only the chosen branch is evaluated. If the condition is false and there is no third
        // argument, the result is empty.
        if (args.size() < 2)
            return {};
        if (valueOf(args[0]).isTrue())
            return valueOf(args[1]);
        return args.size() >= 3 ? valueOf(args[2]) : Variant();
    case 5:
        if (args.empty())
            return {};
        return Variant::fromDouble(std::trunc(valueOf(args[0]).toDouble()));
    case 6: {
        if (args.empty())
            return {};
        const double d = valueOf(args[0]).toDouble();
        return Variant::fromDouble(d - std::trunc(d));
    }
    case 7: {
        if (args.empty())
            return {};
        const Variant v = valueOf(args[0]);
        // An empty or null first argument falls back to the text of the second argument, or to
        // empty text if there is none.
        if (!v.isEmpty() && !v.isNull())
            return Variant::fromText(v.toText());
        return Variant::fromText(args.size() >= 2 ? valueOf(args[1]).toText() : QByteArray());
    }
    case 8:
        return Variant::fromDouble(3.1415926535897932385);
    default:
        return {};
    }
}

Variant TExprParser::caseValue(const std::vector<int> &args)
{
    Variant result;
    for (const int arg : args) {
        const TExprNode &node = m_nodes[arg];
        // A Colon argument is a condition:value branch, and the first one whose condition is true
        // ends the search. Any other argument becomes the fallback result. For example, with
        // branches that are both false and a final "c", the result is "c". A colon with fewer than
        // two children clears the fallback.
        if (node.Kind == ExprNodeKind::Operator && node.Op == ExprOp::Colon) {
            const std::vector<int> branch = childrenOf(node);
            if (branch.size() < 2)
                result = Variant();
            else if (valueOf(branch[0]).isTrue())
                return valueOf(branch[1]);
        } else {
            result = valueOf(arg);
        }
    }
    return result;
}

Variant TExprParser::valueOf(int index)
{
    if (index < 0 || index >= static_cast<int>(m_nodes.size()))
        return {};
    // The guard throws once 256 levels are active. Its destructor restores the count even when
    // evaluation throws.
    const DepthGuard guard(m_depth);
    const TExprNode &node = m_nodes[index];
    switch (node.Kind) {
    case ExprNodeKind::Operand:
        return literalValue(node);
    case ExprNodeKind::Operator:
        return operatorValue(node);
    default:
        return {};
    }
}

Variant TExprParser::literalValue(const TExprNode &node)
{
    const QByteArray text = nodeText(node.Index);
    qint64 integer = 0;
    double real = 0;
    switch (node.ValueKind) {
    case ExprValueKind::Variable:
        return GetVariable(text);
    case ExprValueKind::Integer:
        switch (NumberText::parseInteger(text, integer)) {
        case NumberText::Outcome::Ok:
            // A value that fits in 32 bits becomes an Int. For example, 3000000000 does not fit
            // and becomes an Int64.
            return integer == static_cast<qint32>(integer)
                       ? Variant::fromInt(static_cast<qint32>(integer))
                       : Variant::fromInt64(integer);
        case NumberText::Outcome::OutOfRange:
            numberOutOfRange(text);
        case NumberText::Outcome::Invalid:
            // Text that is not a valid integer gives an empty Variant here, while the long-integer
            // and float cases below give zero. Out-of-range text throws in all three cases.
            return {};
        }
        return {};
    case ExprValueKind::LongInteger:
        switch (NumberText::parseInteger(text, integer)) {
        case NumberText::Outcome::Ok:
            return Variant::fromInt64(integer);
        case NumberText::Outcome::OutOfRange:
            numberOutOfRange(text);
        case NumberText::Outcome::Invalid:
            return Variant::fromInt64(0);
        }
        return {};
    case ExprValueKind::Float:
        switch (NumberText::parseFloat(text, real)) {
        case NumberText::Outcome::Ok:
            return Variant::fromDouble(real);
        case NumberText::Outcome::OutOfRange:
            numberOutOfRange(text);
        case NumberText::Outcome::Invalid:
            return Variant::fromDouble(0);
        }
        return {};
    case ExprValueKind::String:
        return Variant::fromText(node.Text);
    case ExprValueKind::None:
        break;
    }
    return {};
}

Variant TExprParser::operatorValue(const TExprNode &node)
{
    const std::vector<int> ops = childrenOf(node);
    const size_t count = ops.size();
    switch (node.Op) {
    case ExprOp::Add:
    case ExprOp::Sub:
    case ExprOp::Mul: {
        if (count < 1)
            return {};
        // Extra operands fold from the left, so three operands to Sub compute (a - b) - c.
        Variant value = valueOf(ops[0]);
        for (size_t i = 1; i < count; ++i) {
            const Variant next = valueOf(ops[i]);
            value = node.Op == ExprOp::Add   ? value.add(next)
                    : node.Op == ExprOp::Sub ? value.subtract(next)
                                             : value.multiply(next);
        }
        return value;
    }
    case ExprOp::Group: {
        Variant value;
        // Every child is evaluated for its side effects, such as assignments, and only the last
        // value is kept.
        for (const int op : ops)
            value = valueOf(op);
        return value;
    }
    case ExprOp::StrCat: {
        if (count < 1)
            return {};
        Variant value = valueOf(ops[0]);
        for (size_t i = 1; i < count; ++i)
            value = Variant::fromText(value.toText() + valueOf(ops[i]).toText());
        return value;
    }
    case ExprOp::And:
    case ExprOp::Or:
    case ExprOp::Xor: {
        if (count < 1)
            return {};
        Variant value = valueOf(ops[0]);
        for (size_t i = 1; i < count; ++i) {
            const Variant next = valueOf(ops[i]);
            if (node.Op == ExprOp::Xor) {
                value = Variant::fromBool(value.isTrue() != next.isTrue());
                continue;
            }
            // And multiplies its operands and Or combines them with bitOr. Any true result
            // collapses to byte 1, so 2 And 3 gives 1 rather than 6. A false result keeps its own
            // value.
            const Variant combined =
                node.Op == ExprOp::And ? value.multiply(next) : value.bitOr(next);
            value = combined.isTrue() ? Variant::fromByte(1) : combined;
        }
        return value;
    }
    case ExprOp::Div:
    case ExprOp::Mod:
    case ExprOp::FDiv: {
        if (count < 2)
            return {};
        const Variant left = valueOf(ops[0]);
        const Variant right = valueOf(ops[1]);
        // Only the first two operands count. Div calls intDivide and FDiv calls divide.
        return node.Op == ExprOp::Div   ? left.intDivide(right)
               : node.Op == ExprOp::Mod ? left.modulo(right)
                                        : left.divide(right);
    }
    case ExprOp::Greater:
    case ExprOp::Less:
    case ExprOp::Equal:
    case ExprOp::GreaterEqual:
    case ExprOp::LessEqual:
    case ExprOp::NotEqual: {
        if (count < 2)
            return {};
        // If the two values are unordered, every test gives false except NotEqual, which gives
        // true.
        const std::partial_ordering order = valueOf(ops[0]).compare(valueOf(ops[1]));
        switch (node.Op) {
        case ExprOp::Greater:
            return Variant::fromBool(order == std::partial_ordering::greater);
        case ExprOp::Less:
            return Variant::fromBool(order == std::partial_ordering::less);
        case ExprOp::Equal:
            return Variant::fromBool(order == std::partial_ordering::equivalent);
        case ExprOp::GreaterEqual:
            return Variant::fromBool(order == std::partial_ordering::greater ||
                                     order == std::partial_ordering::equivalent);
        case ExprOp::LessEqual:
            return Variant::fromBool(order == std::partial_ordering::less ||
                                     order == std::partial_ordering::equivalent);
        default:
            return Variant::fromBool(order != std::partial_ordering::equivalent);
        }
    }
    case ExprOp::Plus:
    case ExprOp::Minus:
    case ExprOp::Not:
    case ExprOp::IsNull: {
        if (count < 1)
            return {};
        const Variant value = valueOf(ops[0]);
        switch (node.Op) {
        case ExprOp::Plus:
            return value.absolute();
        case ExprOp::Minus:
            return value.negate();
        case ExprOp::Not:
            // Not is true only when the value compares equal to integer 0.
            return Variant::fromBool(value.compare(Variant::fromInt(0)) ==
                                     std::partial_ordering::equivalent);
        default:
            return Variant::fromBool(value.isNull() || value.isEmpty());
        }
    }
    case ExprOp::IfThen: {
        if (count < 2)
            return {};
        const Variant condition = valueOf(ops[0]);
        // A text must spell a number; a fraction counts as true, like any value that is not 0.
        const bool chosen = condition.isText() ? condition.toDouble() != 0 : condition.isTrue();
        const TExprNode &second = m_nodes[ops[1]];
        // Without a Colon second operand there is only one alternative, so a false condition
        // yields an empty Variant.
        const std::vector<int> alternatives =
            second.Kind == ExprNodeKind::Operator && second.Op == ExprOp::Colon
                ? childrenOf(second)
                : std::vector<int>{ops[1]};
        const size_t pick = chosen ? 0 : 1;
        return pick < alternatives.size() ? valueOf(alternatives[pick]) : Variant();
    }
    case ExprOp::Assign: {
        if (count < 2)
            return {};
        QByteArray name;
        // The target name comes, in order, from a variable operand's text, from a literal's stored
        // text, or from the evaluated operand's text. This allows indirect assignment.
        if (isVariableOperand(ops[0]))
            name = nodeText(ops[0]);
        else if (!m_nodes[ops[0]].Text.isEmpty())
            name = m_nodes[ops[0]].Text;
        else
            name = valueOf(ops[0]).toText();
        Variant value = valueOf(ops[1]);
        SetVariable(name, value);
        // The assigned value is also the result, so assignments can be chained or used inside
        // other expressions.
        return value;
    }
    case ExprOp::Call:
        return CallFunction(nodeText(node.Index), ops);
    case ExprOp::Bracket:
        if (count < 1)
            return {};
        // Evaluating the operand makes the variable name computed, so this reads a variable whose
        // name is held in another value.
        return GetVariable(isVariableOperand(ops[0]) ? nodeText(ops[0]) : valueOf(ops[0]).toText());
    case ExprOp::Index: {
        const Variant text = GetVariable(nodeText(node.Index));
        if (!text.isText() || count < 1)
            return {};
        // The position is 1-based and truncated. For example, "abc" with 2.7 gives "b". Positions
        // below 1 or past the end give an empty Variant.
        const double position = std::trunc(valueOf(ops[0]).toDouble());
        if (position < 1 || position > static_cast<double>(text.text().size()))
            return {};
        return Variant::fromText(text.text().mid(static_cast<qsizetype>(position) - 1, 1));
    }
    default:
        return {};
    }
}

std::vector<int> TExprParser::childrenOf(const TExprNode &node) const
{
    std::vector<int> children;
    const int size = static_cast<int>(m_nodes.size());
    // Index 0 is the root and ends the chain. Capping the count at the number of nodes stops a
    // sibling cycle from looping forever.
    for (int c = node.FirstChild; c > 0 && c < size && static_cast<int>(children.size()) < size;
         c = m_nodes[c].NextSibling)
        children.push_back(c);
    return children;
}

bool TExprParser::isVariableOperand(int index) const
{
    const TExprNode &node = m_nodes[index];
    return node.Kind == ExprNodeKind::Operand && node.ValueKind == ExprValueKind::Variable;
}

}  // namespace tavi
