#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLineEdit;
class QWidget;

// Small line icons of the recovery and verification screens, drawn in the colour asked.
enum class IconeRecuperation {
  Email,
  Sms,
  Support,
  Telephone,
  Personne,
  Entreprise,
  Code,
  Envoyer,
  Valider,
  Info,
  SmsEchec
};
QIcon iconeRecuperation(IconeRecuperation type, const QColor& couleur, int taille = 20);

// An outlined one-line field with its label above and its icon inside; the field's parent widget
// is the whole block, to put in a layout.
QLineEdit* champRecuperation(QWidget* parent, const QString& libelle, IconeRecuperation icone,
                             const QString& aide = {});
