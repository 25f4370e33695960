/*
 * Reads back the first worksheet of an .xlsx file so tests can check what an export wrote. read()
 * pulls each part out of the archive by running the external unzip, parses the shared strings,
 * styles and workbook, and then walks the sheet XML once to fill the public maps. Style indexes
 * from cells and columns are resolved through the lists built by readStyles into number formats,
 * bold flags and fill colours. Each read starts from a fresh object, so one instance can be reused
 * for several files.
 */
#pragma once

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

namespace tavi::test {

// The first sheet of an .xlsx workbook read back from its XML (through unzip): cell values with
// their types, number formats and boldness, the rows' outline, the column widths, merged ranges,
// frozen panes, the print setup and the sheet's name.
struct XlsxSheet
{
    // A missing cell reads as a default Cell: empty type and value, no format, not bold.
    struct Cell
    {
        // "n" number, "s" text (shared or inline), empty when the cell does not exist.
        QString type;
        // For shared and inline strings this is the text itself; otherwise it is the raw content
        // of <v>.
        QString value;
        // The number format code from the cell's style: @ for built-in id 49, empty for id 0.
        QString format;
        bool bold = false;
        // The fill colour as "RRGGBB"; empty without a fill.
        QString fill;
    };
    // A row's outline: its level, and whether it is hidden or marks a folded group.
    struct Row
    {
        // The outlineLevel attribute, which is 0 when absent.
        int level = 0;
        bool hidden = false;
        bool collapsed = false;
    };
    // Attributes are copied verbatim from the sheet, for example orientation "landscape", and are
    // empty when absent.
    struct PageSetup
    {
        QString orientation;
        QString paperSize;
        // Pages across and down a fitted printout; empty attributes when the sheet does not fit.
        QString fitToWidth;
        QString fitToHeight;
        // Set from fitToPage="1" on pageSetUpPr.
        bool fitToPage = false;
        // Rows repeated on every page, as "$1:$2".
        QString titleRows;
        // The text of oddFooter, with its codes left unparsed.
        QString footer;
    };

    // Resets every field, the private style tables included. Returns false when the sheet part
    // comes back empty, which happens when unzip finds no such part or cannot read the file.
    bool read(const QString &file)
    {
        *this = XlsxSheet();
        const QByteArray sheet = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        if (sheet.isEmpty())
            return false;
        // These parts must be read before the sheet walk, because <v> of a shared-string cell
        // indexes shared and cell styles resolve through the style tables.
        readShared(part(file, QStringLiteral("xl/sharedStrings.xml")));
        readStyles(part(file, QStringLiteral("xl/styles.xml")));
        readWorkbook(part(file, QStringLiteral("xl/workbook.xml")));
        QXmlStreamReader xml(sheet);
        // ref, type and style describe the last <c> seen, and the <v> or <t> elements that follow
        // are assigned to that cell.
        QString ref, type;
        int style = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                rows[a.value(QLatin1String("r")).toInt()] = {
                    a.value(QLatin1String("outlineLevel")).toInt(),
                    a.value(QLatin1String("hidden")) == QLatin1String("1"),
                    a.value(QLatin1String("collapsed")) == QLatin1String("1")};
                continue;
            }
            if (xml.name() == QLatin1String("col")) {
                const int min = a.value(QLatin1String("min")).toInt();
                const int max = a.value(QLatin1String("max")).toInt();
                // A <col> covers min..max, so each column in the range gets the same width and
                // format; for example, min 2 and max 4 fill columns 2, 3 and 4.
                for (int c = min; c <= max; ++c) {
                    widths[c] = a.value(QLatin1String("width")).toDouble();
                    columnFormats[c] = formatOf(a.value(QLatin1String("style")).toInt());
                }
            } else if (xml.name() == QLatin1String("c")) {
                ref = a.value(QLatin1String("r")).toString();
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
                // A missing t or t="n" means a number. Every other type, including s, inlineStr,
                // str and b, is recorded as text.
                cells[ref] = {type == QLatin1String("n") || type.isEmpty() ? QStringLiteral("n")
                                                                           : QStringLiteral("s"),
                              QString(), formatOf(style), boldOf(style), fillOf(style)};
            } else if (xml.name() == QLatin1String("v")) {
                const QString v = xml.readElementText();
                // For shared strings <v> is an index into shared, and an index out of range gives
                // an empty string.
                cells[ref].value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            } else if (xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
                // Inline strings keep their text in <t>; the type check limits this branch to
                // inlineStr cells.
                cells[ref].value = xml.readElementText();
            } else if (xml.name() == QLatin1String("mergeCell")) {
                merged << a.value(QLatin1String("ref")).toString();
            } else if (xml.name() == QLatin1String("pane")) {
                // Only a frozen pane sets frozenAt; a split pane leaves it empty.
                if (a.value(QLatin1String("state")) == QLatin1String("frozen"))
                    frozenAt = a.value(QLatin1String("topLeftCell")).toString();
            } else if (xml.name() == QLatin1String("pageSetUpPr")) {
                page.fitToPage = a.value(QLatin1String("fitToPage")) == QLatin1String("1");
            } else if (xml.name() == QLatin1String("pageSetup")) {
                page.orientation = a.value(QLatin1String("orientation")).toString();
                page.paperSize = a.value(QLatin1String("paperSize")).toString();
                page.fitToWidth = a.value(QLatin1String("fitToWidth")).toString();
                page.fitToHeight = a.value(QLatin1String("fitToHeight")).toString();
            } else if (xml.name() == QLatin1String("oddFooter")) {
                page.footer = xml.readElementText();
            }
        }
        return true;
    }

    Cell cell(const QString &ref) const { return cells.value(ref); }
    QString text(const QString &ref) const { return cells.value(ref).value; }
    // Highest row number that holds a cell.
    int lastRow() const
    {
        // Strips each key's column letters and keeps the largest row number, or returns 0 when
        // there are no cells. For example, keys B7 and AA12 give 12.
        int last = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            QString digits = it.key();
            digits.remove(0, digits.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
            last = qMax(last, digits.toInt());
        }
        return last;
    }

    QMap<QString, Cell> cells;
    QMap<int, Row> rows;
    // Widths as the file stores them: characters of 7 pixels plus 5 pixels of padding, in 1/256.
    QMap<int, double> widths;
    // The number format of each column's style, keyed by column number as in widths.
    QMap<int, QString> columnFormats;
    // Merged ranges as "A1:C1".
    QStringList merged;
    // The first cell below and right of a frozen pane; empty when nothing is frozen.
    QString frozenAt;
    PageSetup page;
    // The name of the first <sheet> in workbook.xml.
    QString name;

