/*
 * Turns role strings into form choices, a badge colour and a sign name by exact comparison.
 */
#include "auth/roles_utilisateur.h"

#include "core/termes_secteur.h"

namespace roles {

QList<QPair<QString, QString>> rolesProposes(const QString& secteur, const QString& roleActuel) {
  QList<QPair<QString, QString>> liste = {
      {kAdmin, kAdmin}, {kUser, kUser}, {kAppro, kAppro}, {kPresence, QStringLiteral("PRESENCE (pointage)")}};
  // The second test keeps the edited user's present role in the list even when the sector is not a
  // school.
  if (estSecteurEcole(secteur) || roleActuel == kPresenceCarte)
    liste.append({kPresenceCarte, QStringLiteral("Présence & Cartes")});
  return liste;
}

QColor couleurRole(const QString& role) {
  if (role == kAdmin) return QColor(0x00, 0x20, 0x60);
  if (role == kAppro) return QColor(0x1E, 0x63, 0xB5);
  // User, both presence roles and an unknown or empty string end here.
  return QColor(0x4F, 0xA3, 0xE0);
}

QString signeRole(const QString& role) {
  if (role == kAdmin) return QStringLiteral("admin");
  if (role == kAppro) return QStringLiteral("stock");
  return QStringLiteral("personne");
}

}  // namespace roles
