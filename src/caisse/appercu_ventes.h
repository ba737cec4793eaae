#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "caisse/api_appercu_ventes.h"
#include "caisse/dialogue_paiement.h"
#include "caisse/fidelite_vente.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_paiement.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class BoutonOccupe;

// The checkout: the open basket of the signed-in user (or of the restaurant table in `iu`), its
// totals per currency, and the way to its payment. It takes no arguments and reads the signed-in
// context itself; online-only devices read and write through the checkout endpoint.
class AppercuVentes : public QWidget, public PanierPaiement {
  Q_OBJECT
 public:
  explicit AppercuVentes(QWidget* parent = nullptr);
  ~AppercuVentes() override;

  const Rows& ventes() const { return _ventes; }
  const TotauxPanier& totaux() const override { return _totaux; }
  QString numeroFacture() const { return _etat->numeroFacture; }
  QWidget* vue() override { return this; }
  const QStringList& modesPaiement() const override { return _modesPaiement; }
  bool charge() const { return _charge; }
  const ContextePanier& contexte() const override { return _ctx; }
  bool enLigne() const override { return _internetOnly == QLatin1String("oui"); }
  QString ventesCreditActif() const override { return _ventesCreditActif; }
  bool enTraitement() const { return _processing; }

  double montantAPayer() const override;
  QString deviseAffichageTotal() const override;

  // The full finalisation: true when the sale was recorded. Raises the error of a failed step
  // after showing it.
  QCoro::Task<bool> traiterEnregistrement(QString client, QString telephone) override;
  // The quick validation: closes the basket as paid and opens the receipt screen.
  QCoro::Task<> traiterIgnorer() override;
  // The payment dialog, created on first use.
  DialoguePaiement* montrerFenetre();
  DialoguePaiement* dialogue() const { return _dialogue; }
  // The basket's points into `fid`; only the latest request's answer is kept.
  QCoro::Task<> calculerSommePointsVentesOptimise() override;
  // The client's balance into `fid` (latest request only); false when a later load replaced it.
  QCoro::Task<bool> calculerSoldeClient(QString client) override;
  EntreePoints entreePoints() const;
  // The request of the checkout (swapped by tests).
  QCoro::Task<QJsonValue> appelerLeServeur(QString action, ChampsAppercu champs) override;

 Q_SIGNALS:
  void chargementTermine();
  void traitementChange(bool enCours);

 private:
  QCoro::Task<> initialiserBaseEtDonnees();
  QCoro::Task<> _chargerEnLigne();
  QCoro::Task<> chercherVentesEnLigne();
  QCoro::Task<> chargerTotauxEnLigne();
  QCoro::Task<> genererNumeroFactureEnLigne();
  QCoro::Task<> chargerModesPaiement();
  void marquerTraitement(bool v);
  void jouerSonClic();
  void afficher();
  void montrerErreur(const QString& texte);
  void montrerAvisFidelite(const QList<AvisFidelite>& avis);
  PreferencesVente preferences() const;
  // The sale's write, online or on this device, for the reward's take to go before it.
  std::function<QCoro::Task<ResultatVente>(SaisieVente)> _ecrivain(PreferencesVente p);

  ContextePanier _ctx;
  QString _internetOnly = QStringLiteral("non");
  QString _ventesCreditActif;
  QString _prefixe;
  Rows _ventes;
  TotauxPanier _totaux;
  std::shared_ptr<EtatFinalisation> _etat = std::make_shared<EtatFinalisation>();
  QStringList _modesPaiement{QStringLiteral("Cash")};
  bool _isLoading = false;
  bool _charge = false;
  bool _processing = false;
  int _chargementsEnCours = 0;
  quint64 _demandePoints = 0;
  quint64 _demandeSolde = 0;

  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QVBoxLayout* _blocTotaux = nullptr;
  BoutonOccupe* _terminer = nullptr;
  QPointer<DialoguePaiement> _dialogue;
};
