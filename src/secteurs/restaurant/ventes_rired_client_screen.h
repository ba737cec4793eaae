#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <functional>

#include "core/comptage_ventes.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/ecran_table_terminal.h"

struct ContexteTerminal;

// The order of one table on a client terminal of the restaurant's network: the serving terminal's
// products and stock read over HTTP every 3 s (from the end of the previous read), the table's lines
// kept in this device's database, each change told to the serving terminal so that it recomputes the
// product's stock; tickets and bill through the system print dialog.
class VentesRiredClientScreen : public EcranTableTerminal {
  Q_OBJECT
 public:
  VentesRiredClientScreen(QString idTable, QString nomTable, QString serveur, QWidget* parent = nullptr);
  ~VentesRiredClientScreen() override;

  // State the tests read.
  bool adresseDefinie() const { return _isServerUrlSet; }
  const QString& adresse() const { return _serverUrl; }
  QDialog* dialogueAdresse() const;

  QCoro::Task<> montrerAdresseServeur();
  QCoro::Task<> verifierServeur(QString url);
  QCoro::Task<> fetchProduits() override;
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> chargerTotalVentes();

  QCoro::Task<> _enregistrerVente(Row produit) override;
  void ouvrirEditeur(const Row& produit, bool avecCommande) override;
  // The admin password asked before the editor; true when it was the firm's.
  QCoro::Task<bool> traiterFermeture();
  QCoro::Task<> enregistrerVente2(SaisieTerminal s, double stock, double quantiteAvant);
  void choixMenu(const QString& valeur) override;
  void valider() override;

 Q_SIGNALS:
  void lectureFinie();
  void motDePasseOuvert(QDialog* dialogue);

 public:
  const SommesDevises& totaux() const { return _totaux; }

 private:
  void construire();
  void remplirMenu() override;
  QCoro::Task<> enregistrerSaisie(SaisieTerminal s, double stock, double quantiteAvant) override;
  QCoro::Task<bool> imprimer(ConstructeurPdf constructeur) override;
  QCoro::Task<> demarrer();
  QCoro::Task<> chargerAdresseServeur();
  QCoro::Task<> _initializeDatabase();
  QCoro::Task<> _initializeRealTimeUpdates();
  void planifier() override;
  void dessinerFigures() override;
  void rechargerFigures();
  using EcritureServeur =
      std::function<QCoro::Task<>(const ContexteTerminal& c, const QString& iu, const QString& adresse)>;
  QCoro::Task<> ecrireAuServeur(EcritureServeur corps);

  QString _serverUrl;
  bool _isServerUrlSet = false;
  QList<QByteArray> _octets;  // each product's text as last read
  bool _refreshActif = false;
  int _demandeListe = 0;  // only the answer to the latest read is shown
  QPointer<QDialog> _dialogueAdresse;
  SommesDevises _totaux;  // the table's open lines, per currency
};
