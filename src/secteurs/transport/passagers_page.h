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
  QCoro::Task<Rows> lire(bool enLigne) override;
  Rows filtrer(const Rows& lignes, const QString& requete) const override;
  void champs(QVBoxLayout* form) override;
  void remplir(const std::optional<Row>& ligne) override;
  std::optional<QString> refus() const override;
  QCoro::Task<> ecrire(bool enLigne, std::optional<qint64> id) override;
  QCoro::Task<> retirer(bool enLigne, qint64 id) override;
  CarteTransport carte(const Row& ligne) const override;
  int lignesCarte(const Row& ligne) const override;
  QString titreDe(const Row& ligne) const override;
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
