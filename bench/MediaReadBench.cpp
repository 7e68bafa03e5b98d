// What reading an ordinary picture and an ordinary movie costs: a picture's size from its header and
// the whole picture decoded by Qt's reader; a movie's size in the helper process, beside the same
// reading done inside this process as it once was, which is what the helper's isolation costs.
#include <MediaInfo/MediaInfo.h>
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

#include "QuietDriver.h"
#include "platform/Movie.h"
#include "platform/Picture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMovie = fs::path(TESSARY_SOURCE_DIR) / "tests" / "markup" / "movies" / "picture-first.mov";

// A 1600 x 1200 photo-like picture (a smooth gradient with some detail), as JPEG and as PNG.
const fs::path& picture(const char* format) {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / "tessary-media-bench";
    fs::create_directories(f);
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, qRgb((x * 255) / 1600, (y * 255) / 1200, ((x ^ y) & 0x3f) * 3));
    image.save(QString::fromStdString((f / "photo.jpg").string()), "JPEG", 85);
    image.save(QString::fromStdString((f / "photo.png").string()), "PNG");
    return f;
  }();
  static const fs::path jpeg = folder / "photo.jpg", png = folder / "photo.png";
  return std::string(format) == "jpg" ? jpeg : png;
}

void PictureSizeFromHeader(benchmark::State& state, const char* format) {
  bench::startedProgram();
  const fs::path& file = picture(format);
  for (auto _ : state) benchmark::DoNotOptimize(fw::Picture::sizeOfFile(file));
}
BENCHMARK_CAPTURE(PictureSizeFromHeader, jpeg, "jpg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PictureSizeFromHeader, png, "png")->Unit(benchmark::kMicrosecond);

void PictureDecodedWhole(benchmark::State& state, const char* format) {
  bench::startedProgram();
  const fs::path& file = picture(format);
  for (auto _ : state) benchmark::DoNotOptimize(fw::Picture::fromFile(file));
}
BENCHMARK_CAPTURE(PictureDecodedWhole, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureDecodedWhole, png, "png")->Unit(benchmark::kMillisecond);

void MovieSizeInTheHelper(benchmark::State& state) {
  bench::startedProgram();
  fw::setMovieSizeProgram(TESSARY_MOVIE_SIZE_PROGRAM);
  for (auto _ : state) {
    fw::LongStep step;
    const fw::MovieRead read = fw::readMovieSize(kMovie, step);
    if (read.outcome != fw::MovieRead::Outcome::Size) state.SkipWithError("the helper read no size");
  }
}
BENCHMARK(MovieSizeInTheHelper)->Unit(benchmark::kMillisecond);

void MovieSizeInThisProcess(benchmark::State& state) {
  const std::string path = kMovie.string();
  for (auto _ : state) {
    MediaInfoLib::MediaInfo info;
    info.Open(MediaInfoLib::String(path.begin(), path.end()));
    benchmark::DoNotOptimize(info.Get(MediaInfoLib::Stream_Video, 0, L"Width"));
    info.Close();
  }
}
BENCHMARK(MovieSizeInThisProcess)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
