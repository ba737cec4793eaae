#pragma once

#include <QString>

// A folder of the build tree, given relative to the test program's own folder: the compiler then reads
// the same text in every clone, and ccache reuses the objects.
QString dossierDuBuild(const char* relatif);
