#pragma once
#include <QByteArray>

// The structure of a picture file held in memory, walked before any decoder sees it.
namespace picturefile {

// The decoder's format name ("png", "jpeg") of a file whose structure is whole: a PNG whose
// chunks (each length inside the file, each CRC right) run from the signature to IEND, or a
// JPEG whose segments run from SOI through a scan to EOI. Empty for anything else, a length
// past the end or a structure cut short. Bytes after the end marker are ignored.
QByteArray wholeFormat(const QByteArray& content);

}  // namespace picturefile
