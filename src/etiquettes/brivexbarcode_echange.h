#pragma once

#include <QByteArray>
#include <QString>

class QDateTime;

#include "core/types.h"
#include "tableur/spreadsheet_reader.h"

// The label tool's cards in and out of workbooks, without widgets.
namespace brx_echange {
struct BilanImport {
  int ajoutes = 0;
  int misAJour = 0;
  int ignores = 0;  // rows without a name
};
// Rows by position: nom, prix, devise, code, categorie, unite, reference, description. A first row that
// reads as a header is dropped; a code matching a card (live or deleted) updates that card.
BilanImport importer(LignesTableur lignes, const QString& deviseProfil);
// "Import terminé : 2 ajouté(s), 1 mis à jour, 1 ligne(s) sans nom ignorée(s)."
QString message(const BilanImport& b);
// The header row and one row per card, in the order given.
LignesTableur lignesExcel(const Rows& cartes);
// The A4 list of the cards, codes as text, "BrivexBareCode · page n/N" at the foot of each page.
QByteArray listePdf(const Rows& cartes, const QString& entreprise, const QDateTime& moment,
                    int* pages = nullptr);
}  // namespace brx_echange
