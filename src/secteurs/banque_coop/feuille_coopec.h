#pragma once

class QDialog;
class QVBoxLayout;
class QWidget;

// The bank's bottom sheets: a frameless dialog with rounded top corners and a handle, across the
// bottom of the window.
namespace feuilleCoopec {
// Makes `d` a sheet and gives its column, the handle already in it.
QVBoxLayout* preparer(QDialog* d, const char* nom);
// Places it at the bottom of the window: `fraction` of its height, or its own height when 0.
void placer(QDialog* d, double fraction = 0);
}  // namespace feuilleCoopec
