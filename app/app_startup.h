// This file contains the preparation that runs before the framework starts: the on-screen dialogs
// and their controls, the camera, the carousel with the default book (opened, or built on first
// run) and the first list of the current chain's objects. A default book that can be neither
// opened nor built leaves the carousel without a book; the program then shows an empty ring.
#pragma once

#include <string>
#include <vector>

// Sets up dialogs, camera, carousel and book, and fills the object list. Called once by wWinMain.
// `files` (the command line's) that open as a book, or as models opened together (a quick view:
// the first is a model file or a folder), are opened instead of the default book; what does not
// open is told to the user, and when nothing does the default book opens.
void PrepareApplication(const std::vector<std::string>& files = {});
