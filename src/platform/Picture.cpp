#include "platform/Picture.h"

#include <map>
#include <string>

#include "platform/TextStream.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO  // files are read by readWholeFile, like every other file
#include "stb_image.h"

namespace fw {

Ref<Picture> Picture::fromFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return nullptr;
  return fromMemory(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
}

Ref<Picture> Picture::fromMemory(const unsigned char* data, size_t size) {
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  std::vector<unsigned char> rgba(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return Ref<Picture>::make(width, height, std::move(rgba));
}

std::optional<PictureSize> Picture::sizeOfFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes || bytes->empty() || bytes->size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  PictureSize size;
  int channels = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()),
                             &size.width, &size.height, &channels))
    return std::nullopt;
  return size;
}

namespace {
std::map<int, std::vector<unsigned char>>& resources() {
  static std::map<int, std::vector<unsigned char>> pictures;
  return pictures;
}
}  // namespace

void registerResourcePicture(int number, const unsigned char* data, size_t size) {
  resources()[number].assign(data, data + size);
}

Ref<Picture> loadResourcePicture(int number) {
  const auto it = resources().find(number);
  if (it == resources().end()) return nullptr;
  return Picture::fromMemory(it->second.data(), it->second.size());
}

}  // namespace fw
