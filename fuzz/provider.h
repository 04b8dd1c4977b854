#pragma once
// The input reader of the fuzz targets: libFuzzer's FuzzedDataProvider where
// the compiler ships it (clang), and where it does not (g++, which builds the
// targets as replay programs) our DataProvider, which reads the same bytes
// alike.
#if __has_include(<fuzzer/FuzzedDataProvider.h>)
#include <fuzzer/FuzzedDataProvider.h>
#else
#include "fuzz/data_provider.h"
using FuzzedDataProvider = grimstay::DataProvider;
#endif
