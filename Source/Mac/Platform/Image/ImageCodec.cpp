/*
 * Measures, decodes, scales and encodes pictures through libgd. Loading picks the format from the
 * leading bytes, reads the announced size with that format's own parser, and passes the bytes to
 * the library only when the size is within kMaxPixels; the decoded size is checked again. Images
 * from loading, scaling and create all go through Prepared, so later code can count on true colour
 * with alpha. A RasterImage owns its library image and frees it on destruction.
 */
#include "Platform/Image/ImageCodec.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <mutex>

#include <gd.h>

#include "Library/FMSafeFile.h"

namespace {

// The library reports damaged pictures on standard error; a damaged picture is an answer
// here (null), not something to print.
void QuietLibrary(int, const char*, va_list)
{
}

// The error handler is global to the library, so it is set once, even when several threads arrive
// together. RasterImage::scaled does not call this: its image can only have come from code that
// already did.
void PrepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { gdSetErrorMethod(QuietLibrary); });
}

// Bytes 01 02 read as 258 big-endian and as 513 little-endian. There is no bounds check, so
// callers test the range with Has first, and length must not exceed 8.
std::uint64_t Unsigned(std::string_view bytes, std::size_t at, std::size_t length, bool bigEndian)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and set all the
        // higher bits.
        const std::uint64_t byte = static_cast<unsigned char>(bytes[at + i]);
        value |= bigEndian ? byte << (8 * (length - 1 - i)) : byte << (8 * i);
    }
    return value;
}

// Subtracts instead of computing at + length, which could wrap round for an offset read from a
// file. With 10 bytes, at 8 and length 4, the test is 4 <= 2 and fails.
bool Has(std::string_view bytes, std::size_t at, std::size_t length)
{
    return at <= bytes.size() && length <= bytes.size() - at;
}

// Sides beyond this are far past any limit; clamping keeps their product from overflowing.
std::int64_t Side(std::uint64_t value)
{
    // Two sides of at most 2^31 multiply to at most 2^62, which fits a signed 64-bit number.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(value, std::uint64_t(1) << 31));
}

// A zero side means no size. TiffSize relies on this: a tag that never turns up leaves its side at
// zero.
std::optional<ImageCodec::Size> SizeIf(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;
    return ImageCodec::Size{Side(width), Side(height)};
}

