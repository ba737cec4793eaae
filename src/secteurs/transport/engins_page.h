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
  MERUVA_REGISTRE_TRANSPORT
  int lignesCarte(const Row& ligne) const override;
  QList<QPair<QString, QString>> details(const Row& ligne) const override;

 private:
  void remplirEtats(const QString& etat);
  QLineEdit* _nom = nullptr;
  QComboBox* _etat = nullptr;
};
