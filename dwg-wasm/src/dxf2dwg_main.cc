// Command-line converter used by tests and benchmarks: dxf2dwg in.dxf out.dwg
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "convert.h"
#include "dwg_error.h"

int main(int argc, char** argv) {
  // Any argument count other than two paths prints the usage text and returns 2, which keeps it
  // apart from the 1 returned when conversion fails.
  if (argc != 3) {
    std::cerr << "uso: dxf2dwg entrada.dxf salida.dwg\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The whole file is read as raw bytes, and a file that cannot be opened yields an empty buffer.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  try {
    const std::vector<uint8_t> dwg = dwg::dxf_to_dwg(bytes.data(), bytes.size());
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(dwg.data()), std::streamsize(dwg.size()));
  } catch (const dwg::DwgError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
