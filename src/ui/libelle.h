#pragma once

//! le libellé en texte brut, avec son rôle de thème et son nom d'objet (`libelle::simple`,
//! `libelle::enveloppe` ; `libelle::gras` pour un nom ou un total en gras, à la taille voulue).

#include <QString>

class QLabel;
class QWidget;

// The label every screen builds: its text shown as plain text (a name typed by someone is never read
// as markup), the theme's `role` ("titre", "petit", "discret"...) when one is given, and the object
// name `nom` (what the tests and the style sheet find it by) when one is given.
namespace libelle {
QLabel* simple(const QString& texte, QWidget* parent = nullptr, const QString& role = {},
               const QString& nom = {});
// The same, breaking its lines to the width it is given.
QLabel* enveloppe(const QString& texte, QWidget* parent = nullptr, const QString& role = {},
                  const QString& nom = {});
// The same in bold (a name, a total), `taille` pixels high when given.
QLabel* gras(const QString& texte, QWidget* parent = nullptr, const QString& role = {}, int taille = 0);
}  // namespace libelle
