#include "ArchiveWorkbook.h"

#include "ArchiveRows.h"
#include "ZipMemberStream.h"
#include "platform/CzechFormat.h"
#include "platform/FileReplace.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"
#include "reports/ReportRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace archive {

namespace {

using namespace reports;

enum Rule { Copy, CopyDate, Number, WholeNumber, Date, Cleaned, Piece };
enum Kind { Text, Memo, DateKind, Double, Integer };

struct WorkbookField {
    const char* name;
    Column column;
    Rule rule;
    int piece = 0;   // 1 to 8 for Piece
};

const WorkbookField kFields[] = {
    {"Číslo_revize", lblRevizeCislo, Copy},
    {"Druh_revize", DruhRevize, Copy},
    {"Datum_revize", lblRevizeDne, CopyDate},
    {"Název_TNS", lblNazevTNS, Copy},
    {"Výrobní_čílso_TNS", lblTNSVyrCis, Copy},
    {"Rok_výroby_TNS", lblTNSRokVyr, Copy},
    {"Objem_TNS_v_L", lblTNSObjem, Number},
    {"Nejvyšší_pracovní_přetlak_TNS_v_MPa", lblTNSMaxPracPretlak, Copy},
    {"Zkušební_přetlak_TNS_v_MPa", lblTNSMaxZkusPretlak, Copy},
    {"Pracovní_látka", lblTNSPracLatka, Copy},
    {"Nejvyšší_pracovní_teplota", lblTNSNejPracTeplota, Copy},
    {"Manometr_výrobní_číslo", lblMMVyrCis, Copy},
    {"Manometr_umístění", lblMMUmisteni, Copy},
    {"Manometr_třída_přesnosti", lblMMTridaPresnosti, Number},
    {"Manometr_rozsah", lblMMRozsah, Copy},
    {"Manometr_průměr_pouzdra", lblMMPrumPouzdra, WholeNumber},
    {"Manometr_označená_min_a_max_hodnota", lblMMMinMaxHodn, Copy},
    {"Teploměr_výrobní_číslo", lblTMVyrCis, Copy},
    {"Teploměr_umístění", lblTMUmisteni, Copy},
    {"Teploměr_rozsah", lblTMRozsah, Copy},
    {"Teploměr_označená_min_a_max_hodnota", lblTMOznMaxHodnota, Copy},
    {"Pojistný_ventil_výrobní_číslo", lblPVVyrCis, Copy},
    {"Pojistný_ventil_umístění", lblPVUmisteni, Copy},
    {"Pojistný_ventil_rozsah", lblPVRozsah, Copy},
    {"Pojistný_ventil_označená_min_a_max_hodnota", lblPVOznMaxHodnota, Copy},
    {"Hladinoměr_výrobní_číslo", lblHMVyrCis, Copy},
    {"Hladinoměr_umístění", lblHMUmisteni, Copy},
    {"Hladinoměr_označená_min_a_max_hladina", lblHMMinMaxHodnota, Copy},
    {"Hladinoměr_typ", lblHMTyp, Copy},
    {"Uzavírací_armatura_umístění", lblUAUmisteni, Copy},
    {"Uzavírací_armatura_DN_a_PN", lblUADNPN, Copy},
    {"Odkalovací_armatura_DN_a_PN", lblOADNPN, Copy},
    {"Firma_název", lblFirmaNazev, Copy},
    {"Firma_město", lblFirmaPSCMesto, Copy},
    {"Firma_IČO_a_DIČ", lblFirmaICODIC, Copy},
    {"Revize_číslo", lblRevizeCislo, Copy},
    {"Datum_revize_2", lblRevizeDne, CopyDate},
    {"Dorvak", lblRevizeRevizak, Copy},
    {"Osvědčení", lblRevizeOsvedceni, Copy},
    {"Provozovatel_název", lblProvozovatelNazev, Copy},
    {"Provozovatel_adresa", lblProvozovatelAdresa, Copy},
    {"Provozovatel_město", lblProvozovatelPSCMesto, Copy},
    {"Provozovatel_IČO", lblProvozovatelICO, Copy},
    {"Středisko_název", lblStrediskoNazev, Copy},
    {"Středisko_město", lblStrediskoMesto, Copy},
    {"Středisko_osoba_zodpovědná", lblStrediskoOsobaZodpovedna, Copy},
    {"Středisko_obsluha", lblStrediskoObsluha, Copy},
    {"Zjištěný_stav_1", lblZjistenyStav, Piece, 1},
    {"Doporučení_1", lblDoporuceni, Piece, 1},
    {"Příslušenství", lblPrislusenstvi, Copy},
    {"Vyjádření", lblVyjadreni, Cleaned},
    {"Poznámka", lblPoznamka, Cleaned},
    {"Manometr_Datum_kontroly", lblDatumKontrolyMM, Date},
    {"Teploměr_Datum_kontroly", lblDatumKontrolyTM, Date},
    {"Pojistný_ventil_Datum_kontroly", lblDatumKontrolyPV, Date},
    {"Hladinoměr_Datumkontroly", lblDatumKontrolyHM, Date},
    {"Bezpečnostní_výstroj", BezpVystroj, Copy},
    {"Umístění", lblTNSUmisteni, Copy},
    {"Zjištěný_stav_2", lblZjistenyStav, Piece, 2},
    {"Zjištěný_stav_3", lblZjistenyStav, Piece, 3},
    {"Zjištěný_stav_4", lblZjistenyStav, Piece, 4},
    {"Zjištěný_stav_5", lblZjistenyStav, Piece, 5},
    {"Zjištěný_stav_6", lblZjistenyStav, Piece, 6},
    {"Zjištěný_stav_7", lblZjistenyStav, Piece, 7},
    {"Zjištěný_stav_8", lblZjistenyStav, Piece, 8},
    {"Doporučení_2", lblDoporuceni, Piece, 2},
    {"Doporučení_3", lblDoporuceni, Piece, 3},
    {"Doporučení_4", lblDoporuceni, Piece, 4},
    {"Doporučení_5", lblDoporuceni, Piece, 5},
    {"Doporučení_6", lblDoporuceni, Piece, 6},
    {"Doporučení_7", lblDoporuceni, Piece, 7},
    {"Doporučení_8", lblDoporuceni, Piece, 8},
};
constexpr int kFieldCount = int(std::size(kFields));
static_assert(kFieldCount == 72);

constexpr int kCellLimit = 32767;
constexpr int kMaxDataRows = 1048575;   // a sheet's rows under the header
constexpr int kPieceLength = 255;
const QString kSheet = QStringLiteral("Revize");
const char* const kMarkerName = "Revize archiv";
const QDate kSerialZero(1899, 12, 30);
// What libxlsxwriter writes for one sheet in constant-memory mode and nothing else.
const QSet<QString> kOwnEntries = {
    QStringLiteral("[Content_Types].xml"),   QStringLiteral("_rels/.rels"),
    QStringLiteral("docProps/app.xml"),      QStringLiteral("docProps/core.xml"),
    QStringLiteral("docProps/custom.xml"),   QStringLiteral("xl/workbook.xml"),
    QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/styles.xml"),
    QStringLiteral("xl/theme/theme1.xml"),   QStringLiteral("xl/worksheets/sheet1.xml"),
};

bool isDateField(int f)
{
    return kFields[f].rule == CopyDate || kFields[f].rule == Date;
}

QVariant dateCell(const QString& text)
{
    const std::optional<QDate> d = czech::parseDate(text);
    return d ? QVariant(double(kSerialZero.daysTo(*d))) : QVariant();
}

std::optional<double> numberOf(const QString& text)
{
    const std::optional<double> n = czech::parseNumber(text);
    return n && std::isfinite(*n) ? n : std::nullopt;
}

QVariant textCell(const QString& text, int& emptied)
{
    if (text.size() > kCellLimit) {
        ++emptied;
        return {};
    }
    return text;
}

// cleaned: the stored text cleaned once for all the pieces of its column.
QVariant cellOf(const WorkbookField& f, const QVariant& stored, std::optional<QString>& cleaned, int& emptied)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    switch (f.rule) {
    case Copy:
        return textCell(text, emptied);
    case CopyDate:
    case Date:
        return dateCell(text);
    case Number: {
        const std::optional<double> n = numberOf(text);
        return n ? QVariant(*n) : QVariant();
    }
    case WholeNumber: {
        const std::optional<double> n = numberOf(text);
        if (!n)
            return {};
        const double whole = std::nearbyint(*n);   // halves to even
        if (whole < -32768 || whole > 32767) {
            ++emptied;
            return {};
        }
        return whole;
    }
    case Cleaned:
        return textCell(cleanedText(text), emptied);
    case Piece:
        if (!cleaned)
            cleaned = cleanedText(text);
        return cleaned->mid(kPieceLength * (f.piece - 1), kPieceLength);
    }
    return {};
}

