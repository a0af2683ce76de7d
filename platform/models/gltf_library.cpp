// This file contains tinygltf's implementation, built with the program's options and sanitizers.
// Its writing code names std::ofstream without including <fstream> when the file-system code is out.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "platform/models/gltf_library.h"
