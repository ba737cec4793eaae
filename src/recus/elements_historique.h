#pragma once

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QString>
#include <optional>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// Pieces the sales history, the invoice history and the invoice search share.
namespace elementsHistorique {
// The brand title bar with a back arrow (objectName "retour") on the left and the title.
QFrame* barre(QWidget* ecran, const QString& titre, QLabel** sousTitre);
QToolButton* bouton(const QString& texte, const QString& bulle, const QString& nom, QWidget* parent);
QPushButton* puce(const QString& texte, const QString& nom, QWidget* parent);

// Closes on either button; true for the second. Gone screen: false.
QCoro::Task<bool> confirmer(QWidget* ecran, QString nom, QString titre, QString texte, QString annuler,
                            QString confirmer);
// A calendar between the two days; nothing when dismissed.
QCoro::Task<std::optional<QDate>> choisirDate(QWidget* ecran, QString nom, QString titre, QDate initiale,
                                              QDate min, QDate max);
// "Sélectionnez une période": two days, nothing when dismissed.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPeriode(QWidget* ecran, QDate debut, QDate fin,
                                                                   QDate min, QDate max);
}  // namespace elementsHistorique
