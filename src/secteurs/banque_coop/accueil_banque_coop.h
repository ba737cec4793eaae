#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/types.h"

class QWidget;

// What the bank home hands to the sheets it opens from its menu.
struct AccueilBanqueCoop {
  QPointer<QWidget> ecran;
  std::function<void(const QString&)> messageEnvoi;  // its status line under the cards
  std::function<QCoro::Task<>()> rafraichir;         // firm name and role, then its figures
};

// The bank home's history, deletion, reprint and treasury report, and its opening chores.
namespace banqueCoop {
// "Historique": the period dialog, then the list of the period's live operations.
QCoro::Task<> showHistoriqueModal(AccueilBanqueCoop accueil);
QCoro::Task<> afficherListeOperations(AccueilBanqueCoop accueil, QDate debut, QDate fin);
QCoro::Task<> confirmerSuppression(AccueilBanqueCoop accueil, Row operation);
QCoro::Task<> supprimerOperation(AccueilBanqueCoop accueil, Row operation);
void reimprimerOperation(QWidget* ecran, const Row& operation);
// "Rapport de Trésorerie": the period sheet, then the report.
QCoro::Task<> showRapportTresorerieModal(QPointer<QWidget> ecran);
QCoro::Task<> genererRapportTresorerie(QPointer<QWidget> ecran, QDate debut, QDate fin);
// The home opened: transactions whose sends failed go again.
QCoro::Task<> alOuvertureAccueil();
}  // namespace banqueCoop
