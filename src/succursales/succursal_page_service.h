#pragma once

#include <QString>
#include <QStringList>

#include "core/types.h"

class Executor;

// What the branches screen does to the local tables, apart from its widgets.
namespace succursalPage {

// The sectors a branch may take, in the order the choice lists them.
const QStringList& secteurs();
inline constexpr auto kSecteurDefaut = "VENTE EN GROS ET DETAIL";

// Rows whose server id is missing, empty, "0" or "null"; gives how many went.
int nettoyerInvalides(Executor& db);

// Mirrors one server branch into `succursal`: the rows with this id and firm take its name and
// sector, or a row is added.
void refleter(Executor& db, const QString& idm, const QString& idSuc, const QString& nom,
              const QString& secteur);

// The entries whose name or sector contains the text, ignoring case; all of them for no text.
Rows filtrer(const Rows& liste, const QString& recherche);

struct ResultatCopie {
  int sources = 0;  // every product row of the source branch
  int copies = 0;
  int ignores = 0;  // already in the target under their barcode, or without a barcode
};

// Copies every product row of the source branch into the target, deleted ones included, with no
// stock, a new merge key and marked to send. A barcode the target already holds, or none at all,
// is skipped. Run it inside one transaction; the caller tells the synchronisation engine.
ResultatCopie copierProduits(Executor& db, const QString& source, const QString& cible,
                             const QString& idUtilisateur);

}  // namespace succursalPage