// The number of rows and a digest of the cells in a fixed text form: the marker proves that
// the sheet holds these and only these (an empty text is an empty cell). The marker may be
// read between rows; the digest then goes on with the next row.
class CellDigest {
public:
    // utf8: the text of a string cell in UTF-8 when the caller has it already.
    void add(const QVariant& cell, const QByteArray& utf8 = {})
    {
        if (cell.typeId() == QMetaType::QString) {
            if (!cell.toString().isEmpty()) {
                hash_.addData(QByteArrayView("s"));
                hash_.addData(utf8.isEmpty() ? cell.toString().toUtf8() : utf8);
            }
        } else if (cell.isValid()) {
            hash_.addData(QByteArrayView("n"));
            hash_.addData(QString::number(cell.toDouble(), 'g', 15).toLatin1());
        }
        hash_.addData(QByteArrayView("\x1f"));
    }
    // A row of the sheet; an empty list is a row without values.
    void addRow(const QVariantList& row)
    {
        if (row.isEmpty()) {
            addEmptyRow();
            return;
        }
        for (int c = 0; c < kFieldCount; ++c)
            add(row.value(c));
        endRow();
    }
    void addEmptyRow()
    {
        static const QByteArray emptyRow = QByteArray(kFieldCount, '\x1f') + '\x1e';
        hash_.addData(emptyRow);
        ++rows_;
    }
    void endRow()
    {
        hash_.addData(QByteArrayView("\x1e"));
        ++rows_;
    }
    int rows() const { return rows_; }
    QString marker() const { return QString::number(rows_) + QLatin1Char(':') + QString::fromLatin1(hash_.result().toHex()); }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha1};
    int rows_ = 0;
};

