// Another copy of the program caught in the middle of a save: the program's own writer starts the
// file named on the command line and writes past its buffer, so that bytes are in its temporary;
// then the program says "ready" and waits, holding the temporary and its lock, until it is killed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/TextStream.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s file\n", argv[0]);
    return 2;
  }
  fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(argv[1]);
  if (out.isNil()) {
    std::perror(argv[1]);
    return 1;
  }
  out->Write(std::string(1 << 20, 'x'));
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (;;) ::pause();
}
