/*
 * Declares the product catalogue screen and its savings and credit variants, which differ only in
 * the descriptor and the object name they set. Reloading, opening dialogs and exchanging with the
 * server are public; drawing, building the form and saving stay private behind them.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "core/types.h"
#include "ui/cadre_registre.h"
#include "ui/declarations_widgets.h"

struct DescripteurProduits;
class Anneau;

// The savings or credit catalogue of the branch: search, cards, the dialogs and the exchanges.
class ProduitsCoopScreen : public QWidget {
  Q_OBJECT
 public:
  ProduitsCoopScreen(const DescripteurProduits& d, QWidget* parent = nullptr);
  ~ProduitsCoopScreen() override;

  const Rows& lignes() const { return _lignes; }
  bool occupe() const { return _occupe > 0; }

  void refreshProduits();
  void showAddDialog();
  void showEditDialog(const Row& ligne);
  QCoro::Task<> showDeleteDialog(qint64 id, QString nom);
  QCoro::Task<> envoyer(QString iu = {});
  QCoro::Task<> recevoir();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void dessiner();
  QWidget* carte(const Row& l);
  QDialog* dialogue(const QString& nom, const QString& titre, const QString& bouton, const Row& l);
  QCoro::Task<> enregistrer(QPointer<QDialog> d, qint64 id);
  void setOccupe(int delta);

  // Held by reference, so the descriptor must outlive the screen.
  const DescripteurProduits& _d;
  QString _recherche;
  // Rows of the last successful read; addProduit checks a new name against them.
  Rows _lignes;
  // Number of exchanges in progress, not a flag.
  int _occupe = 0;
  QLineEdit* _champRecherche = nullptr;
  cadreRegistre::Liste _liste{};
  Anneau* _anneau = nullptr;
  QPushButton* _ajouter = nullptr;
};

class ProduitEpargneScreen : public ProduitsCoopScreen {
  Q_OBJECT
 public:
  explicit ProduitEpargneScreen(QWidget* parent = nullptr);
};

class ProduitCreditScreen : public ProduitsCoopScreen {
  Q_OBJECT
 public:
  explicit ProduitCreditScreen(QWidget* parent = nullptr);
};