const QVariantList& headerCells()
{
    static const QVariantList header = [] {
        QVariantList out;
        for (const WorkbookField& f : kFields)
            out << QString::fromUtf8(f.name);
        return out;
    }();
    return header;
}

// ---- reading our own workbook back ----

// What a workbook found at the chosen path is to the append.
enum class Found { Ours, NotOurs, TooLarge };

constexpr qint64 kMaxPropertiesBytes = 64 * 1024;
// The largest sheet appended to, inflated: it bounds the time an append takes.
constexpr qint64 kMaxSheetBytes = qint64(256) << 20;
// The most cells with a value in a sheet appended to: with the bytes it bounds the time.
constexpr qint64 kMaxCells = 4000000;
// More than a row of ours can take (72 cells of the longest text, every character escaped):
// a read holds one row at a time, so this bounds its memory.
constexpr qint64 kMaxRowBytes = qint64(16) << 20;

using RowSink = std::function<void(const QVariantList& cells)>;

// A text that would read as an escape keeps its first "_" as the escape "_x005F_".
QString escapedForSheet(const QString& text)
{
    static const QRegularExpression lookalike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out = text;
    return out.replace(lookalike, QStringLiteral("_x005F_"));
}

// "_x000D_" and its kin, as the writer escapes control characters, and "_x005F_" for a "_"
// that began a text looking like an escape.
QString unescaped(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("_x(00[01][0-9A-Fa-f]|005[Ff])_"));
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += QChar(m.captured(1).toUShort(nullptr, 16));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// The column of a cell reference ("BT12"), -1 past the sheet's columns.
int columnOf(const QString& ref)
{
    int c = 0;
    for (qsizetype i = 0; i < ref.size() && ref[i].isLetter(); ++i) {
        if (i == 3)
            return -1;
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

// The value of the cell element the reader stands on: a finite number or a text no longer
// than a cell takes. nullopt for anything we would not have written.
std::optional<QVariant> cellValue(QXmlStreamReader& r)
{
    const QString type = r.attributes().value(QLatin1String("t")).toString();
    QVariant value;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("v") && type.isEmpty()) {
            bool ok = false;
            const double number = r.readElementText().toDouble(&ok);
            if (!ok || !std::isfinite(number))
                return std::nullopt;
            value = number;
        } else if (r.name() == QLatin1String("is") && type == QLatin1String("inlineStr")) {
            QString text;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("t"))
                    return std::nullopt;
                text += r.readElementText();
            }
            text = unescaped(text);
            if (text.size() > kCellLimit)
                return std::nullopt;
            value = text;
        } else {
            return std::nullopt;
        }
    }
    if (r.hasError())
        return std::nullopt;
    return value;
}

