#pragma once
// Marks a function that only its own shared library calls: hidden from other
// modules, so that calls to it within the library are direct (no PLT).
#define TAVIX_LIBRARY_LOCAL __attribute__((visibility("hidden")))
