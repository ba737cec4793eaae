#pragma once

#include "secteurs/transport/registre_transport_ecran.h"

class QComboBox;

// The rental items of the branch, on the device or on the server when it works online only; its
// menu leads to the operations board.
class LocationItemPage : public RegistreTransportEcran {
  Q_OBJECT
 public:
  explicit LocationItemPage(QWidget* parent = nullptr);

  static QColor couleurCategorie(const QString& categorie);
  static QColor couleurTarification(const QString& tarification);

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
  QLineEdit* _designation = nullptr;
  QLineEdit* _prix = nullptr;
  QComboBox* _categorie = nullptr;
  QComboBox* _tarification = nullptr;
  QComboBox* _devise = nullptr;
};
