#pragma once

#include <QDate>
#include <QString>
#include <memory>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The bank's sheets and small dialogs.
namespace feuilleCoopec {
// Makes `d` a bottom sheet (frameless, rounded top corners) and gives its column, the handle already in it.
QVBoxLayout* preparer(QDialog* d, const char* nom);
// Places it at the bottom of the window: `fraction` of its height, or its own height when 0.
void placer(QDialog* d, double fraction = 0);
// A titled modal dialog over the window of `ecran`; gives its column, the title in it.
QDialog* dialogue(QWidget* ecran, const char* nom, const QString& titre, QVBoxLayout** colonne);
// "Annuler" (rejects) and the main button (accepts) at the bottom of the column; gives the latter.
QPushButton* boutonsAnnulerEt(QDialog* d, QVBoxLayout* colonne, const QString& libelle, const char* nom,
                              const char* role);
// The screens' plain-text label, with the object name the tests find it by.
QLabel* libelleNomme(const QString& texte, const QString& nom, QWidget* parent);
// A day of a period: "yyyy-MM-dd" with a calendar; a day picked between 1 January 2000 and `max`
// replaces it, a dismissed picker changes nothing.
QPushButton* ligneDate(QDialog* d, const char* nom, std::shared_ptr<QDate> date, QDate max);
}  // namespace feuilleCoopec
