#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "core/types.h"

// A room as its dialogs hand it over, the rate and the bed limit already read.
struct FicheChambre {
  QString description, code, type;
  qint64 nombreMax = 0;
  double tarif = 0;
};

// The patients lying in one room.
struct OccupationChambre {
  QString code;
  int count = 0;
};

// What the bed screen's add gave.
enum class AjoutLit { Ajoute, CodeUtilise, ChambreInexistante, Complet };

// The rooms and beds of the firm and branch ("no" when a preference is missing), and the beds of
// one room for its detail.
namespace chambresLits {
Rows chargerChambres(const QString& recherche);
// One figure per room, in its order: the live patients of the firm and branch whose current room
// is the room's code.
QList<OccupationChambre> fetchCountsForClasses(const Rows& chambres);
// Whether a row shown already carries the code (case counts).
bool codeAffiche(const Rows& affichees, const QString& code);
QCoro::Task<qint64> ajouterChambre(FicheChambre f);
// Throws ErreurMeruva "Échec de la mise à jour : aucun enregistrement trouvé." when the row is gone.
QCoro::Task<> modifierChambre(qint64 id, FicheChambre f);
// Soft deletion for the role "Admin" only: false, and nothing written, for any other role.
QCoro::Task<bool> supprimerChambre(qint64 id);
// The live rooms of the firm and branch, for the bed screen's picker.
Rows chambresLibres();

Rows chargerLits(const QString& recherche);
// The room's limit counts every row that names it, deleted ones and other firms' included.
QCoro::Task<AjoutLit> ajouterLit(Rows affichees, QString description, QString code, QString chambre);
QCoro::Task<> modifierLit(qint64 id, QString description, QString chambre);
QCoro::Task<bool> supprimerLit(qint64 id);

// Every row that names the room, whatever its firm, branch or status.
Rows litsDeChambre(const QString& codeChambre);
// The rows whose patient name, code, start date or patient iu hold the text, case ignored.
Rows filtrerLits(const Rows& lits, const QString& texte);
bool litVide(const Row& lit);
// Columns of the detail's grid for the body's width.
int colonnesDetail(int largeur);
}  // namespace chambresLits
