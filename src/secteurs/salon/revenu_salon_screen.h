/*
 * Declares the revenue screen, which keeps the last figures loaded for the period held by its base
 * class and hands them out read-only.
 */
#pragma once

#include "secteurs/salon/page_periode_salon.h"
#include "secteurs/salon/situation_salon.h"

class QHideEvent;
class QShowEvent;

// The branch's receipts, shares, expenses and hairdressers' global situation over a period.
class RevenuSalonScreen : public PagePeriodeSalon {
  Q_OBJECT
 public:
  explicit RevenuSalonScreen(QWidget* parent = nullptr);

  // The reference stays valid as long as the screen, but its content changes at the next
  // successful load.
  const situationSalon::Revenus& revenus() const { return _revenus; }
  std::pair<QDate, QDate> periode() const { return {_debut, _fin}; }
  void _loadData() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void dessiner();
  QWidget* _buildCardList(const monnaie::Sommes& m);
  // `role` receives a colour, not a style role.
  QWidget* _buildStatRow(const QString& libelle, const monnaie::Sommes& m, const char* role);

  situationSalon::Revenus _revenus;
  // Set when the screen is hidden, and cleared by the next show, which reloads.
  bool _recouvert = false;
};
