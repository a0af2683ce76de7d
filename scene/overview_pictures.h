// This file contains the models the overview draws of objects that are not on the ring: the
// picture the desktop's thumbnail cache holds of the file as it is now, or else the model, read on
// threads of their own a few at a time while the window goes on drawing and made drawable on the
// device as it arrives. A model that does not load stays the placeholder box.
#pragma once

#include "scene/shaded_mesh.h"

#include "platform/graphics/d3d9.h"

#include <string>
#include <vector>

// An object whose model the overview wants: its content ref and its file (UTF-8).
struct OverviewModelRequest
{
    int ref = -1;
    std::string path;
};

// Makes the models that arrived drawable for `device` and starts reading the next of `wanted` not
// asked for yet; asks for another frame while any is on its way.
void AdvanceOverviewPictures(IDirect3DDevice9* device, const std::vector<OverviewModelRequest>& wanted);
// The model of the object of content ref `ref` once it arrived; none before, or when it did not load.
const CShadedMesh* OverviewPictureModel(int ref);
// The cached picture of the object of content ref `ref`; none when its model is read instead.
IDirect3DTexture9* OverviewCachedPicture(int ref);
// True the first time the model file at `path` is offered since the last release: its picture is
// then to be kept in the desktop's cache, if it has none as the file is now.
bool TakePictureToKeep(const std::string& path);
// Releases the models and waits for the reads still running (the overview closes, the device goes).
void ReleaseOverviewPictures();
