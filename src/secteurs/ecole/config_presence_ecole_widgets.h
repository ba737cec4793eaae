#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/types.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// The small pieces the calendar configuration screen builds its tabs and forms from.
namespace cpe {
// A missing value reads as "", a number 1 and a text "1" alike.
// The centred grey text of an empty list.
QLabel* texteVide(const QString& texte, QWidget* parent);
// A row's card: icon, title, second line and a red delete button.
QWidget* carteLigne(const QString& icone, const QString& titre, const QString& ligne, const char* nom,
                    const char* nomSupprimer, QWidget* parent, std::function<void()> supprimer);
QPushButton* boutonFlottant(const QString& texte, const char* nom, QWidget* parent,
                            std::function<void()> action);
// A titled dialog over the screen's window with a vertical layout.
QDialog* nouveauDialogue(QWidget* ecran, const char* nom, const QString& titre);
// "Annuler" and "Ajouter" at the foot of a form; gives "Ajouter".
QPushButton* boutonsForm(QDialog* d, const char* suffixe);
// The date picker (from `min` to 1 January 2100) on the value, or on today when it is unreadable;
// the chosen day reaches `action` as "yyyy-MM-dd".
QCoro::Task<> choisirDate(QPointer<QWidget> parent, QString titre, QString valeur, QDate min,
                          std::function<void(QString)> action);
}  // namespace cpe