// The range checked is bytes 8 to 23: the name is at 12, the width at 16 and the height at 20,
// both big-endian.
std::optional<ImageCodec::Size> PngSize(std::string_view bytes)
{
    // The first chunk is the header: length, "IHDR", width, height.
    if (!Has(bytes, 8, 16) || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    return SizeIf(Unsigned(bytes, 16, 4, true), Unsigned(bytes, 20, 4, true));
}

// The larger of the screen and the first frame: a decoder may make either.
std::optional<ImageCodec::Size> GifSize(std::string_view bytes)
{
    if (!Has(bytes, 0, 13))
        return std::nullopt;
    const std::uint64_t screenWidth = Unsigned(bytes, 6, 2, false);
    const std::uint64_t screenHeight = Unsigned(bytes, 8, 2, false);
    const unsigned flags = static_cast<unsigned char>(bytes[10]);
    // Bit 0x80 says that a colour table follows the 13 header bytes, and the low three bits give
    // its size. Flags of 0xF7 mean 2 << 7 = 256 entries of three bytes, so the first block is at
    // 13 + 768 = 781.
    std::size_t at = 13 + ((flags & 0x80) ? 3 * (std::size_t(2) << (flags & 7)) : 0);
    while (Has(bytes, at, 1)) {
        const unsigned char block = static_cast<unsigned char>(bytes[at]);
        if (block == 0x2C) {
            if (!Has(bytes, at + 1, 8))
                return std::nullopt;
            // The frame's left and top positions fill the four bytes after the block marker, so
            // its width starts at offset 5.
            const std::uint64_t width = Unsigned(bytes, at + 5, 2, false);
            const std::uint64_t height = Unsigned(bytes, at + 7, 2, false);
            if (width == 0 || height == 0)
                return std::nullopt;
            // A 100 x 50 screen with an 80 x 60 first frame gives 100 x 60.
            return SizeIf(std::max(width, screenWidth), std::max(height, screenHeight));
        }
        if (block != 0x21)
            return std::nullopt;
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        // A sub-block is a length byte and that many data bytes, so a length of 4 moves on by 5. A
        // length that leads past the end makes Has fail, which ends this loop and then the outer
        // one.
        while (Has(bytes, at, 1) && bytes[at] != 0)
            at += 1 + static_cast<unsigned char>(bytes[at]);
        // Steps over the empty sub-block's zero byte to the next block.
        ++at;
    }
    return std::nullopt;
}

// C0 to CF open a frame and carry its size, except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic coding conditions).
bool IsFrameMarker(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageCodec::Size> JpegSize(std::string_view bytes)
{
    // Starts behind the two-byte start-of-image marker that formatOf has matched.
    std::size_t at = 2;
    for (;;) {
        // Like the decoder: skip anything up to a marker, then its fill bytes.
        while (Has(bytes, at, 1) && static_cast<unsigned char>(bytes[at]) != 0xFF)
            ++at;
        while (Has(bytes, at, 1) && static_cast<unsigned char>(bytes[at]) == 0xFF)
            ++at;
        if (!Has(bytes, at, 1))
            return std::nullopt;
        const unsigned char marker = static_cast<unsigned char>(bytes[at++]);
        // These markers stand alone with no length field, so the search resumes right behind them.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // At the end of the image or the start of scan data, no frame header has been seen, so
        // there is no size to give.
        if (marker == 0xD9 || marker == 0xDA || !Has(bytes, at, 2))
            return std::nullopt;
        // The length counts its own two bytes. A value under 2 is therefore damage, and adding a
        // valid one to at lands exactly behind the segment.
        const std::size_t length = Unsigned(bytes, at, 2, true);
        if (length < 2)
            return std::nullopt;
        if (IsFrameMarker(marker)) {
            if (length < 7 || !Has(bytes, at, 7))
                return std::nullopt;
            // After the two length bytes comes one byte of sample precision, then the height at 3
            // and the width at 5.
            return SizeIf(Unsigned(bytes, at + 5, 2, true), Unsigned(bytes, at + 3, 2, true));
        }
        at += length;
    }
}

std::optional<ImageCodec::Size> BmpSize(std::string_view bytes)
{
    if (!Has(bytes, 14, 4))
        return std::nullopt;
    const std::uint64_t headerSize = Unsigned(bytes, 14, 4, false);
    // The 12-byte header stores its sides as unsigned 16-bit numbers; the longer ones use signed
    // 32-bit numbers.
    if (headerSize == 12) {
        if (!Has(bytes, 18, 4))
            return std::nullopt;
        return SizeIf(Unsigned(bytes, 18, 2, false), Unsigned(bytes, 20, 2, false));
    }
    if (headerSize < 16 || !Has(bytes, 18, 8))
        return std::nullopt;
    const auto width = static_cast<std::int32_t>(Unsigned(bytes, 18, 4, false));
    const auto height = static_cast<std::int32_t>(Unsigned(bytes, 22, 4, false));
    // A negative height stores the rows top-down.
    if (width <= 0)
        return std::nullopt;
    // The height is widened before it is negated, because -2147483648 has no positive counterpart
    // in 32 bits.
    return SizeIf(std::uint64_t(width), height < 0 ? std::uint64_t(-std::int64_t(height)) : std::uint64_t(height));
}

std::optional<ImageCodec::Size> TiffSize(std::string_view bytes)
{
    if (!Has(bytes, 0, 8))
        return std::nullopt;
    const bool big = bytes[0] == 'M';
    // The version number after the byte-order mark is 42 for classic files and 43 for BigTIFF.
    const bool bigTiff = Unsigned(bytes, 2, 2, big) == 43;
    // Classic: 2-byte entry count, 12-byte entries with 4-byte values. BigTIFF: 8 and 20 and 8.
    const std::size_t countSize = bigTiff ? 8 : 2;
    const std::size_t entrySize = bigTiff ? 20 : 12;
    const std::size_t valueAt = bigTiff ? 12 : 8;
    std::uint64_t directory = 0;
    if (bigTiff) {
        // Bytes 4 and 5 of a BigTIFF header give the width of its offsets, which must be 8 for the
        // read below to hold.
        if (!Has(bytes, 8, 8) || Unsigned(bytes, 4, 2, big) != 8)
            return std::nullopt;
        directory = Unsigned(bytes, 8, 8, big);
    } else {
        directory = Unsigned(bytes, 4, 4, big);
    }
    // The comparison comes first because Has takes a size_t, which could cut a 64-bit offset short
    // where size_t is narrower.
    if (directory >= bytes.size() || !Has(bytes, directory, countSize))
        return std::nullopt;
    const std::uint64_t count = Unsigned(bytes, directory, countSize, big);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // The count is only the file's claim: the first entry that reaches past the data ends the
    // loop, however large the count.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = directory + countSize + i * entrySize;
        if (!Has(bytes, entry, entrySize))
            return std::nullopt;
        const std::uint64_t tag = Unsigned(bytes, entry, 2, big);
        // Tag 256 is the image width and 257 its height.
        if (tag != 256 && tag != 257)
            continue;
        const std::uint64_t type = Unsigned(bytes, entry + 2, 2, big);
        // Type 3 is a 16-bit value, 4 a 32-bit one and 16 a 64-bit one. A short value sits at the
        // start of its field in both byte orders, so only its own bytes are read: big-endian 02 80
        // 00 00 is 640 as two bytes, but 41943040 as four.
        const std::size_t valueSize = type == 3 ? 2 : type == 4 ? 4 : type == 16 && bigTiff ? 8 : 0;
        if (valueSize == 0)
            return std::nullopt;
        (tag == 256 ? width : height) = Unsigned(bytes, entry + valueAt, valueSize, big);
    }
    return SizeIf(width, height);
}

// The sides are tested before they are multiplied, so the product is at most 10^16 and cannot
// overflow. 10000 x 10000 just passes.
bool WithinLimit(const ImageCodec::Size& size)
{
    return size.width <= ImageCodec::kMaxPixels && size.height <= ImageCodec::kMaxPixels
        && size.width * size.height <= ImageCodec::kMaxPixels;
}

gdImagePtr Decode(ImageFormat format, std::string_view bytes)
{
    // The cast cannot truncate, because load refuses more than INT_MAX bytes before it calls this.
    const int size = static_cast<int>(bytes.size());
    void* data = const_cast<char*>(bytes.data());
    switch (format) {
    case ImageFormat::Bmp:
        return gdImageCreateFromBmpPtr(size, data);
    case ImageFormat::Gif:
        return gdImageCreateFromGifPtr(size, data);
    case ImageFormat::Jpeg:
        return gdImageCreateFromJpegPtr(size, data);
    case ImageFormat::Png:
        return gdImageCreateFromPngPtr(size, data);
    case ImageFormat::Tiff:
        return gdImageCreateFromTiffPtr(size, data);
    }
    return nullptr;
}

// True colour with alpha kept and bilinear scaling, whatever the picture was read as.
gdImagePtr Prepared(gdImagePtr image)
{
    // Null passes straight through, so callers can wrap a library call directly and test once.
    // Otherwise this takes over the image and destroys it when the conversion fails.
    if (image == nullptr)
        return nullptr;
    if (!gdImageTrueColor(image) && !gdImagePaletteToTrueColor(image)) {
        gdImageDestroy(image);
        return nullptr;
    }
    // With blending off, drawing replaces a pixel together with its alpha. With it on, filling
    // with a transparent colour would change nothing.
    gdImageAlphaBlending(image, 0);
    gdImageSaveAlpha(image, 1);
    // gdImageScale uses the method set on its source image, so this decides how
    // RasterImage::scaled works.
    gdImageSetInterpolationMethod(image, GD_BILINEAR_FIXED);
    return image;
}

// The library's alpha runs the other way, from 0 (opaque) to 127 (transparent), and the added 127
// rounds to nearest. 255 becomes 0 and 0 becomes 127.
int GdAlpha(std::uint8_t alpha)
{
    return ((255 - alpha) * gdAlphaMax + 127) / 255;
}

// Reverses GdAlpha as far as seven bits allow: 128 is stored as 63 and comes back as 129, while 0
// and 255 return exactly.
std::uint8_t Alpha(int gdAlpha)
{
    return static_cast<std::uint8_t>(255 - (gdAlpha * 255 + gdAlphaMax / 2) / gdAlphaMax);
}

}

