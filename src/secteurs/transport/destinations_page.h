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
  MERUVA_REGISTRE_TRANSPORT
  QList<QPair<QString, QString>> details(const Row& ligne) const override;

 private:
  QLineEdit* _libelle = nullptr;
  QLineEdit* _montant = nullptr;
  QComboBox* _devise = nullptr;
};
