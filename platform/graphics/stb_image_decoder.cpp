// This file compiles the distribution's stb_image decoder (PNG, JPG, BMP and TGA from memory only)
// on its own, so the optimiser cannot inline the decoder into our texture code: warnings that
// GCC's optimiser raises inside the inlined library code would otherwise be reported against our
// file, although the library is not ours to change.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
