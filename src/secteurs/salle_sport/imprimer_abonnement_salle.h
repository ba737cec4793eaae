#pragma once

#include <qcoro/qcorotask.h>
#include <QVariantMap>
#include <QWidget>

#include "secteurs/salle_sport/recu_abonnement_salle.h"

class QDialog;
class QPushButton;

// The receipt of one subscription payment: printed once on A4 as soon as it opens, then again on
// the roll or A4 at will, and shared as text. Opened by name with the argument "paiement".
class ImprimerAbonnementSalle : public QWidget {
  Q_OBJECT
 public:
  explicit ImprimerAbonnementSalle(QVariantMap paiement, QWidget* parent = nullptr);
  static QWidget* depuisArguments(const QVariantMap& args);

  QString format() const { return _format; }
  bool occupe() const { return _impression; }
  const EntreesRecuSalle& entrees() const { return _e; }

  QDialog* montrerChoixFormat();
  QCoro::Task<> _imprimer();
  void _partager();

 Q_SIGNALS:
  void imprime();  // a print ended, whatever its outcome

 private:
  void _init();
  void _setImpression(bool oui);

  EntreesRecuSalle _e;
  QString _format = QStringLiteral("thermique");
  bool _impression = false;
  QPushButton* _reimprimer = nullptr;
};
