// This file contains the update of the two statics of the information panel: the name and the
// material count of the object in front. Nothing here fails: a missing static is left alone, and an
// index outside the object table leaves both statics as they were.
#pragma once

// Writes entry g_nCurrent's name into static 8 and "Number of materials: N" into static 9 (or why
// its model is missing, or "Loading ..."), and into static 10 how many of the chain are shown or
// failed, or "Loading 3 of 12 ..." while models are still to come.
void UpdateObjectStatics();
