#pragma once

class QLabel;
class QString;
class QWidget;

// The label every screen builds: its text shown as plain text (a name typed by someone is never read
// as markup), and the theme's `role` ("titre", "petit", "discret"...) when one is given.
namespace libelle {
QLabel* simple(const QString& texte, QWidget* parent = nullptr, const char* role = nullptr);
// The same, breaking its lines to the width it is given.
QLabel* enveloppe(const QString& texte, QWidget* parent = nullptr, const char* role = nullptr);
}  // namespace libelle
