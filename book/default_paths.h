// This file contains the places of the default book under the user's documents folder: the
// program folder, the default book file and the model base folder the sample rows point into.
// Each path is composed with '/' and must fit a text field (1023 bytes); a path that would not
// fit is reported as a failure and never used.
#pragma once

#include <string>
#include <string_view>

// "<documents>/Harwend/Tavrin 3D Viveruzi/tavrin.trvx"; false when it would not fit.
bool BookDefaultPath(std::string& path);
// "<documents>/Harwend/Tavrin 3D Viveruzi/"; false when it would not fit.
bool BookModelBaseFolder(std::string& base);
// base + folder + "/" + file, the path of a sample model; false (and `path` cut at a character
// boundary to fit) when it is longer than a text field.
bool BookComposeModelPath(std::string& path, std::string_view base, std::string_view folder,
                          std::string_view file);
