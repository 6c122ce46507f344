// The TOML library's compiled part, built here with our flags (and sanitizers) rather
// than taken from the system's shared library; every other file sees only its
// declarations (TOML_HEADER_ONLY=0, see cmake/Dependencies.cmake).
#define TOML_IMPLEMENTATION 1
#include <toml++/toml.h>
