#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <functional>

#include "core/types.h"
#include "stock/mouvement_stock.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Anneau;

// What the screen that opens the form lends it: its lists, and what it does once a movement is
// written. Each member may be empty.
struct ContexteMouvement {
  ReglagesMouvement reglages;
  Rows fournisseurs;  // rows with `nom`
  Rows succursales;   // `id_suc`, `nom_succursal`; online-only mode
  QPointer<QWidget> ecran;
  // The listed product's figures, today's quantity and the header count (screen still open).
  std::function<void(const Row& produit, const ResultatMouvement&)> apresEcriture;
  // The immediate push of local mode, awaited before the sheet closes.
  std::function<QCoro::Task<>()> envoi;
};

// The stock movement form of one product: a panel rising from the bottom of the window, at most
// 90 % of its height, its content scrolling.
class MouvementStockSheet : public QDialog {
  Q_OBJECT
 public:
  MouvementStockSheet(ContexteMouvement ctx, Row produit, QWidget* parent);

  // Opens the form over the screen; it deletes itself when closed.
  static MouvementStockSheet* ouvrir(const ContexteMouvement& ctx, const Row& produit, QWidget* ecran);

  SaisieMouvement saisie() const;
  bool enregistrement() const { return _enregistrement; }
  void enregistrer();

 private:
  static QCoro::Task<> sauver(QPointer<MouvementStockSheet> self, ContexteMouvement ctx, Row produit,
                              SaisieMouvement s);
  void setEnregistrement(bool actif);
  void surOperation();
  void choisirDate();
  void ajusterTaille();

  ContexteMouvement _ctx;
  Row _produit;
  bool _enregistrement = false;
  QList<QWidget*> _champs;

  QLineEdit* _pa = nullptr;
  QLineEdit* _pv = nullptr;
  QLineEdit* _quantite = nullptr;
  QComboBox* _operation = nullptr;
  QWidget* _blocTransfert = nullptr;
  QComboBox* _provenance = nullptr;
  QComboBox* _destination = nullptr;
  QWidget* _blocSuccursale = nullptr;
  QComboBox* _succursale = nullptr;
  QWidget* _blocMotif = nullptr;
  QPlainTextEdit* _motif = nullptr;
  QComboBox* _fournisseur = nullptr;
  QComboBox* _type = nullptr;
  QLineEdit* _dateExpiration = nullptr;
  QLineEdit* _numeroLot = nullptr;
  QLineEdit* _numeroFacture = nullptr;
  QPushButton* _bouton = nullptr;
  Anneau* _anneau = nullptr;
  QWidget* _contenu = nullptr;
};

// The alert of the stock screens: a title, a message and "OK".
QDialog* montrerResultatStock(QWidget* parent, const QString& titre, const QString& message);
