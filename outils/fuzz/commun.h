#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test: reported and stopped, so libFuzzer keeps the input.
#define FUZZ_EXIGER(condition)                                                                  \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: exigence non tenue : %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)
