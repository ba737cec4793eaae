#pragma once

#include <QString>

class QLabel;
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
}  // namespace erreurChamp
