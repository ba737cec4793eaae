#pragma once

#include "secteurs/transport/registre_transport_ecran.h"

// The drivers of the branch, on the device or on the server's drivers when it works online only.
class ChauffeursPage : public RegistreTransportEcran {
  Q_OBJECT
 public:
  explicit ChauffeursPage(QWidget* parent = nullptr);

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
  QLineEdit* _nom = nullptr;
};
