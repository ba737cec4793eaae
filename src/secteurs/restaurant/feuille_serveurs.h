#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/types.h"

class QDialog;
class QWidget;

namespace feuilleServeurs {
struct Options {
  QString titre;
  QString nomTitre;
  QString indication;
  int hauteurChamp;
  int espacement = -1;     // none: the style's
  bool fondPeint = false;  // the sheet paints its own background
};
// A waiter sheet: a bold title, a search field and the list of names, which filters as one types and
// is as tall as the names need; a name chosen or "Annuler" closes it, and it opens at the bottom of
// `fen`. Its caller deletes it once its end is heard: a sheet that deletes itself on close loses it.
QDialog* creer(QWidget* parent, const Options& options, const Rows& serveurs,
               std::shared_ptr<std::optional<QString>> choix, const QWidget* fen);
}  // namespace feuilleServeurs
