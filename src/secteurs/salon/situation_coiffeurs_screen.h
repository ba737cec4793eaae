#pragma once

#include "secteurs/salon/page_periode_salon.h"
#include "secteurs/salon/situation_salon.h"

// What the salon owes each live hairdresser over a period, with payments, history and cancellation.
class SituationCoiffeursScreen : public PagePeriodeSalon {
  Q_OBJECT
 public:
  explicit SituationCoiffeursScreen(QWidget* parent = nullptr);

  const situationSalon::Dues& situation() const { return _dues; }
  void _loadData() override;
  void _payerCoiffeur(const Row& coiffeur);
  // False, with the message shown, when nothing was written.
  bool _enregistrerPaiement(const Row& coiffeur, const QString& devise, const QString& montant);
  void _showHistoriquePaiements(const Row& coiffeur);
  bool _supprimerPaiement(const QString& iu);

 private:
  void dessiner();
  QWidget* _buildDeviseRows(const monnaie::Sommes& m, const char* couleur);

  situationSalon::Dues _dues;
};
