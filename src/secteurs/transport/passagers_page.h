#pragma once

#include <QDate>

#include "secteurs/transport/registre_transport_ecran.h"

class QComboBox;
namespace passagersDonnees {
struct Saisie;
}

// The passengers recorded over a period: search, record by hand, correct, delete; the menu's manual
// fetch and send of a period. The first period is the day the screen opened.
class PassagersPage : public RegistreTransportEcran {
  Q_OBJECT
 public:
  explicit PassagersPage(QWidget* parent = nullptr);

  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }

 protected:
  MERUVA_REGISTRE_TRANSPORT
  int lignesCarte(const Row& ligne) const override;
  void placerRecherche(QVBoxLayout* colonne, QLineEdit* recherche) override;
  QWidget* premierChamp() const override;

 private:
  QCoro::Task<> choisirPeriode();
  passagersDonnees::Saisie saisie() const;

  QDate _debut, _fin;
  QLabel* _periode = nullptr;
  QLineEdit* _nom = nullptr;
  QLineEdit* _telephone = nullptr;
  QLineEdit* _adresse = nullptr;
  QLineEdit* _destination = nullptr;
  QLineEdit* _siege = nullptr;
  QLineEdit* _montant = nullptr;
  QComboBox* _mode = nullptr;
};
