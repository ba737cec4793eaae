#pragma once

#include <qcoro/qcorotask.h>
#include <QVariantMap>
#include <QWidget>

#include "secteurs/banque_coop/recu_coopec.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The receipt of one cash deposit: a summary, one automatic A4 print when it opens, reprints as an
// A4 page or a roll ticket, and the receipt shared as text. A reprint carries "DUPLICATA".
class ImpressionCoopecScreen : public QWidget {
  Q_OBJECT
 public:
  ImpressionCoopecScreen(QVariantMap transaction, bool estDuplicata, QWidget* parent = nullptr);

  bool pret() const { return _pret; }
  bool impressionEnCours() const { return _impressionEnCours; }
  QString format() const { return _format; }
  QCoro::Task<> imprimer();
  // The document of the chosen format, dated now.
  QByteArray document() const;
  QString textePartage() const;

 private:
  void initData();
  void construireRecap();
  void showFormatDialog();
  void partagerRecu();
  void majBoutons();
  RecuCoopec recu() const;

  QVariantMap _transaction;
  bool _estDuplicata;
  RecuCoopec _etat;
  QString _format = QStringLiteral("a4");
  bool _impressionEnCours = false;
  bool _pret = false;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _carte = nullptr;
  QPushButton* _reimprimer = nullptr;
  QPushButton* _imprimerBarre = nullptr;
};
