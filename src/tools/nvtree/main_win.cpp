/*
 * Windows entry point that passes the wide arguments after the program name to RunNvTree.
 */
#include <windows.h>

#include <iostream>

#include "framework/win/wide_view.h"
#include "tools/nvtree/nvtree_command.h"

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);  // the dump is UTF-8
  std::vector<quillora::WideString> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(quillora::FromWin(argv[i]));
  const int status = quillora::RunNvTree(arguments, std::cout, std::cerr);
  // Flushed so all output reaches the console before the status is returned.
  std::cout.flush();
  return status;
}
