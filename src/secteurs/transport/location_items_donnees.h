#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/lecteur_nombre.h"
#include "core/types.h"

// The rental items of the branch (`loc_items`), on the device or on the server when the device works
// online only. No widgets.
namespace locationItems {
const QStringList& categories();
const QStringList& tarifications();
const QStringList& devises();

// The branch's live items, newest first.
QCoro::Task<Rows> charger(bool enLigne);
// Designation, category, pricing unit, currency or price (1500 reads 1500.0) containing the text.
Rows filtrer(const Rows& lignes, const QString& requete);
// A typed price, as every money field reads it ("1 500,50"); never negative.
lecteurNombre::MontantSaisi prix(const QString& texte);
// The orange refusal of the form, in the order checked.
std::optional<QString> refus(const QString& designation, const QString& prix);

struct SaisieItem {
  QString designation, categorie, tarification, devise;
  double prix = 0;
};
// A new item is "DISPONIBLE" with no default deposit and its code equal to its merge key; an edit
// changes the five columns of the form only.
QCoro::Task<> enregistrer(bool enLigne, SaisieItem s, std::optional<qint64> id);
// Marked deleted and, on the device, to send.
QCoro::Task<> supprimer(bool enLigne, qint64 id);
}  // namespace locationItems
