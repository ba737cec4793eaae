#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the network register's dialogs share.
namespace feuilleReseau {
// A frameless sheet over `parent`, its title in bold (at `pointsTitre` when given), Escape closing it;
// its column is the dialog's layout.
QDialog* creer(QWidget* parent, const QString& nom, const QString& titre, qreal pointsTitre = 0);
// "Annuler" and "Enregistrer" at the foot of `colonne`, named "annuler" and "enregistrer" followed by
// `suffixe`; Enter does not press "Enregistrer". The caller connects both.
QPushButton* annulerEnregistrer(QWidget* dialogue, QVBoxLayout* colonne, const QString& suffixe,
                                QPushButton** enregistrer);
}  // namespace feuilleReseau
