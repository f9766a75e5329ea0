/*
 * Passes the arguments after the program name, read as UTF-8, to RunNvTree and exits with its
 * status.
 */
#include <iostream>

#include "tools/nvtree/nvtree_command.h"

int main(int argc, char** argv) {
  std::vector<quillora::WideString> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(quillora::Utf8ToWide(argv[i]));
  return quillora::RunNvTree(arguments, std::cout, std::cerr);
}
