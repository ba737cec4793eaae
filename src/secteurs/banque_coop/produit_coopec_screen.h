/*
 * Declares one screen that serves both kinds of product, the difference lying in the descriptor it
 * is given; the two subclasses only choose that descriptor and an object name. Data flows from the
 * table into _produits and from there into the cards, while _occupe marks a running exchange.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/banque_coop/produits_coopec.h"
#include "ui/cadre_registre.h"

class Anneau;
class ProduitFormCoopecSheet;
class QAction;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The bank's savings or credit products of the firm: search, cards, the form and the exchanges.
class ProduitCoopecScreen : public QWidget {
  Q_OBJECT
 public:
  ProduitCoopecScreen(const DescripteurProduitCoopec& d, QWidget* parent = nullptr);

  const Rows& produits() const { return _produits; }
  bool occupe() const { return _occupe; }
  QLineEdit* champRecherche() const { return _recherche; }

  void refreshProduits();
  // An empty row opens the form for a new product, a stored row for editing it.
  ProduitFormCoopecSheet* showForm(const Row& produit = {});
  QCoro::Task<> supprimerProduit(qint64 id);
  QCoro::Task<> envoi();
  QCoro::Task<> recevoir();

 Q_SIGNALS:
  // Emitted after the outcome was shown, failed exchanges included, but not when the screen was
  // busy or destroyed.
  void echangeTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The screen busy while `echange` runs; its outcome, or nothing when the screen was busy or went.
  QCoro::Task<std::optional<produitsCoopec::IssueEchange>> echanger(
      QCoro::Task<produitsCoopec::IssueEchange> (*echange)(const DescripteurProduitCoopec&));
  void enregistrer(ProduitFormCoopecSheet* f);
  void dessiner();
  QWidget* carte(const Row& p);
  void setOccupe(bool oui);

  // Held by reference, so the descriptor must outlive the screen; those of credit() and epargne()
  // are static.
  const DescripteurProduitCoopec& _d;
  QString _idm;
  QString _recherche_texte;
  Rows _produits;
  bool _occupe = false;
  QLineEdit* _recherche = nullptr;
  cadreRegistre::Liste _liste{};
  QPushButton* _ajouter = nullptr;
  QAction* _importer = nullptr;
  QAction* _exporter = nullptr;
};

class ProduitEpargneCoopecScreen : public ProduitCoopecScreen {
  Q_OBJECT
 public:
  explicit ProduitEpargneCoopecScreen(QWidget* parent = nullptr);
};

class ProduitCreditCoopecScreen : public ProduitCoopecScreen {
  Q_OBJECT
 public:
  explicit ProduitCreditCoopecScreen(QWidget* parent = nullptr);
};
