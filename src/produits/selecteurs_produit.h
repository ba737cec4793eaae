#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/types.h"

class QDialog;
class QLineEdit;
class QWidget;

// The dialogs and pickers the product forms share; each form passes its own variant.
namespace selecteursProduit {

enum class Formulaire { Ajout, Modification };

// Computes a selling price from the cost price and a margin, shown in `devise` (the form's choice;
// the firm's when it has none); writes the selling and wholesale prices on "Confirmer" only.
QDialog* _showPercentageDialog(QWidget* parent, Formulaire f, QLineEdit* coutRevient, QLineEdit* prixVente,
                               QLineEdit* prixGros, const QString& devise);

// Seeds PIECES and KG (container Cartons) for a firm without live units; errors are ignored.
void _semerUnitesParDefaut(const QString& idm);

// The units of the firm: the add form's own call to the server in online-only mode, else the
// local table (seeded first by the add form). Empty on a failed call.
QCoro::Task<Rows> unitesFirme(Formulaire f, bool enLigne, QString idm);

// The picker's sheet over the units given; a tap fills the targets and closes it.
QDialog* feuilleUnites(QWidget* parent, const Rows& unites, QLineEdit* cible, QLineEdit* second, bool base);

// Loads the units and opens the picker, or shows the form's notice when there is none.
QCoro::Task<> _showUniteMesureModal(QWidget* parent, Formulaire f, QLineEdit* cible, QLineEdit* second,
                                    bool base);

// The edit form's searchable list: a search field over the texts (case ignored); a tap puts the
// text into the target field and closes the sheet.
QDialog* _showCategoryModal(QWidget* parent, QLineEdit* cible, const QStringList& choix);

}  // namespace selecteursProduit
