#pragma once

#include <QString>
#include <optional>

#include "core/lecteur_nombre.h"

class QLabel;
class QLineEdit;
class QWidget;

// A field in error: the field is marked (dynamic property erreur, drawn by the theme) and its
// message shows in a small label right under it, in the same layout. The mark and the message
// go away when the field is edited again, or with `effacer`. The first field marked is scrolled into
// view and takes the focus.
namespace erreurChamp {
void montrer(QWidget* champ, const QString& texte);
void effacer(QWidget* champ);
// The label under the field, or null when none was shown.
QLabel* etiquette(const QWidget* champ);

// Far above any amount a firm types here, far below what a column holds.
inline constexpr double kMontantMax = 1e12;
// An amount typed in `champ`, read by `lecteurNombre::montant` under `regles`. When refused the
// field is marked with the message that names `libelle` ("Prix : « 5OO » n'est pas un nombre."),
// also left in `refus` unless it already holds an earlier one.
std::optional<double> lireMontant(QLineEdit* champ, const QString& libelle,
                                  const lecteurNombre::ReglesMontant& regles, QString* refus = nullptr);
// The same for an optional field, where empty is 0.
std::optional<double> lireMontant(QLineEdit* champ, const QString& libelle, QString* refus = nullptr);
}  // namespace erreurChamp
