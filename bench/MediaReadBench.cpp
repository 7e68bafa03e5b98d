// What reading an ordinary picture and an ordinary movie costs: a picture's size from its header (by
// the program, and by Qt's reader as it once was) and the whole picture decoded in the helper process,
// beside Qt's decoding of it inside this process as it once was; a movie's size in the helper
// process, beside the same reading done inside this process. The differences are what the helpers'
// isolation costs.
#include <MediaInfo/MediaInfo.h>
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <string>

#include "QuietDriver.h"
#include "platform/Movie.h"
#include "platform/Picture.h"
#include "platform/PictureDecoding.h"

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

void PictureSizeByQtInThisProcess(benchmark::State& state, const char* format) {
  const QString file = QString::fromStdString(picture(format).string());
  for (auto _ : state) {
    QImageReader reader(file);
    benchmark::DoNotOptimize(reader.size());
  }
}
BENCHMARK_CAPTURE(PictureSizeByQtInThisProcess, jpeg, "jpg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PictureSizeByQtInThisProcess, png, "png")->Unit(benchmark::kMicrosecond);

void PictureDecodedInTheHelper(benchmark::State& state, const char* format) {
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
  const fs::path& file = picture(format);
  for (auto _ : state) {
    const fw::PictureRead read = fw::readPicture(file);
    if (read.outcome != fw::PictureRead::Outcome::Decoded) state.SkipWithError("the helper decoded nothing");
    // The pixels brought in, as showing them does.
    benchmark::DoNotOptimize(read.picture->rgba()[read.picture->rgba().size() - 1]);
  }
}
BENCHMARK_CAPTURE(PictureDecodedInTheHelper, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureDecodedInTheHelper, png, "png")->Unit(benchmark::kMillisecond);

// As the program's reader once did: Qt's reader deciding the format, then the image as RGBA.
void PictureDecodedByQtInThisProcess(benchmark::State& state, const char* format) {
  const QString file = QString::fromStdString(picture(format).string());
  for (auto _ : state) {
    QImageReader reader(file);
    QImage image = reader.read();
    image.convertTo(QImage::Format_RGBA8888);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK_CAPTURE(PictureDecodedByQtInThisProcess, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureDecodedByQtInThisProcess, png, "png")->Unit(benchmark::kMillisecond);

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
