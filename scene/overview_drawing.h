// This file contains the drawing of the book's overview in place of the ring: each picture in
// sight, lit and framed as the ring's front object, its name under it and the marked one framed
// in yellow. Drawing results are ignored as the frame ignores them: a picture that cannot be drawn
// stays the scene's colour.
#pragma once

#include "platform/graphics/d3d9.h"

// Draws g_Overview over the whole back buffer, scrolled to keep its mark in view. An object of the
// ring's chain is drawn with the ring's model, the others with the overview's own, each once it
// arrived and as the placeholder box before; the picture of a model whose file has none in the
// desktop's thumbnail cache is read back and kept there.
void DrawOverview(IDirect3DDevice9* device);
