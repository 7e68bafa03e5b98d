// Not a benchmark on its own: what picture_bench sets the picture helper beside. Decodes one JPEG
// with libjpeg(-turbo) into one buffer of the whole picture as RGBA (its pages all touched, as a
// picture shown has them), and prints its size:
//   jpeg_whole_buffer FILE
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jpeg_whole_buffer FILE.jpg\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t(cinfo.output_width) * 4;
  auto* pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
  if (!pixels) return 1;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const unsigned first = cinfo.output_scanline;
    const unsigned n = std::min(16u, cinfo.output_height - first);
    for (unsigned i = 0; i < n; ++i) rows[i] = pixels + (first + i) * stride;
    jpeg_read_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  std::printf("%u %u %u\n", cinfo.output_width, cinfo.output_height, unsigned(pixels[stride * cinfo.output_height - 1]));
  std::free(pixels);
  return 0;
}