// Reads the sheet row by row: the header, then each data row up to lastRow to take, an empty
// list for a row without values (the writer leaves such a row out, so a gap in the row
// numbers stands for them). NotOurs for anything we would not have written: the sheet's
// data holds rows and nothing else, a row cells and nothing else.
Found readSheet(ZipMemberStream& sheet, int lastRow, const RowSink& take)
{
    const auto handOn = [&](int number, const QVariantList& cells) {
        if (number == 1)
            return cells == headerCells();
        take(cells);
        return true;
    };
    QXmlStreamReader r(&sheet);
    bool inData = false;
    bool inRow = false;
    int reached = 0;   // the last row begun, header included
    QVariantList cells;   // empty until the row has a value
    qint64 cellCount = 0;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        const bool start = token == QXmlStreamReader::StartElement;
        const bool end = token == QXmlStreamReader::EndElement;
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::Comment
            || token == QXmlStreamReader::ProcessingInstruction || token == QXmlStreamReader::EntityReference)
            return Found::NotOurs;
        if (start && r.name() == QLatin1String("row")) {
            bool ok = false;
            const qint64 number = r.attributes().value(QLatin1String("r")).toLongLong(&ok);
            if (!inData || inRow || !ok || number <= reached || number > lastRow)
                return Found::NotOurs;
            sheet.mark();
            while (++reached < number)
                if (!handOn(reached, {}))
                    return Found::NotOurs;
            inRow = true;
        } else if (end && r.name() == QLatin1String("row")) {
            if (!handOn(reached, cells))
                return Found::NotOurs;
            cells.clear();
            inRow = false;
        } else if (start && r.name() == QLatin1String("c")) {
            const int col = columnOf(r.attributes().value(QLatin1String("r")).toString());
            if (!inRow || col < 0 || col >= kFieldCount)
                return Found::NotOurs;
            if (++cellCount > kMaxCells)
                return Found::TooLarge;
            const std::optional<QVariant> value = cellValue(r);
            if (!value)
                return Found::NotOurs;
            if (cells.isEmpty())
                cells.resize(kFieldCount);
            cells[col] = *value;
        } else if (start && r.name() == QLatin1String("sheetData")) {
            if (inData || reached > 0)
                return Found::NotOurs;
            inData = true;
        } else if (end && r.name() == QLatin1String("sheetData")) {
            inData = false;
        } else if (inData && (start || token == QXmlStreamReader::Characters)) {
            return Found::NotOurs;
        }
    }
    return !r.hasError() && reached > 0 ? Found::Ours : Found::NotOurs;
}

QString markerOf(QIODevice& customXml)
{
    QXmlStreamReader r(&customXml);
    bool ours = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::DTD)
            return {};
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("property"))
            ours = r.attributes().value(QLatin1String("name")) == QLatin1String(kMarkerName);
        else if (ours && r.name() == QLatin1String("lpwstr"))
            return r.readElementText();
    }
    return {};
}

