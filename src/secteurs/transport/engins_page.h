#pragma once

#include "secteurs/transport/registre_transport_ecran.h"

class QComboBox;

// The branch's passenger seats with their state and occupant, on the device or on the server when
// it works online only.
class EnginsPage : public RegistreTransportEcran {
  Q_OBJECT
 public:
  explicit EnginsPage(QWidget* parent = nullptr);
  // The icon and colour of a state, matched without regard to case; none or unknown: grey "?".
  static QString iconeEtat(const QString& etat);
  static QColor couleurEtat(const QString& etat);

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
  QList<QPair<QString, QString>> details(const Row& ligne) const override;

 private:
  void remplirEtats(const QString& etat);
  QLineEdit* _nom = nullptr;
  QComboBox* _etat = nullptr;
};
