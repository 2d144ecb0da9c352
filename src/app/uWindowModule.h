// uWindowModule: the door between the korvo program and its window. The window, its dialogs
// and the drawing are a module beside the program that main() loads only to start the window,
// so that the batch mode and the usage map QtCore alone; KorvoWindowMain is the module's one
// entry, found by its unmangled name.
#pragma once

// Runs the window on the command line and returns the exit code; Argc and Argv must live
// until it returns (the application object keeps them).
extern "C" int KorvoWindowMain(int& Argc, char** Argv);
