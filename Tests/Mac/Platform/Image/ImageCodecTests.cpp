/*
 * Checks the image codec and the raster images it works on: format names, round trips, scaling,
 * and the refusal of pictures that are too large or damaged. The helpers write file headers by
 * hand in either byte order, so that a size can be announced with no pixels behind it. For such
 * bytes sizeOf must still report the size, while load must refuse them.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "Platform/Image/ImageCodec.h"

namespace {

// Writes the two low bytes of the value: 0x1234 becomes 12 34 in big-endian order and 34 12 in
// little-endian order.
void Put16(std::string& out, unsigned value, bool bigEndian)
{
    const char high = char((value >> 8) & 0xff);
    const char low = char(value & 0xff);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// Orders the two halves here and leaves the bytes within each half to Put16. A little-endian 40
// comes out as 28 00 00 00.
void Put32(std::string& out, unsigned long value, bool bigEndian)
{
    Put16(out, bigEndian ? (value >> 16) & 0xffff : value & 0xffff, bigEndian);
    Put16(out, bigEndian ? value & 0xffff : (value >> 16) & 0xffff, bigEndian);
}

// Headers alone, announcing a size; the pixels never follow.
std::string PngHeader(unsigned long width, unsigned long height)
{
    std::string bytes("\x89PNG\r\n\x1A\n", 8);
    // The length of the chunk's data: two sizes of 4 bytes each and the 5 bytes after them.
    Put32(bytes, 13, true);
    bytes += "IHDR";
    Put32(bytes, width, true);
    Put32(bytes, height, true);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    // Fills the place of the chunk's checksum, so the size has to be read without relying on it.
    Put32(bytes, 0, true);
    return bytes;
}

// Screen and frame sizes are separate parameters because a GIF states both, and either can be the
// larger one.
std::string GifHeader(unsigned screenWidth, unsigned screenHeight, unsigned width, unsigned height)
{
    std::string bytes = "GIF89a";
    Put16(bytes, screenWidth, false);
    Put16(bytes, screenHeight, false);
    // The explicit length keeps the zero bytes; a plain literal would end at the first of them.
    bytes += std::string("\x00\x00\x00", 3);
    // A comment extension before the frame.
    bytes += std::string("\x21\xFE\x03" "abc" "\x00", 7);
    bytes += '\x2C';
    Put16(bytes, 0, false);
    Put16(bytes, 0, false);
    Put16(bytes, width, false);
    Put16(bytes, height, false);
    bytes += '\x00';
    return bytes;
}

std::string JpegHeader(unsigned width, unsigned height)
{
    std::string bytes("\xFF\xD8", 2);
    // An application segment, fill bytes, then the frame.
    bytes += std::string("\xFF\xE0\x00\x06" "JFIF", 8);
    // The segment length 11 counts its own 2 bytes, 1 for the precision, 4 for the two sizes and
    // the 4 bytes added last. JPEG puts the height before the width.
    bytes += std::string("\xFF\xFF\xC2\x00\x0B\x08", 6);
    Put16(bytes, height, true);
    Put16(bytes, width, true);
    bytes += std::string("\x01\x01\x11\x00", 4);
    return bytes;
}

// The sizes are signed because a negative height marks a picture stored from the top down. Masked
// to 32 bits, -20000 is written as 0xFFFFB1E0.
std::string BmpHeader(long width, long height)
{
    std::string bytes = "BM";
    bytes += std::string(12, '\0');
    // 40 is the length of the info header that starts here: 4 bytes for this field, 8 for the
    // sizes and 28 zeros.
    Put32(bytes, 40, false);
    Put32(bytes, static_cast<unsigned long>(width) & 0xffffffffUL, false);
    Put32(bytes, static_cast<unsigned long>(height) & 0xffffffffUL, false);
    bytes += std::string(28, '\0');
    return bytes;
}

std::string TiffHeader(unsigned long width, unsigned long height, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    // The directory starts at offset 8, right behind the 4 bytes above and the 4 of this field.
    Put32(bytes, 8, bigEndian);
    Put16(bytes, 3, bigEndian);
    // Another tag first; the width as LONG, the height as SHORT.
    const std::tuple<unsigned, unsigned, unsigned long> entries[] = {{254u, 4u, 0ul}, {256u, 4u, width}, {257u, 3u, height}};
    for (const auto& [tag, type, value] : entries) {
        Put16(bytes, tag, bigEndian);
        Put16(bytes, type, bigEndian);
        Put32(bytes, 1, bigEndian);
        // A SHORT fills the first two bytes of the four-byte value field in both byte orders, and
        // zeros fill the rest. Written with Put32, a big-endian height would land in the last two
        // bytes.
        if (type == 3) {
            Put16(bytes, value, bigEndian);
            Put16(bytes, 0, bigEndian);
        } else {
            Put32(bytes, value, bigEndian);
        }
    }
    // A zero offset says that no further directory follows.
    Put32(bytes, 0, bigEndian);
    return bytes;
}

// Returns null, without filling anything, when create refuses the size.
std::unique_ptr<RasterImage> Filled(int width, int height, RasterImage::Pixel colour)
{
    auto image = RasterImage::create(width, height);
    if (image)
        image->fill(colour);
    return image;
}

TEST(ImageCodecTest, ExtensionsNameTheFiveFormatsInAnyCase)
{
    const struct {
        const char* extension;
        std::optional<ImageFormat> format;
    } cases[] = {
        {"png", ImageFormat::Png},   {"PNG", ImageFormat::Png},   {"jpg", ImageFormat::Jpeg},
        {"JPeG", ImageFormat::Jpeg}, {"bmp", ImageFormat::Bmp},   {"Gif", ImageFormat::Gif},
        {"tiff", ImageFormat::Tiff}, {"webp", std::nullopt},      {"", std::nullopt},
        {"png ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageCodec::formatForExtension(c.extension), c.format) << c.extension;
}

TEST(ImageCodecTest, EachFormatRoundTripsItsSizeAndHeader)
{
    // Two different sides, so that width and height cannot be swapped unnoticed.
    auto image = Filled(37, 23, {200, 100, 50, 255});
    ASSERT_TRUE(image);
    for (ImageFormat format : {ImageFormat::Bmp, ImageFormat::Gif, ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Tiff}) {
        const std::optional<std::string> bytes = ImageCodec::encode(*image, format);
        ASSERT_TRUE(bytes) << int(format);
        EXPECT_EQ(ImageCodec::formatOf(*bytes), format);
        const std::optional<ImageCodec::Size> size = ImageCodec::sizeOf(*bytes);
        ASSERT_TRUE(size) << int(format);
        EXPECT_EQ(size->width, 37) << int(format);
        EXPECT_EQ(size->height, 23) << int(format);
        auto loaded = ImageCodec::load(*bytes);
        ASSERT_TRUE(loaded) << int(format);
        EXPECT_EQ(loaded->width(), 37);
        EXPECT_EQ(loaded->height(), 23);
        // A pixel from the middle of the even colour. The tolerance of 8 leaves room for lossy
        // JPEG, while alpha must be exact.
        const RasterImage::Pixel pixel = loaded->pixelAt(18, 11);
        EXPECT_NEAR(pixel.red, 200, 8) << int(format);
        EXPECT_NEAR(pixel.green, 100, 8) << int(format);
        EXPECT_NEAR(pixel.blue, 50, 8) << int(format);
        EXPECT_EQ(pixel.alpha, 255) << int(format);
    }
}

TEST(ImageCodecTest, PngKeepsTransparencyThroughScaling)
{
    auto image = Filled(40, 40, {0, 0, 255, 0});
    ASSERT_TRUE(image);
    auto scaled = image->scaled(10, 10);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 10);
    // If encoding fails, load gets empty bytes and returns nothing, so the assertion below catches
    // both failures.
    auto loaded = ImageCodec::load(ImageCodec::encode(*scaled, ImageFormat::Png).value_or(""));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pixelAt(5, 5).alpha, 0);
    EXPECT_FALSE(image->scaled(0, 10));
}

TEST(ImageCodecTest, SizesOverTheLimitAreRefusedFromTheHeader)
{
    // The GIF with a 1 by 1 frame shows that the screen size counts too. The top-down BMP is
    // reported with a positive height. The big-endian TIFF announces 100000 x 1001, which is
    // 100100000 pixels.
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t width;
        std::int64_t height;
    } cases[] = {
        {"png", PngHeader(20000, 20000), 20000, 20000},
        {"png, one long side", PngHeader(0x7fffffff, 1), 0x7fffffff, 1},
        {"gif frame", GifHeader(65535, 65535, 65535, 65535), 65535, 65535},
        {"gif screen around a small frame", GifHeader(65535, 65535, 1, 1), 65535, 65535},
        {"jpeg", JpegHeader(65535, 65535), 65535, 65535},
        {"bmp", BmpHeader(20000, 20000), 20000, 20000},
        {"bmp top-down", BmpHeader(20000, -20000), 20000, 20000},
        {"tiff", TiffHeader(20000, 20000, false), 20000, 20000},
        {"tiff big-endian", TiffHeader(100000, 1001, true), 100000, 1001},
    };
    for (const auto& c : cases) {
        const std::optional<ImageCodec::Size> size = ImageCodec::sizeOf(c.bytes);
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(size->width, c.width) << c.name;
        EXPECT_EQ(size->height, c.height) << c.name;
        EXPECT_FALSE(ImageCodec::load(c.bytes)) << c.name;
    }
    // The refusal is not left to the codec: creating an image of 10001 x 10000, or 100010000
    // pixels, fails as well.
    EXPECT_FALSE(RasterImage::create(10001, 10000));
}

TEST(ImageCodecTest, DamagedAndForeignBytesAreNoPicture)
{
    auto image = Filled(8, 8, {1, 2, 3, 255});
    const std::string png = ImageCodec::encode(*image, ImageFormat::Png).value();
    // The cut at 20 bytes ends between the PNG's width and height; the cut in the middle leaves
    // the header whole. The JPEG has a start and an end marker with no frame between them, and the
    // TIFF points to a directory at 0x7fffffff, far beyond its 8 bytes.
    const std::string cases[] = {
        "",
        "plain text",
        png.substr(0, 20),
        png.substr(0, png.size() / 2),
        PngHeader(0, 10),
        BmpHeader(-5, 5),
        GifHeader(10, 10, 0, 0),
        std::string("\xFF\xD8\xFF\xD9", 4),
        std::string("II*\0\xff\xff\xff\x7f", 8),
        "RIFF\0\0\0\0WEBPVP8 ",
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(ImageCodec::load(bytes)) << bytes.size();
}

}
