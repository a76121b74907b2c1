#pragma once
// The pictures of the project dialogs, drawn here and registered under
// HInstance() as bitmap resources (24-bit device-independent bitmaps):
// "SPLASHPICTURE" (602 x 257), "ABOUTPICTURE" (64 x 80), the new
// application's preview "NEWAPPWINDOW" (153 x 113) with its overlays
// "NEWAPPMENU" and "NEWAPPSTATUS" (145 x 10), and the compiler window's tool
// buttons "JAVADEBUGSAVE", "JAVADEBUGMAIL", "JAVADEBUGCLOSE" (16 x 16); and
// the class wizard's default class picture, bitmap 209 (64 x 32). Runs once.
void RegisterProjectPictures();
