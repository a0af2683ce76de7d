// This file contains the preparation that runs before the framework starts: the on-screen dialogs
// and their controls, the camera, the carousel with the default book (opened, or built on first
// run) and the first list of the current chain's objects. A default book that can be neither
// opened nor built leaves the carousel without a book; the program then shows an empty ring.
#pragma once

#include <string>

// Sets up dialogs, camera, carousel and book, and fills the object list. Called once by wWinMain.
// A `bookFile` that opens as a book is opened instead of the default book; one that does not is
// told to the user, and the default book opens.
void PrepareApplication(const std::string& bookFile = std::string());
