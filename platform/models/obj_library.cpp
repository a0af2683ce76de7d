// This file contains tinyobjloader's implementation, built with the program's options and sanitizers.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
