#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>

#include "core/comptage_ventes.h"
#include "secteurs/restaurant/ecran_table_terminal.h"

// The order of one table on the terminal that serves the local network: the branch's products read
// whole from this device's database every 3 s, a tap one unit more on the line still to print, the
// editor setting the product's quantity around what the kitchen already has, the order panel with
// removal, the tickets and the bill, and the way to the checkout.
class VentesRiredServeurScreen : public EcranTableTerminal {
  Q_OBJECT
 public:
  VentesRiredServeurScreen(QString idTable, QString nomTable, QString serveur, QWidget* parent = nullptr);

  // State the tests read.
  int nombreDevises() const { return _nombreDevises; }
  int lecturesSimultaneesMax() const { return _lecturesMax; }

  QCoro::Task<> fetchProduits() override;
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> chargerTotalVentes();
  QCoro::Task<> deleteZeroOrNegativeQte();
  QCoro::Task<> _refreshData();
  QCoro::Task<> _refreshAfterOperation();

  QCoro::Task<> _enregistrerVente(Row produit) override;
  void ouvrirEditeur(const Row& produit, bool avecCommande) override;
  QCoro::Task<> traiterFermeture(Row produit, double quantite, double remise);
  QCoro::Task<> enregistrerVente2(SaisieTerminal s);
  QCoro::Task<> afficherArticlesVentes();
  QCoro::Task<> supprimerArticle(QPointer<QDialog> panneau, Row ligne);

 Q_SIGNALS:
  void panneauOuvert(QDialog* panneau);

 private:
  void construire();
  void boutonModifier(const Row& produit) override;
  QCoro::Task<> enregistrerSaisie(SaisieTerminal s, double stock, double quantiteAvant) override;
  QCoro::Task<bool> imprimer(ConstructeurPdf constructeur) override;
  void chargerNomEntreprise();
  QCoro::Task<> initti();
  void dessinerFigures() override;

  QString _idm;
  QString _idSuc;
  QString _dateDuJour;
  int _nombreDevises = 0;
  QString _deviseVentes;  // the open lines' currency, when they have one
  bool _lectureEnCours = false;
  bool _relire = false;
  int _lecturesEnCoursN = 0;
  int _lecturesMax = 0;
};
