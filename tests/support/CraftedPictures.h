#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

// Small pictures built in memory, whole or damaged the way crafted files are.
namespace craftedpictures {

inline QImage stripes(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x + y) * 5) % 256));
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

inline QByteArray png() { return encoded(stripes({40, 30}), "png"); }
inline QByteArray jpeg(bool progressive = false) { return encoded(stripes({40, 30}), "jpeg", progressive); }

// The offset of the first chunk of this type in a PNG (its length field), -1 when there is none.
inline qsizetype pngChunk(const QByteArray& png, const QByteArray& type)
{
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        if (png.mid(at + 4, 4) == type)
            return at;
        at += 12 + qFromBigEndian<quint32>(png.constData() + at);
    }
    return -1;
}

// A PNG whose IDAT length has one bit flipped (bit 0 the lowest of its 32).
inline QByteArray pngWithFlippedLengthBit(int bit)
{
    QByteArray bytes = png();
    const qsizetype at = pngChunk(bytes, "IDAT");
    bytes[at + 3 - bit / 8] = char(bytes.at(at + 3 - bit / 8) ^ (1 << (bit % 8)));
    return bytes;
}

// A JPEG cut in the middle of its scan.
inline QByteArray truncatedJpeg()
{
    const QByteArray bytes = jpeg();
    const qsizetype scan = bytes.indexOf(QByteArray("\xff\xda", 2));
    return bytes.left(scan + (bytes.size() - scan) / 2);
}

}  // namespace craftedpictures
