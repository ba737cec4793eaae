/*
 * Keeps a table from section title to the function that builds its rows, filled by enregistrer and
 * read by creer.
 */
#include "profil/sections_secteurs.h"

#include <QHash>

namespace {
// Built on first call, so a title can be registered during static initialisation, whatever the
// order of the files.
QHash<QString, sectionsSecteurs::Fabrique>& fabriquesSectionsSecteurs() {
  static QHash<QString, sectionsSecteurs::Fabrique> f;
  return f;
}
}  // namespace

namespace sectionsSecteurs {
void enregistrer(const QString& titre, Fabrique fabrique) {
  fabriquesSectionsSecteurs().insert(titre, std::move(fabrique));
}

void retirer(const QString& titre) { fabriquesSectionsSecteurs().remove(titre); }

QWidget* creer(const QString& titre, ReglagesProfil& reglages, const QString& role, QWidget* parent) {
  const auto it = fabriquesSectionsSecteurs().constFind(titre);
  return it == fabriquesSectionsSecteurs().constEnd() ? nullptr : (*it)(reglages, role, parent);
}
}  // namespace sectionsSecteurs
