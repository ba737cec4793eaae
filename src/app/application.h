#pragma once

// The start-up sequence of the process; gives the exit code.
int lancerApplication(int argc, char** argv);