// A workbook that claims to be one this export wrote, opened to read its rows back.
class OwnWorkbook {
public:
    explicit OwnWorkbook(const QString& path)
    {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_ || !holdsOwnEntries())
            return;
        ZipMemberStream custom(zip_, "docProps/custom.xml", kMaxPropertiesBytes, kMaxPropertiesBytes);
        if (!custom.isOpen())
            return;
        marker_ = markerOf(custom);
        // The stated number of rows bounds every row of the sheet before a row is read.
        static const QRegularExpression counted(QStringLiteral("^[0-9]{1,7}:"));
        if (!counted.match(marker_).hasMatch())
            return;
        stated_ = marker_.section(QLatin1Char(':'), 0, 0).toInt();
        if (stated_ <= kMaxDataRows)
            found_ = Found::Ours;
    }
    ~OwnWorkbook()
    {
        if (zip_)
            zip_discard(zip_);
    }
    OwnWorkbook(const OwnWorkbook&) = delete;
    OwnWorkbook& operator=(const OwnWorkbook&) = delete;

    // What the entries and the marker say, before a row is read.
    Found found() const { return found_; }
    int statedRows() const { return stated_; }

    // Hands each data row to digest, which starts empty, and to take, one at a time; Ours only
    // when they are the very rows the marker states.
    Found readRows(CellDigest& digest, const RowSink& take)
    {
        if (found_ != Found::Ours)
            return found_;
        ZipMemberStream sheet(zip_, "xl/worksheets/sheet1.xml", kMaxSheetBytes, kMaxRowBytes);
        if (!sheet.isOpen())
            return sheet.tooLarge() ? Found::TooLarge : Found::NotOurs;
        const Found read = readSheet(sheet, stated_ + 1, [&](const QVariantList& cells) {
            digest.addRow(cells);
            take(cells);
        });
        if (sheet.tooLarge())
            return Found::TooLarge;
        if (read != Found::Ours)
            return read;
        while (digest.rows() < stated_) {
            digest.addEmptyRow();
            take({});
        }
        return digest.marker() == marker_ ? Found::Ours : Found::NotOurs;
    }

private:
    bool holdsOwnEntries() const
    {
        const zip_int64_t count = zip_get_num_entries(zip_, 0);
        if (count != kOwnEntries.size())
            return false;
        QSet<QString> entries;
        for (zip_int64_t i = 0; i < count; ++i)
            entries.insert(QString::fromUtf8(zip_get_name(zip_, zip_uint64_t(i), 0)));
        return entries == kOwnEntries;
    }

    zip_t* zip_ = nullptr;
    QString marker_;
    int stated_ = 0;
    Found found_ = Found::NotOurs;
};

void refuseUnlessOurs(Found found, const QString& name)
{
    if (found == Found::NotOurs)
        throw RuntimeError(75, QStringLiteral("Sešit %1 nevytvořil tento export nebo byl od té doby změněn; "
                                              "nelze do něj připsat. Zvolte jiný název.")
                                   .arg(name),
                           kSheet);
    if (found == Found::TooLarge)
        throw RuntimeError(75, QStringLiteral("Sešit %1 je příliš velký, nelze do něj připsat. Zvolte jiný název.").arg(name),
                           kSheet);
}

// ---- writing ----

class Workbook {
public:
    explicit Workbook(const QString& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        options.tmpdir = const_cast<char*>(folder.constData());
        book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!book_)
            throw RuntimeError(75, QStringLiteral("Sešit %1 nelze vytvořit.").arg(path), kSheet);
        sheet_ = workbook_add_worksheet(book_, kSheet.toUtf8().constData());
        date_ = workbook_add_format(book_);
        format_set_num_format(date_, "d.m.yyyy");
    }
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }

    // Writes a row of cells (an empty list: a row without values); digest, when given, takes
    // the cells in.
    void writeRow(int row, const QVariantList& cells, CellDigest* digest = nullptr)
    {
        if (cells.isEmpty()) {
            if (digest)
                digest->addEmptyRow();
            return;
        }
        for (int c = 0; c < kFieldCount; ++c) {
            const QVariant v = cells.value(c);
            QByteArray utf8;
            if (v.typeId() == QMetaType::QString) {
                utf8 = v.toString().toUtf8();
                if (!utf8.isEmpty())
                    worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(c),
                                           escapedForSheet(v.toString()).toUtf8().constData(), nullptr);
            } else if (v.isValid()) {
                worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(c), v.toDouble(), isDateField(c) ? date_ : nullptr);
            }
            if (digest)
                digest->add(v, utf8);
        }
        if (digest)
            digest->endRow();
    }

    void close(const QString& marker)
    {
        workbook_set_custom_property_string(book_, kMarkerName, marker.toUtf8().constData());
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        if (error != LXW_NO_ERROR)
            throw RuntimeError(75, QStringLiteral("Sešit nelze zapsat: %1").arg(QString::fromUtf8(lxw_strerror(error))), kSheet);
    }

