// The tool the authorization tests run (placed, under the name the caller
// wants, in a folder of the test): it writes its arguments, argv[0] first, one
// a line, to "arguments.txt" beside itself and copies "output.txt" from there
// to its standard output. While a fifo "hold" lies there it first writes
// "started" and waits until the test opens and closes the fifo.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "";
  const size_t slash = self.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
  {
    std::ofstream arguments(folder + "/arguments.txt");
    for (int i = 0; i < argc; ++i) arguments << argv[i] << '\n';
  }
  struct stat hold {};
  if (::stat((folder + "/hold").c_str(), &hold) == 0 && S_ISFIFO(hold.st_mode)) {
    std::ofstream(folder + "/started") << "started\n";
    const int descriptor = ::open((folder + "/hold").c_str(), O_RDONLY);
    char byte;
    while (descriptor >= 0 && ::read(descriptor, &byte, 1) > 0) {
    }
    if (descriptor >= 0) ::close(descriptor);
  }
  std::ifstream output(folder + "/output.txt", std::ios::binary);
  if (output) std::cout << std::string(std::istreambuf_iterator<char>(output), {}) << std::flush;
  return 0;
}
