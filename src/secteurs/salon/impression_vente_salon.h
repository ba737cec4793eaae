#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"
#include "secteurs/salon/recu_salon_pdf.h"

class QPushButton;

// The receipt of a salon sale: its details, one A4 print as it opens, reprints as a roll ticket
// or an A4 page, and the receipt shared as text.
class ImpressionVenteSalon : public QWidget {
  Q_OBJECT
 public:
  explicit ImpressionVenteSalon(Row ligne, QWidget* parent = nullptr);

  const QString& format() const { return _format; }
  bool impressionEnCours() const { return _printing; }
  // The inputs of the documents at this moment.
  EntreesRecuSalon entrees() const;

  QCoro::Task<> _imprimer();
  void montrerChoixFormat();
  void partagerTicket();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void chargerInfos();

  Row _ligne;
  EntreesRecuSalon _infos;
  bool _printing = false;
  bool _premierAffichage = true;
  QString _format = QStringLiteral("thermique");
  QPushButton* _imprimerBouton = nullptr;
};
