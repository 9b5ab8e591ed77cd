/*
 * Checks that picturefile::wholeFormat names a picture's format only when its PNG or JPEG
 * structure is complete. Each row builds bytes with craftedpictures and may damage them by
 * flipping a bit, cutting the file or rewriting a length. An empty expected format means refusal,
 * while bytes after a complete structure are still accepted.
 */
#include "platform/PictureFile.h"
#include "support/CraftedPictures.h"

#include <gtest/gtest.h>

namespace {

using namespace craftedpictures;

QByteArray withBitFlipped(QByteArray bytes, qsizetype at)
{
    // XOR with 1 flips only the lowest bit of the byte at the given position.
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return bytes;
}

QByteArray pngWithDataBitFlipped()
{
    const QByteArray bytes = png();
    // Flips a bit inside the compressed picture data while every chunk length stays intact, so
    // only a check of the data itself can refuse it.
    return withBitFlipped(bytes, pngChunk(bytes, "IDAT") + 10);
}

QByteArray pngWithoutEnd()
{
    const QByteArray bytes = png();
    // Keeps every byte before the IEND chunk, so the file lacks its end chunk.
    return bytes.left(pngChunk(bytes, "IEND"));
}

// A quantisation table stating more bytes than the file holds.
QByteArray jpegWithSegmentPastTheEnd()
{
    QByteArray bytes = jpeg();
    // FF DB opens a quantisation-table segment; the two bytes after it hold its length, set here
    // to 0xFFFF, far past the 1000 bytes kept.
    const qsizetype table = bytes.indexOf(QByteArray("\xff\xdb", 2));
    bytes[table + 2] = char(0xff);
    bytes[table + 3] = char(0xff);
    return bytes.left(1000);
}

struct WalkCase {
    const char* name;
    QByteArray (*content)();
    const char* format;   // "": refused
};

const WalkCase kWalks[] = {
    {"png", [] { return png(); }, "png"},
    {"png_with_bytes_after_its_end", [] { return png() + QByteArray(500, '\0'); }, "png"},
    {"png_length_high_bit_flipped", [] { return pngWithFlippedLengthBit(30); }, ""},
    {"png_length_low_bit_flipped", [] { return pngWithFlippedLengthBit(0); }, ""},
    {"png_data_bit_flipped", pngWithDataBitFlipped, ""},
    {"png_without_end", pngWithoutEnd, ""},
    {"png_signature_only", [] { return png().left(8); }, ""},
    {"jpeg", [] { return jpeg(); }, "jpeg"},
    {"jpeg_progressive", [] { return jpeg(true); }, "jpeg"},
    {"jpeg_padded_after_its_end", [] { return jpeg() + QByteArray(500, '\0'); }, "jpeg"},
    {"jpeg_truncated", truncatedJpeg, ""},
    {"jpeg_without_end", [] { return jpeg().chopped(2); }, ""},
    {"jpeg_segment_past_the_end", jpegWithSegmentPastTheEnd, ""},
    {"jpeg_start_only", [] { return jpeg().left(2); }, ""},
    {"empty", [] { return QByteArray(); }, ""},
    {"text", [] { return QByteArray("not a picture"); }, ""},
};

class PictureWalkTest : public ::testing::TestWithParam<WalkCase> { };

// Only a whole structure names its format: without the walk a flipped length bit costs the decoder
// 8 s and 550 MB, and a cut JPEG decodes as a picture.
TEST_P(PictureWalkTest, OnlyAWholeStructureNamesItsFormat)
{
    EXPECT_EQ(picturefile::wholeFormat(GetParam().content()), QByteArray(GetParam().format));
}

INSTANTIATE_TEST_SUITE_P(Files, PictureWalkTest, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
