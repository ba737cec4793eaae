#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/lecteur_nombre.h"

class HotelLocataireDetailScreen;
class QDialog;
class QVBoxLayout;
class QWidget;

// What the money sheets of a tenant's file share.
namespace saisieLocataires {
// A scrolling body between the sheet's title and its last button; the sheet grows with it up to
// nine tenths of the window. Gives the body's column.
QVBoxLayout* corps(QDialog* feuille, QVBoxLayout* colonne);
// The sheet keeps to its content's height, from the bottom of the window, when a part shows or hides.
void ajuster(QWidget* feuille);
// An amount as the recaps read it while it is typed: 0 when empty or refused.
double montantAffiche(const QString& texte);
// An amount as a sheet takes it, or the refusal naming `champ`: empty is 0 unless `requis`, where
// it must be above 0.
lecteurNombre::MontantSaisi montant(const QString& texte, const QString& champ, bool requis = false);
// "yyyy-MM" with a month from 01 to 12.
bool periodeValide(const QString& periode);
// After a sheet's write: the file reloads, a failure said first. True when the write went through and
// the file is still open.
QCoro::Task<bool> recharger(QPointer<HotelLocataireDetailScreen> ecran, QString echec);
}  // namespace saisieLocataires
