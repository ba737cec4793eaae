#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QWidget>

#include "core/types.h"
#include "stock/inventaire_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The firm's physical inventories: a new one, the counting of one in progress, the PDF report of a
// validated one.
class InventaireScreen : public QWidget {
  Q_OBJECT
 public:
  explicit InventaireScreen(QWidget* parent = nullptr);

  const Rows& sessions() const { return _sessions; }
  Rows _sessionsAffichees() const;
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }
  QString nomSuccursale(const QString& idSuc) const { return _succursales.value(idSuc, idSuc); }

  QCoro::Task<> _charger();
  QCoro::Task<> _nouvelInventaire();
  QCoro::Task<> _exporterPdf(Row session);
  // The report of a session, written to the temporary folder; gives the file.
  QCoro::Task<QString> ecrirePdf(Row session);

 private:
  void afficher();
  QWidget* carte(const Row& session);
  void setOccupe(bool occupe);
  QCoro::Task<> ouvrirComptage(QString code, QString idSuc);

  InventaireService _service;
  Rows _sessions;
  QHash<QString, QString> _succursales;
  bool _chargement = true;
  bool _occupe = false;
  int _demande = 0;  // only the latest load is applied

  QStackedWidget* _pile = nullptr;
  QLineEdit* _recherche = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _listeLayout = nullptr;
  QPushButton* _nouveau = nullptr;
};
