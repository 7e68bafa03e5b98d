/*
 * Gives each test a folder under the system temporary directory, named by process id and a counter
 * shared by all instances, and removes it with its contents on destruction. Helpers create, write
 * and read files beneath it.
 */
#include "support/TempFolder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace testsupport {

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("tessary-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Clears any leftover of the same name, so the folder starts empty.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::folder(const std::string& name, std::initializer_list<std::string> files) const {
  auto dir = path_ / name;
  std::filesystem::create_directories(dir);
  // Opening each stream creates the file, or truncates an existing one, to zero bytes.
  for (const auto& f : files) std::ofstream(dir / f, std::ios::binary);
  return dir;
}

std::filesystem::path TempFolder::write(const std::string& relative, const std::string& bytes) const {
  auto p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

std::string TempFolder::read(const std::string& relative) const { return readFile(path_ / relative); }

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
