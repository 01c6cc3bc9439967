// Arbitrary bytes as a picture made into a thumbnail by the platform's file-system service;
// the first byte picks the thumbnail's format. The header's size must never be smaller than
// what the decoder makes (the size limit rests on it). A thumbnail, when written, must decode
// and fit the limits with one side on its limit; when none is written, no file may appear and
// the source must either be no picture or fit already. The source stays as it was.
// Pictures that announce between kFuzzedPixels and the codec's limit are skipped: they only
// take the same decoders longer and take hundreds of megabytes each; larger ones still go
// through, as the codec refuses them before decoding.
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "FuzzFiles.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/MainLoop.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kFuzzedPixels = 4'000'000;
constexpr int kMaxWidth = 16;
constexpr int kMaxHeight = 12;
const char* const kExtensions[] = {"png", "JPG", "bmp", "gif", "tiff"};

fs::path gScratch;
FakeClock gClock;
MainLoop gMainLoop(gClock);

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gScratch = ZellFuzz::ScratchFolder("zell-convert-image-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::error_code error;
    fs::remove_all(gScratch, error);
    fs::create_directories(gScratch, error);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path source = gScratch / "picture";
    std::ofstream(source, std::ios::binary) << bytes;
    const fs::path target = gScratch / (std::string("thumb.") + kExtensions[data[0] % std::size(kExtensions)]);

    const auto announced = ImageCodec::sizeOf(bytes);
    if (announced && announced->width * announced->height > kFuzzedPixels
        && announced->width * announced->height <= ImageCodec::kMaxPixels)
        return 0;
    // Only the size is kept, so that two decoded pictures are never held at once.
    std::optional<ImageCodec::Size> decoded;
    if (const auto image = ImageCodec::load(bytes)) {
        decoded = ImageCodec::Size{image->width(), image->height()};
        Check(announced && decoded->width <= announced->width && decoded->height <= announced->height);
    }

    ZLBRGFileSystemDelegate files(gMainLoop, ZLStandardFileSystemDelegate::Folders{});
    const bool converted = files.ConvertImage(source.string(), target.string(), kMaxWidth, kMaxHeight);
    Check(ZellFuzz::FileContents(source) == bytes);
    if (converted) {
        Check(decoded.has_value());
        const auto thumbnail = ImageCodec::loadFile(target.string());
        Check(thumbnail != nullptr);
        Check(thumbnail->width() <= kMaxWidth && thumbnail->height() <= kMaxHeight);
        Check(thumbnail->width() >= kMaxWidth - 1 || thumbnail->height() >= kMaxHeight - 1);
    } else {
        Check(!fs::exists(target));
        Check(!decoded || (decoded->width <= kMaxWidth && decoded->height <= kMaxHeight));
    }
    fs::remove_all(gScratch, error);
    return 0;
}
