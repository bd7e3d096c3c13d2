// Command-line converter used by tests and benchmarks: dwg2dxf [--lenient] in.dwg out.dxf
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "convert.h"
#include "dwg_error.h"

int main(int argc, char** argv) {
  bool lenient = false;
  int arg = 1;
  // The flag is recognised only as the first argument; anywhere else it counts as a path and
  // triggers the usage message with exit code 2.
  if (argc > 1 && std::string(argv[1]) == "--lenient") {
    lenient = true;
    ++arg;
  }
  if (argc - arg != 2) {
    std::cerr << "uso: dwg2dxf [--lenient] entrada.dwg salida.dxf\n";
    return 2;
  }
  // An input that cannot be opened reads as zero bytes, which the converter rejects as too small,
  // so main returns 1.
  std::ifstream in(argv[arg], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  try {
    const std::string dxf = lenient ? dwg::dwg_to_dxf_failsafe(bytes.data(), bytes.size())
                                    : dwg::dwg_to_dxf(bytes.data(), bytes.size());
    std::ofstream(argv[arg + 1], std::ios::binary) << dxf;
  } catch (const dwg::DwgError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
