#include "PictureFile.h"

#include <zlib.h>

namespace picturefile {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

quint32 bigEndian32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint16 bigEndian16(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint16(p[0] << 8 | p[1]);
}

bool chunkCrcHolds(const QByteArray& data, qsizetype typeAt, quint32 length)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(data.constData() + typeAt);
    return crc32(crc32(0L, Z_NULL, 0), bytes, uInt(length + 4)) == bigEndian32(data, typeAt + 4 + length);
}

// Length, type, data and CRC per chunk; IHDR first, IEND last.
bool pngIsWhole(const QByteArray& data)
{
    constexpr quint32 kLengthLimit = 0x7fffffff;
    qsizetype at = kPngSignature.size();
    bool first = true;
    while (data.size() - at >= 12) {
        const quint32 length = bigEndian32(data, at);
        if (length > kLengthLimit || quint64(length) + 12 > quint64(data.size() - at))
            return false;
        const QByteArray type = data.mid(at + 4, 4);
        if ((first && type != "IHDR") || !chunkCrcHolds(data, at + 4, length))
            return false;
        if (type == "IEND")
            return true;
        first = false;
        at += 12 + qsizetype(length);
    }
    return false;
}

bool isStandalone(uchar marker) { return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7); }

// Past the entropy-coded data that starts at `at`: the position of the next marker's 0xff,
// or -1 when the file ends first. Stuffed zeros and restart markers belong to the data.
qsizetype afterScan(const QByteArray& data, qsizetype at)
{
    while (at + 1 < data.size()) {
        const uchar next = uchar(data.at(at + 1));
        if (uchar(data.at(at)) == 0xff && next != 0x00 && next != 0xff && !isStandalone(next))
            return at;
        ++at;
    }
    return -1;
}

// SOI, then marker segments with their lengths; each SOS followed by its data; EOI after a scan.
bool jpegIsWhole(const QByteArray& data)
{
    constexpr uchar kEoi = 0xd9, kSos = 0xda;
    qsizetype at = 2;
    bool scanned = false;
    while (at < data.size()) {
        if (uchar(data.at(at)) != 0xff)
            return false;
        while (at < data.size() && uchar(data.at(at)) == 0xff)
            ++at;   // fill bytes
        if (at >= data.size())
            return false;
        const uchar marker = uchar(data.at(at++));
        if (marker == kEoi)
            return scanned;
        if (isStandalone(marker))
            continue;
        if (marker == 0x00 || data.size() - at < 2)
            return false;
        const quint16 length = bigEndian16(data, at);
        if (length < 2 || length > data.size() - at)
            return false;
        at += length;
        if (marker == kSos) {
            scanned = true;
            at = afterScan(data, at);
            if (at < 0)
                return false;
        }
    }
    return false;
}

}  // namespace

QByteArray wholeFormat(const QByteArray& content)
{
    if (content.startsWith(kPngSignature))
        return pngIsWhole(content) ? QByteArray("png") : QByteArray();
    if (content.startsWith(QByteArray("\xff\xd8", 2)))
        return jpegIsWhole(content) ? QByteArray("jpeg") : QByteArray();
    return {};
}

}  // namespace picturefile
