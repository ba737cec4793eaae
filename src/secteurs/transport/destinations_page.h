#pragma once

#include "secteurs/transport/registre_transport_ecran.h"

class QComboBox;

// The destinations and their fares, on the device or on the server when it works online only.
class DestinationsPage : public RegistreTransportEcran {
  Q_OBJECT
 public:
  explicit DestinationsPage(QWidget* parent = nullptr);
  static const QStringList& devises();

 protected:
  QCoro::Task<Rows> lire(bool enLigne) override;
  Rows filtrer(const Rows& lignes, const QString& requete) const override;
  void champs(QVBoxLayout* form) override;
  void remplir(const std::optional<Row>& ligne) override;
  std::optional<QString> refus() const override;
  QCoro::Task<> ecrire(bool enLigne, std::optional<qint64> id) override;
  QCoro::Task<> retirer(bool enLigne, qint64 id) override;
  CarteTransport carte(const Row& ligne) const override;
  QString titreDe(const Row& ligne) const override;
  QList<QPair<QString, QString>> details(const Row& ligne) const override;

 private:
  QLineEdit* _libelle = nullptr;
  QLineEdit* _montant = nullptr;
  QComboBox* _devise = nullptr;
};
