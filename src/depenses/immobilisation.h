#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

// The fixed-asset register: its table, one asset, and the reads and writes of the register page.
// The register stays on this device: it is neither sent nor pulled.

struct Immobilisation {
  qint64 id = 0;
  QString nomBien;
  QString categorie;
  QString dateAcquisition;
  int dureeAmortissement = 0;
  double valeurAcquisition = 0;
  double valeurResiduelle = 0;
  double amortissementAnnuel = 0;

  static Immobilisation fromMap(const Row& r);
  // Whether the straight-line rule applies: a "yyyy-MM-dd" date not after today, a value above 0
  // and a duration of at least one year. Rows written before the form checked its fields may not.
  bool calculable() const;
  // Book value today after depreciation by whole calendar years; 0 when not calculable.
  double calculValeurComptable() const;
};

namespace immobilisations {
inline const QString kTable = QStringLiteral("immobilisations");
// In the order the picker lists them.
QStringList categories();

// The assets of the signed-in firm and branch, in creation order.
QList<Immobilisation> lire();
// Assets whose name (any case), date text or value text contains the query.
QList<Immobilisation> filtrer(const QList<Immobilisation>& tous, const QString& requete);
double total(const QList<Immobilisation>& tous);

// The form's fields once read; `erreurs` names the refused fields ("nom", "date", "valeur", "duree")
// with their messages.
struct Saisie {
  QString nom;
  QString categorie;
  QString date;
  double valeur = 0;
  int duree = 0;
  QList<QPair<QString, QString>> erreurs;
};
Saisie lireSaisie(const QString& nom, const QString& categorie, const QString& date, const QString& valeur,
                  const QString& duree);
// Adds the asset to the signed-in firm and branch; gives the new row id.
qint64 enregistrer(const Saisie& s);
void supprimer(qint64 id);

}  // namespace immobilisations
