/*
 * Hands the process arguments to lancerApplication and returns its exit code.
 */
#include <QApplication>

#include "app/application.h"

int main(int argc, char** argv) { return lancerApplication(argc, argv); }
