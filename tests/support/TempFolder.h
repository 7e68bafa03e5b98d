#pragma once
// A fresh folder for one test, removed afterwards.
#include <filesystem>
#include <initializer_list>
#include <string>

namespace testsupport {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A sub-folder holding empty files of these names.
  std::filesystem::path folder(const std::string& name, std::initializer_list<std::string> files = {}) const;
  // Writes a file (bytes as given) and returns its path.
  std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;

private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& p);

}  // namespace testsupport
