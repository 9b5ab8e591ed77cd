// Crafted workbooks offered for an append: each is taken or refused within a memory budget,
// and a refused one stays as it was, byte for byte.
#include "archive/ArchiveWorkbook.h"
#include "platform/RuntimeError.h"
#include "support/AddressSpaceCap.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

constexpr int kFieldCount = 72;
constexpr int kSheetRows = 1048575;   // a sheet's rows under the header
constexpr qint64 kMiB = 1 << 20;
// What an append may take beyond what the program held before it.
constexpr qint64 kMemoryBudget = 128 * kMiB;
const char* const kSheetName = "xl/worksheets/sheet1.xml";
const char* const kPropertiesName = "docProps/custom.xml";

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ---- crafting ----

// A member's content as libzip reads it, made piece by piece so that a gigabyte never sits
// in memory: head, count pieces, tail.
struct Content {
    QByteArray head;
    qint64 count = 0;
    std::function<QByteArray(qint64)> piece;
    QByteArray tail;
};

class ContentSource {
public:
    explicit ContentSource(Content content) : c_(std::move(content))
    {
        zip_error_init(&error_);
        size_ = c_.head.size() + c_.tail.size();
        for (qint64 i = 0; i < c_.count; ++i)
            size_ += c_.piece(i).size();
    }
    ~ContentSource() { zip_error_fini(&error_); }

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* s = static_cast<ContentSource*>(self);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            s->stage_ = 0;
            s->next_ = 0;
            s->buffer_.clear();
            s->at_ = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return s->read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(s->size_);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error_, data, length);
        case ZIP_SOURCE_FREE:
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    zip_int64_t read(char* data, zip_uint64_t length)
    {
        while (at_ >= buffer_.size()) {
            buffer_.clear();
            at_ = 0;
            if (stage_ == 0) {
                buffer_ = c_.head;
                stage_ = 1;
            } else if (stage_ == 1) {
                while (next_ < c_.count && buffer_.size() < kMiB)
                    buffer_ += c_.piece(next_++);
                if (next_ == c_.count)
                    stage_ = 2;
            } else if (stage_ == 2) {
                buffer_ = c_.tail;
                stage_ = 3;
            } else {
                return 0;
            }
        }
        const qsizetype n = std::min(qsizetype(length), buffer_.size() - at_);
        std::memcpy(data, buffer_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }

    Content c_;
    zip_error_t error_;
    qint64 size_ = 0;
    int stage_ = 0;
    qint64 next_ = 0;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

// A member of a workbook we wrote ourselves: small and trusted.
QByteArray memberOf(zip_t* zip, const char* name)
{
    zip_stat_t st;
    EXPECT_EQ(zip_stat(zip, name, 0, &st), 0) << name;
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen(zip, name, 0);
    EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size)) << name;
    zip_fclose(f);
    return data;
}

zip_source_t* bufferSource(zip_t* zip, const QByteArray& data)
{
    void* copy = std::malloc(size_t(data.size()));
    std::memcpy(copy, data.constData(), size_t(data.size()));
    return zip_source_buffer(zip, copy, zip_uint64_t(data.size()), 1);
}

