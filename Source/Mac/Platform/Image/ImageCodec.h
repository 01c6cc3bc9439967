#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct gdImageStruct;

// The picture formats the application reads and writes.
enum class ImageFormat { Bmp, Gif, Jpeg, Png, Tiff };

// A decoded picture: true colour with alpha, its pixel size taken as its size in points.
class RasterImage {
public:
    struct Pixel {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        // 255 is opaque.
        std::uint8_t alpha = 0;
    };

    // A fully transparent picture; null for a size of no pixels or over the codec's limit.
    static std::unique_ptr<RasterImage> create(int width, int height);
    ~RasterImage();
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    int width() const;
    int height() const;
    Pixel pixelAt(int x, int y) const;
    void fill(Pixel colour);
    // A copy scaled bilinearly to the size; null when the size holds no pixels.
    std::unique_ptr<RasterImage> scaled(int width, int height) const;

private:
    friend class ImageCodec;
    explicit RasterImage(gdImageStruct* image);

    gdImageStruct* m_image;
};

// Reads and writes pictures through one image library (libgd), so every picture the
// application makes goes the same way. Pictures come from outside: their size is read from
// the header and refused above kMaxPixels before anything is decoded.
class ImageCodec {
public:
    static constexpr std::int64_t kMaxPixels = 100'000'000;

    struct Size {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };

    // The format a file extension (without the dot) names, in any letter case.
    static std::optional<ImageFormat> formatForExtension(std::string_view extension);
    // The format and size the bytes announce, from their header alone; none when they are
    // none of the five formats or the header is damaged.
    static std::optional<ImageFormat> formatOf(std::string_view bytes);
    static std::optional<Size> sizeOf(std::string_view bytes);

    // Null when the bytes are no picture of the five formats, are damaged or too large.
    static std::unique_ptr<RasterImage> load(std::string_view bytes);
    static std::unique_ptr<RasterImage> loadFile(const std::string& path);
    // The file bytes of the picture in the format, with the library's default settings
    // (alpha kept where the format holds it); none when encoding failed.
    static std::optional<std::string> encode(const RasterImage& image, ImageFormat format);
};
