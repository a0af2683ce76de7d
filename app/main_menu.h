// This file contains the main menu as a resource: the File, Viveruzi, View and Help menus with their
// items and command ids, and the prompt text stored under each id, and the accelerator table whose
// keys the File menu shows. Registering cannot fail; the
// window loads the menu by its number afterwards.
#pragma once

#include "platform/core/win_types.h"

constexpr WORD IDR_MAINMENU = 113;
constexpr WORD IDI_PROGRAM = 1;

// Makes the main menu and its prompts resource IDR_MAINMENU, with the Recent Books as the desktop's
// list has them now and Undo and Redo as the history offers them; called again, it remakes the
// menu behind the same handle.
void RegisterMainMenu();
// Grays "Locate Model File..." unless the object in front stands for a missing file; once a frame,
// since a model's arrival changes that without a message.
void UpdateMainMenuItems();
// The accelerators of the main loop: Ctrl+O Open, Ctrl+S Save, Ctrl+Shift+S Save As, Ctrl+P Save
// Picture, Ctrl+Q Exit,
// Ctrl+Z Undo, Ctrl+Shift+Z and Ctrl+Y Redo.
// Made once; it lives as long as the process.
HACCEL MainAccelerators();