quint32 word(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}
quint16 half(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
void putWord(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Writes size as the member's uncompressed size in its central and local headers; the data
// stays as it is.
void stateSize(const QString& path, const char* name, quint32 size)
{
    QByteArray b = bytesOf(path);
    const qsizetype end = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    qsizetype at = qsizetype(word(b, end + 16));
    for (int i = 0; i < half(b, end + 10); ++i) {
        ASSERT_EQ(word(b, at), 0x02014b50u);
        const quint16 nameLength = half(b, at + 28);
        if (b.mid(at + 46, nameLength) == name) {
            putWord(b, at + 24, size);
            putWord(b, qsizetype(word(b, at + 42)) + 22, size);
        }
        at += 46 + nameLength + half(b, at + 30) + half(b, at + 32);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// The workbook at from with its sheet and properties replaced, written to to.
void craftWorkbook(const QString& from, const QString& to, const Content& sheet, const QByteArray& properties)
{
    int error = 0;
    zip_t* in = zip_open(QFile::encodeName(from).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(in);
    zip_t* out = zip_open(QFile::encodeName(to).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(out);
    for (zip_int64_t i = 0; i < zip_get_num_entries(in, 0); ++i) {
        const char* name = zip_get_name(in, zip_uint64_t(i), 0);
        zip_source_t* source = nullptr;
        if (std::strcmp(name, kSheetName) == 0)
            source = zip_source_function(out, &ContentSource::callback, new ContentSource(sheet));
        else if (std::strcmp(name, kPropertiesName) == 0)
            source = bufferSource(out, properties);
        else
            source = bufferSource(out, memberOf(in, name));
        const zip_int64_t index = zip_file_add(out, name, source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    ASSERT_EQ(zip_close(out), 0) << zip_strerror(out);
    zip_discard(in);
}

// The marker our export writes for rows of which only the cells given hold a value: row
// (from 0) → column → the cell as the marker takes it ("s" or "n" and its text).
QString markerOf(int rows, const QMap<int, QMap<int, QByteArray>>& cells = {})
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int r = 0; r < rows; ++r) {
        const QMap<int, QByteArray> row = cells.value(r);
        for (int c = 0; c < kFieldCount; ++c) {
            hash.addData(row.value(c));
            hash.addData(QByteArrayView("\x1f"));
        }
        hash.addData(QByteArrayView("\x1e"));
    }
    return QString::number(rows) + QLatin1Char(':') + QString::fromLatin1(hash.result().toHex());
}

// ---- the append in a child process under a memory cap ----

struct Outcome {
    int exitCode = -1;     // 0 taken, 1 refused, 2 out of memory, 3 no report; -1 killed by a signal
    int signal = 0;
    QString refusal;
    double seconds = 0;
    qint64 grownKiB = 0;   // the append's peak resident memory above what the child held before it
};

// A "VmRSS"-like line of /proc/self/status, in KiB.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// From here the peak resident memory counts anew.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Appends the rows of ids to the workbook at path in a child whose address space may grow by
// at most budget: a reader that trusts what the file states runs out of it.
Outcome appendUnderCap(const QString& path, const QList<qint32>& ids, qint64 budget)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const AddressSpaceCap cap(budget);
        const qint64 before = statusKiB("VmRSS");
        resetPeakMemory();
        int code = 0;
        QByteArray refusal;
        try {
            archive::writeWorkbookExport(path, ids);
        } catch (const RuntimeError& e) {
            refusal = e.description().toUtf8();
            code = 1;
        } catch (const std::bad_alloc&) {
            code = 2;
        }
        const QByteArray report = QByteArray::number(statusKiB("VmHWM") - before) + '\n' + refusal;
        const ssize_t written = write(pipeEnds[1], report.constData(), size_t(report.size()));
        close(pipeEnds[1]);
        _exit(written < 0 ? 3 : code);
    }
    close(pipeEnds[1]);
    QByteArray message;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Outcome out;
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
    const qsizetype lineEnd = message.indexOf('\n');
    out.grownKiB = message.left(lineEnd).toLongLong();
    out.refusal = QString::fromUtf8(message.mid(lineEnd + 1));
    if (WIFEXITED(status))
        out.exitCode = WEXITSTATUS(status);
    else
        out.signal = WTERMSIG(status);
    return out;
}

// ---- the cases ----

struct Crafted {
    Content sheet;
    QString marker;
    std::optional<quint32> statedSheetSize;
};

// head and tail: our own sheet without data rows, cut where the rows go.
using Maker = Crafted (*)(const QByteArray& head, const QByteArray& tail);

struct BoundCase {
    const char* name;
    Maker make;
    const char* refusal;   // part of the refusal; empty when the workbook is taken
    int appended = 0;      // rows appended; the workbook is refused before any is read
};

Content rows(const QByteArray& head, const QByteArray& tail, qint64 count, std::function<QByteArray(qint64)> piece)
{
    return {head, count, std::move(piece), tail};
}

QByteArray emptyRow(qint64 i)
{
    return QByteArrayLiteral("<row r=\"") + QByteArray::number(i + 2) + QByteArrayLiteral("\"/>");
}

// Data row i (from 0) with these cells.
QByteArray rowOf(qint64 i, const QByteArray& cells)
{
    return QByteArrayLiteral("<row r=\"") + QByteArray::number(i + 2) + QByteArrayLiteral("\">") + cells + QByteArrayLiteral("</row>");
}

// "A" to "BT".
QByteArray columnName(int column)
{
    return column < 26 ? QByteArray(1, char('A' + column)) : QByteArray(1, char('A' + column / 26 - 1)) + char('A' + column % 26);
}

// A row of one number cell, its marker reckoned as a reader that takes the number would.
Crafted numberRow(const QByteArray& head, const QByteArray& tail, const char* number)
{
    const QByteArray row = QByteArrayLiteral("<row r=\"2\"><c r=\"G2\"><v>") + number + QByteArrayLiteral("</v></c></row>");
    const QByteArray asHashed = "n" + QString::number(QString::fromLatin1(number).toDouble(), 'g', 15).toLatin1();
    return {rows(head + row, tail, 0, {}), markerOf(1, {{0, {{6, asHashed}}}}), std::nullopt};
}

const BoundCase kBoundCases[] = {
    // Padding each row to 72 cells first costs 2.4 GB and two minutes before the refusal.
    {"every_row_empty_and_so_marked",
     [](const QByteArray& head, const QByteArray& tail) {
         return Crafted{rows(head, tail, kSheetRows, emptyRow), markerOf(kSheetRows), std::nullopt};
     },
     ""},
    {"every_row_empty_and_the_marker_wrong",
     [](const QByteArray& head, const QByteArray& tail) {
         return Crafted{rows(head, tail, kSheetRows, emptyRow),
                        QString::number(kSheetRows) + QLatin1Char(':') + QString(40, QLatin1Char('0')), std::nullopt};
     },
     "nevytvořil tento export"},
    // A row past the sheet's last is refused, not left out without a word.
    {"a_full_sheet_and_one_row_more",
     [](const QByteArray& head, const QByteArray& tail) {
         return Crafted{rows(head, tail, kSheetRows, emptyRow), markerOf(kSheetRows), std::nullopt};
     },
     "příliš velký", 1},
    // The stated size is not allocated before a byte is read.
    {"a_sheet_stating_1_GiB_that_holds_little",
     [](const QByteArray& head, const QByteArray& tail) {
         return Crafted{rows(head, tail, 0, {}), markerOf(0), quint32(1) << 30};
     },
     "příliš velký"},
    {"a_sheet_of_1_GiB_of_zeros",
     [](const QByteArray&, const QByteArray&) {
         return Crafted{{QByteArray(), 1024, [](qint64) { return QByteArray(kMiB, '\0'); }, QByteArray()}, markerOf(0),
                        std::nullopt};
     },
     "příliš velký"},
    {"a_cell_of_64_MiB",
     [](const QByteArray& head, const QByteArray& tail) {
         return Crafted{{head + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>", 64,
                         [](qint64) { return QByteArray(kMiB, '0'); }, "</t></is></c></row>" + tail},
                        markerOf(1, {{0, {{0, "s" + QByteArray(64 * kMiB, '0')}}}}), std::nullopt};
     },
     "nevytvořil tento export"},
    // Four million cells take about as long as the append may.
    {"more_cells_than_an_append_takes",
     [](const QByteArray& head, const QByteArray& tail) {
         QByteArray cells;
         for (int c = 0; c < kFieldCount; ++c)
             cells += QByteArrayLiteral("<c r=\"") + columnName(c) + QByteArrayLiteral("\"/>");
         const int count = 4000000 / kFieldCount + 1;
         return Crafted{rows(head, tail, count, [cells](qint64 i) { return rowOf(i, cells); }), markerOf(count), std::nullopt};
     },
     "příliš velký"},
    // Elements that the export never writes only cost time: 59 million of them take about 10 s.
    {"other_elements_in_the_rows",
     [](const QByteArray& head, const QByteArray& tail) {
         const QByteArray other = QByteArray("<x/>").repeated(56);
         return Crafted{rows(head, tail, 1000, [other](qint64 i) { return rowOf(i, other); }), markerOf(1000), std::nullopt};
     },
     "nevytvořil tento export"},
    {"a_comment_between_the_rows",
     [](const QByteArray& head, const QByteArray& tail) {
         return Crafted{rows(head, tail, 1000, [](qint64 i) { return emptyRow(i) + "<!---->"; }), markerOf(1000), std::nullopt};
     },
     "nevytvořil tento export"},
    // Not-a-number and infinities are refused, even with a marker reckoned for them.
    {"nan", [](const QByteArray& h, const QByteArray& t) { return numberRow(h, t, "nan"); }, "nevytvořil tento export"},
    {"inf", [](const QByteArray& h, const QByteArray& t) { return numberRow(h, t, "inf"); }, "nevytvořil tento export"},
    {"minus_inf", [](const QByteArray& h, const QByteArray& t) { return numberRow(h, t, "-inf"); }, "nevytvořil tento export"},
    {"1e999", [](const QByteArray& h, const QByteArray& t) { return numberRow(h, t, "1e999"); }, "nevytvořil tento export"},
};

void PrintTo(const BoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class WorkbookBounds : public ::testing::TestWithParam<BoundCase> {
protected:
    TempFolder folder;
};

TEST_P(WorkbookBounds, ACraftedWorkbookIsTakenOrRefusedWithinTheBudgetAndARefusedOneStaysAsItWas)
{
    const BoundCase& c = GetParam();
    const QString own = folder.file(QStringLiteral("náš.xlsx"));
    const QString crafted = folder.file(QStringLiteral("upravený.xlsx"));
    archive::writeWorkbookExport(own, {});
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(own).constData(), ZIP_RDONLY, &error);
        ASSERT_TRUE(zip);
        const QByteArray sheet = memberOf(zip, kSheetName);
        const QString properties = QString::fromUtf8(memberOf(zip, kPropertiesName));
        zip_discard(zip);
        const qsizetype cut = sheet.indexOf("</sheetData>");
        ASSERT_GT(cut, 0);
        const Crafted made = c.make(sheet.left(cut), sheet.mid(cut));
        static const QRegularExpression marker(QStringLiteral("<vt:lpwstr>[^<]*</vt:lpwstr>"));
        craftWorkbook(own, crafted, made.sheet,
                      QString(properties).replace(marker, QStringLiteral("<vt:lpwstr>%1</vt:lpwstr>").arg(made.marker)).toUtf8());
        if (made.statedSheetSize)
            stateSize(crafted, kSheetName, *made.statedSheetSize);
    }
    const QByteArray before = bytesOf(crafted);

    const Outcome out = appendUnderCap(crafted, QList<qint32>(c.appended, 1), kMemoryBudget);
    std::cout << "[ figures  ] " << c.name << ": " << out.seconds << " s, " << out.grownKiB / 1024 << " MiB more, "
              << before.size() / 1024 << " KiB file" << std::endl;

    ASSERT_EQ(out.signal, 0) << "the append crashed";
    ASSERT_NE(out.exitCode, 2) << "the append ran out of its memory budget";
    const QString refusal = QString::fromUtf8(c.refusal);
    if (refusal.isEmpty()) {
        EXPECT_EQ(out.exitCode, 0) << out.refusal.toStdString();
        EXPECT_TRUE(archive::readOwnWorkbook(crafted).has_value());
    } else {
        EXPECT_EQ(out.exitCode, 1);
        EXPECT_TRUE(out.refusal.contains(refusal)) << out.refusal.toStdString();
        EXPECT_EQ(bytesOf(crafted), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookBounds, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
