/*
 * Gives a test a directory of its own, removed with its contents on destruction, and moves whole
 * files in and out as raw bytes.
 */
#include "tests/support/tempdir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace grimstay {

TempDir::TempDir() {
  // A random name that nobody else has taken: create_directory() makes the
  // directory only when it did not exist.
  std::random_device entropy;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("grimstay-test-" + std::to_string(entropy()));
    std::error_code error;
    // The error code stops this from throwing, so a failed attempt simply draws another number.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  // A failed removal must not throw out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readbytes(const std::string& path) {
  // Binary mode keeps line ends untranslated; a file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writebytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace grimstay
