// Compiles the GoogleTest header once for every suite (tavix_test_suite reuses it).
#include <gtest/gtest.h>
