#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/types.h"

class QDialog;
class QLineEdit;
class QListWidget;
class QVBoxLayout;
class QWidget;

namespace feuilleServeurs {
// Ends a waiter sheet whose title, search field and list are laid out: the list filters as one
// types and is as tall as the names need, a name chosen or "Annuler" closes it, and the sheet opens
// at the bottom of `fen`.
void terminer(QDialog* feuille, QVBoxLayout* l, QLineEdit* recherche, QListWidget* liste,
              const Rows& serveurs, std::shared_ptr<std::optional<QString>> choix, const QWidget* fen);
}  // namespace feuilleServeurs
