#pragma once

#include "secteurs/transport/registre_transport_ecran.h"

// The drivers of the branch, on the device or on the server's drivers when it works online only.
class ChauffeursPage : public RegistreTransportEcran {
  Q_OBJECT
 public:
  explicit ChauffeursPage(QWidget* parent = nullptr);

 protected:
  MERUVA_REGISTRE_TRANSPORT
  QList<QPair<QString, QString>> details(const Row& ligne) const override;

 private:
  QLineEdit* _nom = nullptr;
};
