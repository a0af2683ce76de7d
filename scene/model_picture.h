// This file contains the pictures the program draws of a model and of a book, without its window:
// a model lit and framed as the ring's front object is, and a book as a grid of the first objects
// of its first chains. They draw with the scene's own objects (BeginScenePictures); a model that
// does not load says why, and a book's cell whose model does not load shows the placeholder box.
#pragma once

#include "scene/chain_state.h"

#include "platform/core/failure.h"
#include "platform/framework/camera.h"
#include "platform/graphics/d3d9.h"

#include <string>
#include <vector>

// Rows and columns of a book's picture: its first chains, each with its first objects.
constexpr int kBookPictureChains = 3;
constexpr int kBookPictureObjects = 3;

// Gives `camera` the start the window's camera has: above and in front of the ring's front place.
void PlaceRingCamera(CModelViewerCamera& camera);

// Makes the scene's drawing objects for `device`, with the environment cube of the program folder
// or, where the program folder has none (a user who never started the program), the installed
// sample collection's; nothing is created on disk. The first failing step's code; call
// EndScenePictures in every case.
HRESULT BeginScenePictures(IDirect3DDevice9* device);
// Releases the drawing objects; the meshes loaded for pictures are to be unloaded first.
void EndScenePictures();

// Loads the model at `path` (UTF-8) for `device` as an object of the ring is loaded, under the
// loader's bounds. False with `problem` saying why, and `mesh` empty, when it does not load.
bool LoadPictureModel(IDirect3DDevice9* device, const std::string& path, CShadedMesh& mesh,
                      ModelProblem& problem);
// Clears `cell` with the scene's colour and draws `mesh` in it as the ring's front object stands in
// a window of that size (the placeholder box when it holds no model).
void DrawModelPicture(IDirect3DDevice9* device, const CShadedMesh& mesh, const D3DVIEWPORT9& cell);

// The model paths of the book at `bookPath`, read without writing to it: row by row its first
// `chains` chains from the one it opens on, each with its first `objects` objects from its entry.
// False with `failure` (the book store's kind and words) when the book does not open.
bool ReadBookPictureModels(const std::string& bookPath, int chains, int objects,
                           std::vector<std::vector<std::string>>& rows, platform::Failure& failure);
// The model path of the book's current object, the one its window shows in front. False with
// `failure` when the book does not open or holds no object.
bool ReadBookFrontModel(const std::string& bookPath, std::string& modelPath, platform::Failure& failure);
// Draws the book's grid (rows of ReadBookPictureModels) over the whole `width` x `height` back
// buffer, each cell a model picture of its own, the cells square and centred.
void DrawBookPicture(IDirect3DDevice9* device, const std::vector<std::vector<std::string>>& rows, int width,
                     int height);
