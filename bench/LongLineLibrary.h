#pragma once
// A library file of `megabytes` MB for the benchmarks of one long line: one page record whose
// remarks fill it, ending the file without a line end; or ordinary records of as many bytes.
#include <cstddef>
#include <string>

namespace bench {

inline std::string libraryOfMegabytes(int megabytes, bool oneLongLine) {
  const size_t size = static_cast<size_t>(megabytes) << 20;
  std::string b = "Site\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
  if (oneLongLine) {
    b += "page.html\tSite\ttext/html\t/home/zoë/Sites/Site/page.html\t";
    while (b.size() < size) b += "A remark that goes on and on and on. ";
  } else {
    for (int r = 0; b.size() < size; ++r)
      b += "page" + std::to_string(r) + ".html\tSite\ttext/html\t/home/zoë/Sites/Site/page" + std::to_string(r) +
           ".html\tchecked, to be uploaded\r";
  }
  b.resize(size);
  return b;
}

}  // namespace bench