RasterImage::RasterImage(gdImageStruct* image)
    : m_image(image)
{
}

RasterImage::~RasterImage()
{
    gdImageDestroy(m_image);
}

std::unique_ptr<RasterImage> RasterImage::create(int width, int height)
{
    PrepareLibrary();
    if (width <= 0 || height <= 0 || !WithinLimit({width, height}))
        return nullptr;
    gdImagePtr image = Prepared(gdImageCreateTrueColor(width, height));
    if (image == nullptr)
        return nullptr;
    std::unique_ptr<RasterImage> made(new RasterImage(image));
    // A new true-colour image is opaque black, so the transparency has to be filled in.
    made->fill({});
    return made;
}

int RasterImage::width() const
{
    return gdImageSX(m_image);
}

int RasterImage::height() const
{
    return gdImageSY(m_image);
}

RasterImage::Pixel RasterImage::pixelAt(int x, int y) const
{
    // A position outside the picture reads as transparent black.
    if (!gdImageBoundsSafe(m_image, x, y))
        return {};
    const int colour = gdImageTrueColorPixel(m_image, x, y);
    return {static_cast<std::uint8_t>(gdTrueColorGetRed(colour)), static_cast<std::uint8_t>(gdTrueColorGetGreen(colour)),
            static_cast<std::uint8_t>(gdTrueColorGetBlue(colour)), Alpha(gdTrueColorGetAlpha(colour))};
}