private:
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* date_ = nullptr;
};

QList<Column> sourceColumns()
{
    QList<Column> out;
    for (const WorkbookField& f : kFields)
        out << f.column;
    return out;
}

// The temporary file is private to its owner; the workbook keeps the rights of the one it
// replaces, or gets those of any newly created file.
void giveUsualPermissions(const QString& temporaryPath, const QString& path)
{
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(temporaryPath).constData(), mode);
}

}  // namespace

QStringList workbookColumns()
{
    QStringList out;
    for (const WorkbookField& f : kFields)
        out << QString::fromUtf8(f.name);
    return out;
}

QVariantList workbookCells(const ArchiveRows& rows, int row, int& emptied)
{
    QVariantList cells;
    cells.reserve(kFieldCount);
    std::array<std::optional<QString>, columnCount> cleaned;
    for (const WorkbookField& f : kFields)
        cells << cellOf(f, rows.value(row, f.column), cleaned[f.column], emptied);
    return cells;
}

std::optional<QList<QVariantList>> readOwnWorkbook(const QString& path)
{
    OwnWorkbook book(path);
    CellDigest digest;
    QList<QVariantList> rows;
    if (book.readRows(digest, [&](const QVariantList& cells) { rows.append(cells); }) != Found::Ours)
        return std::nullopt;
    return rows;
}

ExportCount writeWorkbookExport(const QString& named, const QList<qint32>& ids)
{
    // Through a link the linked workbook is written; the link stays.
    const QFileInfo link(named);
    const QString path = link.isSymLink() ? link.canonicalFilePath() : named;
    if (path.isEmpty())
        throw RuntimeError(75, QStringLiteral("Sešit %1 je odkaz na soubor, který neexistuje. Zvolte jiný název.")
                                   .arg(link.fileName()),
                           kSheet);
    std::unique_ptr<OwnWorkbook> existing;
    if (QFileInfo::exists(path)) {
        existing = std::make_unique<OwnWorkbook>(path);
        refuseUnlessOurs(existing->found(), link.fileName());
        if (existing->statedRows() + ids.size() > kMaxDataRows)
            refuseUnlessOurs(Found::TooLarge, link.fileName());
    }
    if (filereplace::isMarkedReadOnly(path))
        throw RuntimeError(75, QStringLiteral("Sešit %1 je jen pro čtení.").arg(path), kSheet);
    const QString folder = QFileInfo(path).absolutePath();
    QTemporaryFile temporary(folder + QStringLiteral("/.revize-XXXXXX.xlsx"));
    if (!temporary.open())
        throw RuntimeError(75, QStringLiteral("Do složky %1 nelze zapisovat.").arg(messagetext::shortenedOutsideText(folder)),
                           kSheet);
    temporary.close();
    ExportCount done;
    {
        Workbook book(temporary.fileName());
        CellDigest digest;
        book.writeRow(0, headerCells());
        int next = 1;
        // The rows there are copied as they stream; the file stays as it is until the new one replaces it.
        if (existing) {
            refuseUnlessOurs(existing->readRows(digest, [&](const QVariantList& row) { book.writeRow(next++, row); }),
                             link.fileName());
            existing.reset();
        }
        done.skipped = readArchiveRows(ids, sourceColumns(), [&](const ArchiveRows& batch) {
            for (int r = 0; r < batch.count(); ++r)
                book.writeRow(next++, workbookCells(batch, r, done.emptied), &digest);
            done.rows += batch.count();
            if (batch.count() > 0)
                done.lastId = batch.id(batch.count() - 1);
        });
        book.close(digest.marker());
    }
    giveUsualPermissions(temporary.fileName(), path);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw RuntimeError(75, QStringLiteral("Sešit %1 nelze zapsat.").arg(path), kSheet);
    temporary.setAutoRemove(false);
    return done;
}

}  // namespace archive
