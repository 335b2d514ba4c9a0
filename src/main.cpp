#include "shell/shell.hpp"

// The program: the shell, given the command line.
int main(int argc, char** argv) { shell::run(argc, argv); }
