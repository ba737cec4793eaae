#pragma once

//! le cadre d'une carte du thème (`carte::cadre`, rôle « carte » et nom d'objet).

#include <QString>

class QFrame;
class QWidget;

namespace carte {
// The theme's card: a frame with the role "carte", named `nom` when one is given.
QFrame* cadre(QWidget* parent, const QString& nom = {});
}  // namespace carte