void RasterImage::fill(Pixel colour)
{
    // The rectangle includes its far corner, hence the - 1.
    gdImageFilledRectangle(m_image, 0, 0, width() - 1, height() - 1,
                           gdTrueColorAlpha(colour.red, colour.green, colour.blue, GdAlpha(colour.alpha)));
}

std::unique_ptr<RasterImage> RasterImage::scaled(int width, int height) const
{
    if (width <= 0 || height <= 0 || !WithinLimit({width, height}))
        return nullptr;
    gdImagePtr image = Prepared(gdImageScale(m_image, static_cast<unsigned>(width), static_cast<unsigned>(height)));
    if (image == nullptr)
        return nullptr;
    return std::unique_ptr<RasterImage>(new RasterImage(image));
}

std::optional<ImageFormat> ImageCodec::formatForExtension(std::string_view extension)
{
    std::string lower(extension);
    // Maps A to Z by hand so that the result does not depend on the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (lower == "bmp")
        return ImageFormat::Bmp;
    if (lower == "gif")
        return ImageFormat::Gif;
    if (lower == "jpeg" || lower == "jpg")
        return ImageFormat::Jpeg;
    if (lower == "png")
        return ImageFormat::Png;
    if (lower == "tiff")
        return ImageFormat::Tiff;
    return std::nullopt;
}

std::optional<ImageFormat> ImageCodec::formatOf(std::string_view bytes)
{
    // substr stops at the end of the data, so input shorter than the mark compares unequal.
    const auto startsWith = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (startsWith(std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return ImageFormat::Png;
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return ImageFormat::Gif;
    if (startsWith("\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (startsWith("BM"))
        return ImageFormat::Bmp;
    // The explicit lengths keep the zero bytes, at which a plain literal would be cut short.
    for (std::string_view magic : {std::string_view("II*\0", 4), std::string_view("MM\0*", 4),
                                   std::string_view("II+\0", 4), std::string_view("MM\0+", 4)}) {
        if (startsWith(magic))
            return ImageFormat::Tiff;
    }
    return std::nullopt;
}

std::optional<ImageCodec::Size> ImageCodec::sizeOf(std::string_view bytes)
{
    const std::optional<ImageFormat> format = formatOf(bytes);
    if (!format)
        return std::nullopt;
    switch (*format) {
    case ImageFormat::Bmp:
        return BmpSize(bytes);
    case ImageFormat::Gif:
        return GifSize(bytes);
    case ImageFormat::Jpeg:
        return JpegSize(bytes);
    case ImageFormat::Png:
        return PngSize(bytes);
    case ImageFormat::Tiff:
        return TiffSize(bytes);
    }
    return std::nullopt;
}

std::unique_ptr<RasterImage> ImageCodec::load(std::string_view bytes)
{
    PrepareLibrary();
    const std::optional<ImageFormat> format = formatOf(bytes);
    const std::optional<Size> size = sizeOf(bytes);
    if (!format || !size || !WithinLimit(*size) || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    gdImagePtr image = Prepared(Decode(*format, bytes));
    if (image == nullptr)
        return nullptr;
    std::unique_ptr<RasterImage> loaded(new RasterImage(image));
    // The decoder may arrive at another size than the header parser did; on refusal, loaded frees
    // the image.
    if (!WithinLimit({loaded->width(), loaded->height()}) || loaded->width() <= 0 || loaded->height() <= 0)
        return nullptr;
    return loaded;
}

std::unique_ptr<RasterImage> ImageCodec::loadFile(const std::string& path)
{
    std::string bytes;
    bool opened = false;
    if (!FMLibrary::ReadRegularFile(path, bytes, opened))
        return nullptr;
    return load(bytes);
}

std::optional<std::string> ImageCodec::encode(const RasterImage& image, ImageFormat format)
{
    PrepareLibrary();
    gdImagePtr source = image.m_image;
    int size = 0;
    void* data = nullptr;
    switch (format) {
    case ImageFormat::Bmp:
        data = gdImageBmpPtr(source, &size, 0);
        break;
    case ImageFormat::Gif:
        data = gdImageGifPtr(source, &size);
        break;
    case ImageFormat::Jpeg:
        // A quality of -1 selects the library's default.
        data = gdImageJpegPtr(source, &size, -1);
        break;
    case ImageFormat::Png:
        data = gdImagePngPtr(source, &size);
        break;
    case ImageFormat::Tiff:
        data = gdImageTiffPtr(source, &size);
        break;
    }
    if (data == nullptr)
        return std::nullopt;
    std::optional<std::string> encoded;
    if (size > 0)
        encoded.emplace(static_cast<const char*>(data), static_cast<std::size_t>(size));
    // The library allocated the buffer, so gdFree must release it, and only after the string has
    // taken its copy.
    gdFree(data);
    return encoded;
}
