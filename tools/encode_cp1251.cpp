// Encodes a UTF-8 knowledge source into the CP1251 file the program reads.
// Usage: velanta-encode <source.txt> <target.dat>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "knowledge/Cp1251.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: velanta-encode <source.txt> <target.dat>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string bytes;
  std::size_t bad = 0;
  if (!Utf8ToCp1251(utf8, bytes, &bad)) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < bad; ++i) line += utf8[i] == '\n';
    std::cerr << argv[1] << ":" << line << ": character not in code page 1251\n";
    return 1;
  }
  const std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << temp << ": cannot write\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, argv[2], error);
  if (error) {
    std::cerr << argv[2] << ": cannot replace\n";
    return 1;
  }
  return 0;
}
