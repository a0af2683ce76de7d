// This file contains the one way the program includes tinygltf: without its image decoding, image
// writing and file-system code, so that it reads nothing but through the reader's own file access
// and leaves images to the texture loader.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
