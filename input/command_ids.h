// This file contains the command identifiers of the main menu, shared by the menu resource, the
// message routing and the command handlers. The ids between 40043 and 40054 that are not named
// here are not commands of the program. Declarations only; nothing here fails.
#pragma once

constexpr int IDM_OPEN_BOOK = 40029;
constexpr int IDM_SAVE_BOOK = 40030;
constexpr int IDM_SAVE_BOOK_AS = 40031;
constexpr int IDM_PRINT_MODEL = 40032;
constexpr int IDM_SHARE_BOOK = 40033;
constexpr int IDM_EXIT = 40034;
constexpr int IDM_ADD_PREVIOUS_CHAIN = 40035;
constexpr int IDM_ADD_NEXT_CHAIN = 40036;
constexpr int IDM_ADD_PREVIOUS_OBJECT = 40037;
constexpr int IDM_ADD_NEXT_OBJECT = 40038;
constexpr int IDM_DELETE_OBJECT = 40039;
constexpr int IDM_EXCHANGE_PREVIOUS_CHAIN = 40040;
constexpr int IDM_EXCHANGE_NEXT_CHAIN = 40041;
constexpr int IDM_EXCHANGE_PREVIOUS_OBJECT = 40042;
constexpr int IDM_EXCHANGE_NEXT_OBJECT = 40043;
// Finds the front object's missing model file again (input/relocate_commands.h).
constexpr int IDM_LOCATE_MODEL = 40066;
constexpr int IDM_ABOUT = 40054;
constexpr int IDM_SCAN_MODEL = 40055;
// The books of File > Recent Books, the most recent first.
constexpr int IDM_RECENT_BOOK_FIRST = 40056;
constexpr int IDM_RECENT_BOOK_LAST = 40063;
constexpr int IDM_UNDO = 40064;
constexpr int IDM_REDO = 40065;
// Saves the window's picture through the save chooser (input/picture_commands.h).
constexpr int IDM_SAVE_PICTURE = 40067;
// Shows or hides the book's overview (input/overview_input.h).
constexpr int IDM_OVERVIEW = 40068;
