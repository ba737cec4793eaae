/*
 * Supplies the fixed choice of professions as one shared list, built once and handed out by
 * reference.
 */
#include "core/professions.h"

namespace professions {
const QStringList& liste() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The order here is the order callers get, with the catch-all "Autre" last.
  static const QStringList p = {
      QStringLiteral("Commerçant(e)"),  QStringLiteral("Fonctionnaire"), QStringLiteral("Enseignant(e)"),
      QStringLiteral("Étudiant(e)"),    QStringLiteral("Élève"),         QStringLiteral("Médecin"),
      QStringLiteral("Infirmier(ère)"), QStringLiteral("Ingénieur"),     QStringLiteral("Informaticien(ne)"),
      QStringLiteral("Avocat(e)"),      QStringLiteral("Comptable"),     QStringLiteral("Banquier(ère)"),
      QStringLiteral("Militaire"),      QStringLiteral("Policier(ère)"), QStringLiteral("Chauffeur"),
      QStringLiteral("Mécanicien"),     QStringLiteral("Agriculteur"),   QStringLiteral("Artisan"),
      QStringLiteral("Coiffeur(se)"),   QStringLiteral("Sportif(ve)"),   QStringLiteral("Entrepreneur(e)"),
      QStringLiteral("Sans emploi"),    QStringLiteral("Autre")};
  return p;
}
}  // namespace professions
