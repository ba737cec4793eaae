#pragma once

//! les boutons Modifier / Supprimer d'une ligne ; leurs dessins sont dans `ui/icones_action.h`.

#include <QString>

class QPushButton;
class QWidget;

// The edit and delete buttons beside a row: flat, the pencil in the accent colour or the bin in the
// error colour, "Modifier" / "Supprimer" as tip and accessible name. Named "modifier" / "supprimer"
// unless the screen gives a name.
enum class ActionLigne { modifier, supprimer };
QPushButton* boutonAction(ActionLigne action, QWidget* parent, const QString& nom = {}, int cote = 34);
