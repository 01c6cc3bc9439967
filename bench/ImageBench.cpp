// A 4000x3000 PNG made into a 663x519 thumbnail by the platform's file-system service, against
// the image library alone decoding the same bytes and encoding a 663x519 picture: reading,
// the size check before decoding, scaling and the safe write should cost at most 1.3 times that.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <gd.h>

#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "BenchFloor.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/MainLoop.h"

namespace {

using ZellBench::RunAgainstBare;

struct Picture {
    std::string png;
    gdImagePtr thumbnailSized = nullptr;
};

// A photograph-like picture: smooth gradients with a little noise, so it compresses as a
// photograph does rather than to nothing.
const Picture& SourcePicture()
{
    static const Picture picture = [] {
        Picture made;
        gdImagePtr image = gdImageCreateTrueColor(4000, 3000);
        std::uint32_t seed = 12345;
        for (int y = 0; y < 3000; ++y) {
            for (int x = 0; x < 4000; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 29);
                gdImageSetPixel(image, x, y,
                                gdTrueColor((x * 255 / 4000 + noise) & 0xff, (y * 255 / 3000 + noise) & 0xff,
                                            ((x + y) * 255 / 7000) & 0xff));
            }
        }
        int size = 0;
        void* bytes = gdImagePngPtr(image, &size);
        made.png.assign(static_cast<const char*>(bytes), std::size_t(size));
        gdFree(bytes);
        gdImageSetInterpolationMethod(image, GD_BILINEAR_FIXED);
        made.thumbnailSized = gdImageScale(image, 663, 519);
        gdImageDestroy(image);
        return made;
    }();
    return picture;
}

void BM_ThumbnailFromPng(benchmark::State& state)
{
    const Picture& picture = SourcePicture();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zell-image-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "photo.png").string();
    const std::string target = (folder / "thumb_photo.png").string();
    std::ofstream(source, std::ios::binary) << picture.png;

    FakeClock clock;
    MainLoop loop(clock);
    ZLBRGFileSystemDelegate files(loop, ZLStandardFileSystemDelegate::Folders{});
    bool allConverted = true;
    state.counters["ratio"] = RunAgainstBare(
        state,
        [&picture] {
            gdImagePtr decoded =
                gdImageCreateFromPngPtr(int(picture.png.size()), const_cast<char*>(picture.png.data()));
            int size = 0;
            void* encoded = gdImagePngPtr(picture.thumbnailSized, &size);
            benchmark::DoNotOptimize(encoded);
            gdFree(encoded);
            gdImageDestroy(decoded);
        },
        [&] { allConverted = files.ConvertImage(source, target, 663, 519) && allConverted; });
    state.counters["source_MB"] = double(picture.png.size()) / (1024.0 * 1024.0);
    if (!allConverted)
        state.SkipWithError("the thumbnail was not written");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_ThumbnailFromPng)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}
