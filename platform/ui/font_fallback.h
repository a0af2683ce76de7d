// This file contains the search for the face that draws a letter: fontconfig's fallback list for a
// family, weight and slant (the chosen face first, then the installed faces in the order fontconfig
// prefers them), and the first face of it whose character set has the letter. The list is made on
// the first letter asked for and kept for the process; a failed search finds no face and leaves
// nothing behind.
#pragma once

#include <string>

namespace platform
{

// A face file and the face within it (a collection file holds several).
struct FontFace
{
    std::string file;
    int index = 0;
};

// What a fallback list is made for: the family name (UTF-8; empty for the desktop's sans-serif
// face), the OpenType weight (0: the face's regular weight) and the slant.
struct FontRequest
{
    std::string family;
    int weight = 0;
    bool italic = false;
};

// The face fontconfig matches for the request; an empty file when none is found.
FontFace MatchFace(const FontRequest& request);
// The first face of the request's fallback list that has `letter`; an empty file when no installed
// face has it (or fontconfig cannot start).
FontFace FindFaceForLetter(const FontRequest& request, char32_t letter);

} // namespace platform
