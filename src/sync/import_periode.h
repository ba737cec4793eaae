#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// The bulk import of one period of the branch, for the given sector: it opens its own progress
// dialog over `contexte` and returns at once. Unset until the bulk import is built; tests set a
// recording entry.
namespace importPeriode {
using Entree = std::function<void(QWidget* contexte, QDateTime debut, QDateTime fin, QString secteur)>;
void setEntree(Entree entree);
bool disponible();
// False, and nothing started, while no entry is set.
bool lancer(QWidget* contexte, const QDateTime& debut, const QDateTime& fin, const QString& secteur);
}  // namespace importPeriode
