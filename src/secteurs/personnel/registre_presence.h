#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDate>
#include <QString>

#include "core/types.h"
#include "secteurs/personnel/regle_presence.h"

// The attendance register's work without its screen: its rows and workers on both data paths, the
// deletion, the manual pointing and the labels of the classes.
class QJsonArray;

namespace registrePresence {
struct Contexte {
  QString idm;            // "default_idm" when missing
  QString idSuc;          // the branch shown; empty for all branches
  QString idSucAppareil;  // the device's branch ("default_id_suc" when missing)
  QString nomSuccursale;
  QString entreprise;
  QString nom;  // the user, "Utilisateur" when missing
  QString role;
  bool enLigne = false;
  bool admin() const { return role == QLatin1String("Admin"); }
  // `idSuc` and `nomSuccursale` as the staff screen passes them; absent: the device's.
  static Contexte lire(const QVariant& idSuc, const QVariant& nomSuccursale);
};

// A class's label and its colour.
struct Libelle {
  QString texte;
  QColor couleur;
};
Libelle statutArrivee(const Row& ligne);
Libelle statutDepart(const Row& ligne);

QCoro::Task<Rows> chargerTravailleurs(Contexte c);
// Live rows of the period, newest day first (local), in the server's order (online).
QCoro::Task<Rows> chargerPresences(Contexte c, QDate debut, QDate fin);
// Soft deletion by `iu`; a server refusal throws "Exception: " + its message or "Échec de la suppression".
QCoro::Task<> supprimer(Contexte c, QString iu);
// The branch a manual pointing belongs to: the one shown, else the worker's, else the device's.
QString succursalePointage(const Contexte& c, const Row& travailleur);
// Records one pointing by hand and gives the message to show.
QCoro::Task<QString> pointer(Contexte c, Row travailleur, QString type, QDate date, QString heure);
// The register's wording of the rule's result.
QString messageManuel(const ResultatPointage& r);

struct CompteImport {
  int ajouts = 0;
  int majs = 0;
};
// The server's rows of the period into the local table, in one transaction; known `iu` only take
// the server's `status`.
QCoro::Task<CompteImport> importer(Contexte c, QDate debut, QDate fin);
// The local rows of the period to the server by slices of 300; gives the sum of the answers' `total`.
QCoro::Task<int> exporter(Contexte c, QDate debut, QDate fin);
// The merge of an import's rows, alone (the tests and the benchmark feed it), in one transaction on
// the database worker: 20,000 rows held the screen for seconds.
QCoro::Task<CompteImport> fusionner(QString idm, QJsonArray recus);
}  // namespace registrePresence
