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
  MERUVA_REGISTRE_TRANSPORT
  QList<QPair<QString, QString>> details(const Row& ligne) const override;

 private:
  QLineEdit* _designation = nullptr;
  QLineEdit* _prix = nullptr;
  QComboBox* _categorie = nullptr;
  QComboBox* _tarification = nullptr;
  QComboBox* _devise = nullptr;
};
