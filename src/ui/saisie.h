#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace saisie {
// A text field named `nom` (what the tests and the style sheet find it by), showing `indication` while empty.
QLineEdit* champ(QWidget* parent, const QString& nom, const QString& indication);
}  // namespace saisie