private:
    // Runs unzip -p to stream one archive member to standard output. It waits for unzip to finish,
    // up to QProcess's default 30-second timeout, and returns whatever was written, which is empty
    // if the member or the tool is missing.
    static QByteArray part(const QString &file, const QString &name)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        unzip.waitForFinished();
        return unzip.readAllStandardOutput();
    }
    // Collects each <t> text, in document order, into shared.
    void readShared(const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                shared << xml.readElementText();
        }
    }
    // Builds lists from styles.xml: number-format codes by id, one bold flag per <font>, one RGB
    // value per <fill>, and, per cellXfs <xf>, its numFmtId, fontId and fillId. The in* flags
    // limit each match to its section, since <xf> also appears outside cellXfs. Each fgColor rgb
    // keeps only its last six characters, so FFFF0000 becomes FF0000.
    void readStyles(const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        bool inCellXfs = false;
        bool inFonts = false;
        bool inFills = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (xml.isEndElement() && xml.name() == QLatin1String("fonts"))
                inFonts = false;
            if (xml.isEndElement() && xml.name() == QLatin1String("fills"))
                inFills = false;
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                numFmts[a.value(QLatin1String("numFmtId")).toInt()] =
                    a.value(QLatin1String("formatCode")).toString();
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (xml.name() == QLatin1String("fonts"))
                inFonts = true;
            else if (xml.name() == QLatin1String("fills"))
                inFills = true;
            else if (inFills && xml.name() == QLatin1String("fill"))
                fills.push_back(QString());
            else if (inFills && xml.name() == QLatin1String("fgColor") && !fills.empty())
                fills.back() = a.value(QLatin1String("rgb")).toString().right(6);
            else if (inFonts && xml.name() == QLatin1String("font"))
                boldFonts.push_back(false);
            else if (inFonts && xml.name() == QLatin1String("b"))
                boldFonts.back() = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                // An element's position in these three lists is the style index s that cells and
                // columns refer to.
                xfFormats.push_back(a.value(QLatin1String("numFmtId")).toInt());
                xfFonts.push_back(a.value(QLatin1String("fontId")).toInt());
                xfFills.push_back(a.value(QLatin1String("fillId")).toInt());
            }
        }
    }
    void readWorkbook(const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("sheet") && name.isEmpty()) {
                name = xml.attributes().value(QLatin1String("name")).toString();
            } else if (xml.name() == QLatin1String("definedName") &&
                       xml.attributes().value(QLatin1String("name")) ==
                           QLatin1String("_xlnm.Print_Titles")) {
                const QString ref = xml.readElementText();
                // Keeps the part after the last !, dropping the sheet name, so Sheet1!$1:$2 gives
                // $1:$2.
                page.titleRows = ref.mid(ref.lastIndexOf(QLatin1Char('!')) + 1);
            }
        }
    }
    // A style or font index out of range gives false.
    bool boldOf(int style) const
    {
        if (style < 0 || style >= int(xfFonts.size()))
            return false;
        const int font = xfFonts[size_t(style)];
        return font >= 0 && font < int(boldFonts.size()) && boldFonts[size_t(font)];
    }
    QString fillOf(int style) const
    {
        if (style < 0 || style >= int(xfFills.size()))
            return QString();
        const int fill = xfFills[size_t(style)];
        return fill >= 0 && fill < int(fills.size()) ? fills[size_t(fill)] : QString();
    }
    QString formatOf(int style) const
    {
        if (style < 0 || style >= int(xfFormats.size()))
            return QString();
        const int id = xfFormats[size_t(style)];
        // The built-in formats the export can ask for.
        if (id == 49)
            return QStringLiteral("@");
        // Other ids come from the custom numFmt entries, or else fall back to the id as text, so
        // built-in 14 reads as "14".
        return id == 0 ? QString() : numFmts.value(id, QString::number(id));
    }

    // Private tables filled by readShared and readStyles, indexed as the XML numbers them.
    QStringList shared;
    QMap<int, QString> numFmts;
    std::vector<int> xfFormats;
    std::vector<int> xfFonts;
    std::vector<int> xfFills;
    std::vector<QString> fills;
    std::vector<bool> boldFonts;
};

}  // namespace tavi::test
