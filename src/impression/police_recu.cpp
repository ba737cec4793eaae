/*
 * Holds two size settings for the whole process and scales receipt fonts by them. Until charger
 * runs, the defaults leave sizes unchanged, apart from the 4 to 48 limits.
 */
#include "impression/police_recu.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/erreur.h"
#include "core/preferences_store.h"

namespace {
double reglagePoliceEntete = 13;
double reglagePoliceCorps = 11;

// Missing, unreadable or infinite values give the default; a zero or negative one is kept and only
// limited after scaling.
double lireTaillePolice(const QString& cle, double defaut) {
  const auto texte = PreferencesStore::instance().getString(cle);
  if (!texte) return defaut;
  bool ok = false;
  const double v = texte->trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : defaut;
}

double bornerPolice(double taille) { return std::clamp(taille, 4.0, 48.0); }
}  // namespace

double PoliceRecu::reglageEntete() { return reglagePoliceEntete; }
double PoliceRecu::reglageCorps() { return reglagePoliceCorps; }

// If the second read throws, the first new value stays in force.
QCoro::Task<> PoliceRecu::charger() {
  try {
    reglagePoliceEntete = lireTaillePolice(QStringLiteral("taille_entete"), 13);
    reglagePoliceCorps = lireTaillePolice(QStringLiteral("taille_normal"), 11);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Tailles de police du reçu non lues : ") +
                                texteErreurCourante(std::current_exception());
  }
  co_return;
}

double PoliceRecu::auto_(double taille) { return taille >= 13 ? entete(taille) : corps(taille); }
// With a setting of 14, 11 becomes 14, and 2 becomes about 2.5, raised to 4.
double PoliceRecu::corps(double taille) { return bornerPolice(taille * reglagePoliceCorps / 11); }
double PoliceRecu::entete(double taille) { return bornerPolice(taille * reglagePoliceEntete / 13); }
