/*
 * Hands the command line to gz::runApp, whose result becomes the exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) { return gz::runApp(argc, argv); }
