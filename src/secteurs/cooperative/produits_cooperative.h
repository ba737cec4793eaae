#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <variant>

#include "core/echange_produits.h"
#include "core/types.h"

// What tells the savings catalogue from the credit one: the table, its lists, texts and paths.
// One engine serves both.
struct DescripteurProduits {
  bool epargne;
  const char* table;
  QString titreAjout;
  QStringList categories;
  QString libelleListe;  // the second list: frequency (savings) or repayment mode (credit)
  const char* colonneListe;
  QStringList valeursListe;
  QString firmeManquante;  // written when the firm or branch preference is missing
  QStringList colonnesRecues;
  EchangeProduits echange;
};

namespace produitsCooperative {
const DescripteurProduits& epargne();
const DescripteurProduits& credit();

// The branch's live rows matching the search, in storage order.
Rows refreshProduits(const DescripteurProduits& d, const QString& recherche);

// What a dialog holds: typed texts under the column names, the chosen list values (empty when
// none). Gives the columns to store, or the message that refuses the entry.
std::variant<Row, QString> valider(const DescripteurProduits& d, const Row& saisie);
// The fields a category shows, in order (savings only; credit products all show the same).
QStringList champsCategorie(const QString& categorie);
// The fields emptied when the given category is chosen.
QStringList champsVidesPour(const QString& categorie);

// Inserts the product unless a shown row has the same name; gives its iu, or empty for a duplicate.
QString addProduit(const DescripteurProduits& d, const Row& valeurs, const Rows& affiches);
void updateProduit(const DescripteurProduits& d, qint64 id, const Row& valeurs);
// Only an Admin deletes (status "1"); false when refused.
bool deleteProduit(const DescripteurProduits& d, qint64 id);

// The card's subtitle lines of a savings row (empty for none).
QStringList buildProductSubtitle(const Row& ligne);
// "#RRGGBB" of a savings category; grey for any other value.
QString getCategoryColor(const QString& categorie);

// Posts the branch's rows (or the one of this iu); throws ErreurMeruva on any failure.
QCoro::Task<> envoiProduits(const DescripteurProduits& d, QString iu = {});

struct ResultatRecuperation {
  QString message;
  bool succes = false;  // rows merged: the list is to be reloaded
};
// Fetches and merges the server's rows by iu within each row's firm and branch; never throws.
QCoro::Task<ResultatRecuperation> recevoirProduits(const DescripteurProduits& d);
}  // namespace produitsCooperative
