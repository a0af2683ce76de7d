// This file contains the update of the statics of the information panel: the name and the material
// count of the object in front, the chain's notice, where the object stands in the book, and the
// button that locates a missing model file, shown only for one. Nothing
// here fails: a missing static is left alone, and an index outside the object table leaves the
// statics as they were.
#pragma once

// Writes entry g_nCurrent's name into static 8 and "Number of materials: N" into static 9 (or why
// its model is missing, or "Loading ..."), and into static 10 how many of the chain are shown or
// failed, or "Loading 3 of 12 ..." while models are still to come, and into static 11 which chain of
// the book's and which object of its chain is in front ("Chain 2 of 3 · Object 4 of 8", empty
// without a book); and shows the "Locate Model File..." button only while the front model's file
// is missing.
void UpdateObjectStatics();
