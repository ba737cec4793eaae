#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/types.h"

// The local-network register's documents, built from rows already read: no database, no widget.
namespace documentsRegistreReseau {

// The pupil's names joined by single blanks, an empty one kept ("Amani  Jean").
QString nomsEleve(const Row& apprenant);
// The fee situation of the detail sheet as an A4 page: the firm's heading and the pupil's identity
// once, the grid of fees with its TOTAL, then the print date.
QByteArray fraisDetailsPdf(const Rows& lignes, const Row& apprenant, const QDateTime& maintenant,
                           int* pages = nullptr);
// The working copy's name: the names followed straight by the epoch milliseconds; the saved copy's: the
// names, "_" and yyMMdd_HHmmss. Path separators and ".." are taken out of the names.
QString nomTemporaireFrais(const Row& apprenant, const QDateTime& maintenant);
QString nomCopieFrais(const Row& apprenant, const QDateTime& maintenant);

// What the two class reports print above their table.
struct EnteteClasse {
  QString section, option, classe;  // names (recovery) or codes (list)
  QString annee;
  QString critere;  // recovery: the category or the minimum
  QString nomFrais;
  int garcons = 0, filles = 0;
};
// The class list: #, matricule, names, gender, contact, and the school fee's due, paid and balance when
// asked, with the closing "Tot" line.
QByteArray listeApprenantsPdf(const Rows& eleves, const EnteteClasse& entete, bool avecFrais,
                              const QDateTime& maintenant, int* pages = nullptr);
// The recovery list with its "Totaux" line; a row without `tot_frais` is due nothing.
QByteArray recouvrementPdf(const Rows& eleves, const EnteteClasse& entete, const QDateTime& maintenant,
                           int* pages = nullptr);

}  // namespace documentsRegistreReseau
