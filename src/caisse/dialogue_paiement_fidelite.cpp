/*
 * Runs the loyalty side of the payment dialog: it builds the panels for balance, ambiguous name,
 * reward and change kept as points, and redraws them from `_ecran->fid`, the state shared with the
 * screen behind the dialog. A client name waits in programmerFidelite's timer, then
 * chargerFidelite and lireFidelite have the screen reload that state and refresh the dialog.
 * Paying with points and applying a reward both end in appliquerRemisePoints, which fills the
 * discount field and has the discount recalculated. The builder methods must run before the
 * refresh methods, which use their widgets without testing them. The coroutines hold a QPointer to
 * the dialog, which may be closed while a service answers.
 */
#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "caisse/dialogue_paiement.h"
#include "caisse/fidelite_vente.h"
#include "caisse/panier_paiement.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/fidelite_code_guard.h"
#include "fidelite/fidelite_parrain_picker.h"
#include "fidelite/fidelite_repartition.h"
#include "fidelite/fidelite_service.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace dialoguePaiementFidelite {
namespace {

// The sponsor sheet over the account dialog; the choice is kept in `p` and shown by `maj`.
QCoro::Task<> chercherParrain(QPointer<QDialog> dd, std::shared_ptr<std::optional<CompteFidelite>> p,
                              std::function<void()> maj) {
  const ChoixParrain c = co_await choisirParrain(dd);
  // `maj` holds raw pointers to widgets of this dialog, so nothing below may run once the dialog
  // has been destroyed during the wait.
  if (!dd) co_return;
  // A refusal is looked at first: its message is shown and the sponsor chosen earlier stays in
  // place.
  if (c.refus) {
    Avis::info(*c.refus, 3000, dd);
    co_return;
  }
  // An account replaces the choice and an explicit "no sponsor" empties it. An answer that holds
  // neither leaves the earlier choice and skips the redraw.
  if (c.compte)
    *p = c.compte;
  else if (c.aucunParrain)
    p->reset();
  else
    co_return;
  maj();
}

// Currency used to label the reward's value; an empty preference counts as USD, the same fallback
// as in payerAppercu.
QString devise() {
  const QString d = PreferencesStore::instance().texte(QStringLiteral("devise"));
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

}  // namespace
}  // namespace dialoguePaiementFidelite

// Prepares an empty, hidden frame and the timer. The rows are not made here: rafraichirFidelite
// creates them anew at each refresh.
QWidget* DialoguePaiement::creerBlocFidelite(QWidget* parent) {
  _blocFidelite = carte::cadre(parent, QStringLiteral("blocFidelite"));
  _lignesFidelite = disposition::colonne(_blocFidelite, {14, 10, 14, 10}, 4);
  _blocFidelite->hide();
  _fideliteTimer = new QTimer(this);
  // Single shot, so one burst of typing ends in one load; programmerFidelite starts it again for
  // the next name.
  _fideliteTimer->setSingleShot(true);
  // `_nomPlanifie` is read when the timer fires, not when it is started, so the load uses the last
  // name given.
  connect(_fideliteTimer, &QTimer::timeout, this,
          [this] { lancerTache(chargerFidelite(_nomPlanifie), QStringLiteral("Fidélité du client")); });
  return _blocFidelite;
}

// Holds three notices, all hidden at first: the ambiguous name, the offer to open an account and
// the reward band. rafraichirFidelite decides which of them show.
QWidget* DialoguePaiement::creerAvisClient(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = disposition::colonne(w, {}, 4);
  _avertissementAmbigu = libelle::enveloppe(
      QStringLiteral("ⓘ  Plusieurs clients portent ce nom. Saisissez le téléphone du client, sinon ses "
                     "points ne lui seront pas attribués."),
      w, "attention");
  _avertissementAmbigu->setObjectName(QStringLiteral("nomAmbigu"));
  _avertissementAmbigu->hide();
  l->addWidget(_avertissementAmbigu);
  _ouvrirCompte = new QPushButton(w);
  _ouvrirCompte->setObjectName(QStringLiteral("ouvrirCompteFidelite"));
  _ouvrirCompte->setProperty("role", "lien");
  _ouvrirCompte->hide();
  // The name is taken from `_compteAOuvrir` at the click, so the button follows the latest search
  // without being reconnected.
  connect(_ouvrirCompte, &QPushButton::clicked, this, [this] { ouvrirCompteDepuisVente(_compteAOuvrir); });
  l->addWidget(_ouvrirCompte, 0, Qt::AlignLeft);
  _blocRecompense = new QWidget(w);
  _blocRecompense->setObjectName(QStringLiteral("bandeRecompense"));
  _lignesRecompense = disposition::colonne(_blocRecompense, {}, 4);
  _blocRecompense->hide();
  l->addWidget(_blocRecompense);
  return w;
}

// The texts stay empty and the panel hidden until choixMonnaieEnPoints knows the change to give
// back and the points it is worth.
QWidget* DialoguePaiement::creerMonnaie(QWidget* parent) {
  _blocMonnaie = new QWidget(parent);
  _blocMonnaie->setObjectName(QStringLiteral("monnaieEnPoints"));
  auto* l = disposition::colonne(_blocMonnaie, {0, 4, 0, 4}, 2);
  _monnaieNotice = libelle::enveloppe(QString(), _blocMonnaie);
  l->addWidget(_monnaieNotice);
  _monnaieSwitch = new QCheckBox(
      QStringLiteral("Garder la monnaie en points ? Demandez son accord au client."), _blocMonnaie);
  _monnaieSwitch->setObjectName(QStringLiteral("switchMonnaie"));
  l->addWidget(_monnaieSwitch);
  _monnaieLigne = libelle::enveloppe(QString(), _blocMonnaie, "succes");
  _monnaieLigne->setObjectName(QStringLiteral("ligneMonnaie"));
  l->addWidget(_monnaieLigne);
  // The answer is stored first because choixMonnaieEnPoints reads it to set the amount to convert
  // and to show or hide the result line. It reuses the last change known, `_monnaieRendue`.
  connect(_monnaieSwitch, &QCheckBox::toggled, this, [this](bool oui) {
    _ecran->fid.monnaieEnPoints = oui;
    choixMonnaieEnPoints(_monnaieRendue);
  });
  _blocMonnaie->hide();
  return _blocMonnaie;
}

// Builds one caption and value row, parented to the loyalty block; the caller still has to add it
// to the layout. The parameter `libelle` has the same name as the namespace, but `libelle::` still
// finds the namespace, since the lookup before `::` ignores variables.
QWidget* DialoguePaiement::_ligneFid(const QString& libelle, const QString& valeur, bool bold) {
  auto* w = new QWidget(_blocFidelite);
  auto* l = disposition::ligne(w, {});
  l->addWidget(libelle::enveloppe(libelle, w), 1);
  auto* v = libelle::enveloppe(valeur, w);
  v->setObjectName(QStringLiteral("valeurFid"));
  // Caption and value are separate widgets, so the value carries its caption as accessible name
  // for assistive tools.
  v->setAccessibleName(libelle);
  QFont f = v->font();
  if (bold)
    f.setBold(true);
  else
    f.setWeight(QFont::DemiBold);
  v->setFont(f);
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->addWidget(v);
  return w;
}

// Redraws all the loyalty panels from the current state and may be called at any time once they
// exist. Rows are destroyed and recreated, so no pointer to a row or to its button should be kept
// from one call to the next.
void DialoguePaiement::rafraichirFidelite() {
  const EtatFidelite& f = _ecran->fid;
  // What the buyer's account will receive, not the basket's points before their split.
  // A sale paid with points earns none: the block promises none, and the points it spends are gone.
  const double gain = f.remiseParPoints ? 0 : fideliteVente::pointsDeLAchat(f);
  // `pointsUtilises` is an amount of money in the points' currency, as payerAvecPoints stores it,
  // so it goes through pointsDepenses before being taken from a balance counted in points.
  const double depenses =
      f.remiseParPoints ? FideliteService::pointsDepenses(f.pointsUtilises, f.soldePoints) : 0;
  _pointsEntete->setVisible(f.fideliteClient && gain > 0);
  _pointsEntete->setText(QStringLiteral("+ ") + ::montants::formatQuantiteFr(gain) +
                         QStringLiteral(" pts fidélité"));

  // Emptied before the visibility test, so that a block hidden for one client cannot show that
  // client's rows when it comes back for another.
  disposition::vider(_lignesFidelite);
  // Once a load has finished the block shows even for a balance of 0; before that, it shows only
  // if the state already holds points.
  const bool bloc = f.fideliteClient && (f.soldeClientCharge || f.soldePoints > 0);
  _blocFidelite->setVisible(bloc);
  if (bloc) {
    auto* titre = libelle::enveloppe(QStringLiteral("🎁  Fidélité du client"), _blocFidelite, "accent");
    police::gras(titre);
    _lignesFidelite->addWidget(titre);
    _lignesFidelite->addWidget(
        _ligneFid(QStringLiteral("Ancien solde"), ::montants::formatQuantiteFr(f.soldePoints) + " pts"));
    _lignesFidelite->addWidget(
        _ligneFid(QStringLiteral("Points de cet achat"), "+ " + ::montants::formatQuantiteFr(gain) + " pts"));
    // With 120 points and 15 earned the estimate is 135. If the sale is paid with points and 40 of
    // them go, the gain is 0 and the estimate is 80.
    _lignesFidelite->addWidget(
        _ligneFid(QStringLiteral("Nouveau solde estimé"),
                  ::montants::formatQuantiteFr(f.soldePoints - depenses + gain) + " pts", true));
    // Points alone are not enough: without a money value there is nothing to offer, and neither
    // the limits nor the button appear.
    if (f.soldePoints > 0 && f.valeurArgent > 0) {
      auto* trait = new QFrame(_blocFidelite);
      trait->setFrameShape(QFrame::HLine);
      _lignesFidelite->addWidget(trait);
      _lignesFidelite->addWidget(
          _ligneFid(QStringLiteral("Récompense disponible"),
                    ::montants::formatMontant(f.valeurArgent, dialoguePaiementFidelite::devise())));
      // The ceiling and the threshold below are shown in network mode only, the mode in which
      // payerAppercu applies them.
      if (f.paiementPointsReseau && f.plafondActif)
        _lignesFidelite->addWidget(
            _ligneFid(QStringLiteral("Payable en points au plus"),
                      ::montants::formatQuantiteFr(f.plafondPourcent) + QStringLiteral(" % du total")));
      if (f.paiementPointsReseau && f.seuilMinimum > 0)
        _lignesFidelite->addWidget(
            _ligneFid(QStringLiteral("Seuil pour payer"),
                      ::montants::formatQuantiteFr(f.seuilMinimum) + QStringLiteral(" pts")));
      // Both wordings start the same payerAvecPoints; the difference between the two modes is made
      // in payerAppercu, from the same `paiementPointsReseau` flag.
      auto* b = new QPushButton(f.paiementPointsReseau ? QStringLiteral("Payer avec les points")
                                                       : QStringLiteral("Utiliser les points (remise)"),
                                _blocFidelite);
      b->setObjectName(QStringLiteral("payerPoints"));
      b->setProperty("role", "secondaire");
      connect(b, &QPushButton::clicked, this,
              [this] { lancerTache(payerAvecPoints(), QStringLiteral("Paiement en points")); });
      _lignesFidelite->addWidget(b);
    }
  }
  // These notices do not depend on the balance block: an ambiguous name or an account to open is
  // shown even while that block is hidden.
  _avertissementAmbigu->setVisible(f.nomAmbigu);
  _ouvrirCompte->setVisible(!_compteAOuvrir.isEmpty());
  _ouvrirCompte->setText(QStringLiteral("Ouvrir un compte de fidélité pour « ") + _compteAOuvrir +
                         QStringLiteral(" »"));
  _bandeRecompense();
  // The panel for the change depends on `fideliteReseau`, which a balance load may just have
  // altered, so it is worked out again here.
  choixMonnaieEnPoints(_monnaieRendue);
}

// Three cases: a rank of 0 shows nothing, a reward not yet granted shows how many purchases
// remain, and a granted one shows its amount with a button to apply it.
void DialoguePaiement::_bandeRecompense() {
  disposition::vider(_lignesRecompense);
  const ResultatRecompense& r = _ecran->fid.recompense;
  bool visible = r.rang > 0;
  if (visible && !r.accordee) {
    // A reward that is neither granted nor has purchases left to count has nothing to announce, so
    // the band is hidden.
    visible = r.achatsRestants > 0;
    if (visible) {
      const QString p = ::montants::formatQuantiteFr(r.pourcent);
      auto* t = libelle::enveloppe(
          r.achatsRestants == 1
              ? QStringLiteral("Encore un achat comptant, et il aura sa réduction de ") + p +
                    QStringLiteral(" %.")
              : QStringLiteral("Encore ") + QString::number(r.achatsRestants) +
                    QStringLiteral(" achats comptants avant sa réduction de ") + p + QStringLiteral(" %."),
          _blocRecompense, "discret");
      t->setObjectName(QStringLiteral("texteRecompense"));
      _lignesRecompense->addWidget(t);
    }
  } else if (visible) {
    auto* boite = carte::cadre(_blocRecompense);
    auto* lb = disposition::colonne(boite, {12, 8, 12, 8});
    auto* t = libelle::enveloppe(QStringLiteral("🏆  C'est son ") + QString::number(r.rangAtteint) +
                                     QStringLiteral("e achat : ") + ::montants::formatQuantiteFr(r.pourcent) +
                                     QStringLiteral(" % de réduction, soit ") +
                                     ::montants::formatMontant(r.remise, r.devise) + '.',
                                 boite, "succes");
    t->setObjectName(QStringLiteral("texteRecompense"));
    police::gras(t);
    lb->addWidget(t);
    // An empty or unreadable discount counts as 0. Above 0 the text warns the cashier, because
    // applying the reward overwrites what was typed.
    const bool dejaRemise = lecteurNombre::lire(_remise->text()).value_or(0) > 0;
    lb->addWidget(libelle::enveloppe(
        dejaRemise ? QStringLiteral("Une remise est déjà saisie : appliquer la récompense la remplacera.")
                   : QStringLiteral("À appliquer dans le champ « Remise »."),
        boite, "discret"));
    auto* b =
        bouton::simple(QStringLiteral("Appliquer"), boite, "primaire", QStringLiteral("appliquerRecompense"));
    connect(b, &QPushButton::clicked, this, [this] { appliquerRecompense(); });
    lb->addWidget(b, 0, Qt::AlignRight);
    _lignesRecompense->addWidget(boite);
  }
  _blocRecompense->setVisible(visible);
}

void DialoguePaiement::appliquerRecompense() {
  // Taken by value: the currency is passed on by reference, and the copy keeps it valid whatever
  // the recalculation does to the shared state.
  const ResultatRecompense r = _ecran->fid.recompense;
  appliquerRemisePoints(::montants::formatFr(r.remise), r.devise);
  rafraichir();
}

void DialoguePaiement::retirerRecompense() {
  // Any discount typed on the purchase stood for the reward another device gave: the sheet goes back
  // to the full total, what "Ignorer" and "Enregistrer" then record alike.
  _ecran->fid.recompense = ResultatRecompense{};
  // The reward is cleared before the discount, so the redraw that follows no longer offers it, and
  // recompenseDonnee finds no granted reward to attach to the sale.
  _remise->setText(QString());
  rafraichir();
  // montantDu() is read after the field has been emptied and the dialog refreshed, so the amount
  // announced is the one without the discount.
  Avis::attention(QStringLiteral("La récompense n'est pas accordée : la remise est retirée, le total à payer "
                                 "est de nouveau ") +
                      ::montants::formatMontant(montantDu(), _ecran->deviseAffichageTotal()) + '.',
                  5000, this);
}

// Decides whether change can be kept as points and what it is worth. It runs at each loyalty
// refresh and each time the box is toggled, and writes `montantMonnaieEnPoints`, which apresVente
// tests before crediting.
void DialoguePaiement::choixMonnaieEnPoints(double difference) {
  EtatFidelite& f = _ecran->fid;
  // The change must amount to at least one cent. isVisibleTo(this) ignores whether the dialog
  // itself is on screen yet, so the test also works before it is shown.
  const bool visible =
      f.fideliteReseau && ::montants::centimes(difference) > 0 && _blocDevise->isVisibleTo(this);
  _blocMonnaie->setVisible(visible);
  // Set before the early return, so that the amount follows the change even while the panel is
  // hidden: a ticked box with 2.50 to give back stores 2.50, and a change that falls to 0 stores 0
  // although the box stays ticked.
  f.montantMonnaieEnPoints = f.monnaieEnPoints && ::montants::centimes(difference) > 0 ? difference : 0;
  if (!visible) return;
  const auto& prefs = PreferencesStore::instance();
  // A setting that is empty or unreadable counts as 0. When the result is not positive, the notice
  // about the missing rate takes the place of the box, so one of the two is shown, not both.
  const double points = RepartitionPoints::pointsPourMontant(
      difference, lecteurNombre::valeur(prefs.texte(QStringLiteral("montant_points"))).value_or(0),
      lecteurNombre::valeur(prefs.texte(QStringLiteral("points_fidelite"))).value_or(0));
  _monnaieNotice->setVisible(points <= 0);
  _monnaieNotice->setText(
      QStringLiteral("Monnaie en points : le taux de gain n'est pas réglé dans le Profil."));
  _monnaieSwitch->setVisible(points > 0);
  {
    // Without the blocker, setting the box from the state would emit toggled and enter this method
    // again through the handler made in creerMonnaie.
    const QSignalBlocker b(_monnaieSwitch);
    _monnaieSwitch->setChecked(f.monnaieEnPoints);
  }
  _monnaieLigne->setVisible(points > 0 && f.monnaieEnPoints);
  _monnaieLigne->setText(
      ::montants::formatMontant(difference, _ecran->deviseAffichageTotal()) + QStringLiteral(" deviennent ") +
      ::montants::formatQuantiteFr(points) +
      QStringLiteral(" point(s), sans limite de temps, et sans partage avec les parrains."));
}

// Stopping and restarting the timer pushes the load back at each call: three names given in quick
// succession cause one load, for the third.
void DialoguePaiement::programmerFidelite(const QString& nom) {
  _nomPlanifie = nom;
  _fideliteTimer->stop();
  _fideliteTimer->start(horloge::delaiMs(600));
}

// Wraps lireFidelite with a count of the loads in progress. It is a count and not a flag because a
// second load can start before the first one ends.
QCoro::Task<> DialoguePaiement::chargerFidelite(QString nom) {
  QPointer<DialoguePaiement> self(this);
  ++_fideliteEnCours;
  try {
    co_await lireFidelite(std::move(nom));
  } catch (...) {
    // The count must go down on failure too, or the dialog would look busy for good. The exception
    // is then passed on to whoever launched the task.
    if (self) --_fideliteEnCours;
    throw;
  }
  if (self) --_fideliteEnCours;
}

QCoro::Task<> DialoguePaiement::lireFidelite(QString nom) {
  QPointer<DialoguePaiement> self(this);
  QPointer<QWidget> vue(_ecran->vue());
  // Kept apart from the member because the dialog may be gone after a wait while the screen
  // remains; `vue` is what tells whether the screen itself is still there.
  PanierPaiement* ecran = _ecran;
  nom = nom.trimmed();
  if (nom.isEmpty()) co_return;
  const bool dernier = co_await _ecran->calculerSoldeClient(nom);
  if (!vue) co_return;
  // Runs even if the dialog has closed or `dernier` is false, since the result belongs to the
  // screen. Only the end of the screen's view stops it.
  co_await ecran->calculerSommePointsVentesOptimise();
  // A load that is not the latest must not mark the balance as loaded, nor redraw the dialog for a
  // name already replaced.
  if (!self || !vue || !dernier) co_return;
  ecran->fid.soldeClientCharge = true;
  if (isVisible()) rafraichir();
}

// Enters a discount on behalf of the cashier. The currency is set before the amount, so the new
// figure is not read in the previous currency.
void DialoguePaiement::appliquerRemisePoints(const QString& texte, const QString& devise) {
  _ecran->saisie.deviseRemise = devise;
  {
    // The blocked combo box tells nobody about its new currency, which is why `deviseRemise` is
    // also written by hand just above.
    const QSignalBlocker b(_deviseRemise);
    _deviseRemise->setCurrentText(devise);
  }
  _remise->setText(texte);
  recalculerRemise();
}

// Asks for authorisation on the client's account, then turns the balance into a discount. Nothing
// is debited here: payer does that once the sale is recorded.
QCoro::Task<> DialoguePaiement::payerAvecPoints() {
  QPointer<DialoguePaiement> self(this);
  const EtatFidelite f = _ecran->fid;
  const bool autorise =
      co_await FideliteCodeGuard::autoriser(this, f.compteFidelite, _client->text().trimmed());
  if (!self || !autorise) co_return;
  // Computed after the authorisation and from the live state, so a total or balance that changed
  // while the wait lasted is taken into account.
  const PaiementPoints p = fideliteVente::payerAppercu(
      _ecran->fid, _ecran->montantAPayer(), PreferencesStore::instance().texte(QStringLiteral("devise")),
      _ecran->deviseAffichageTotal(),
      [this](const QString& d, double m) { return convertirRemisePourAffichage(d, m); });
  if (!p.applique) {
    // With the flag lowered, rafraichirFidelite promises points for this purchase again.
    _ecran->fid.remiseParPoints = false;
    Avis::info(p.message, 3000, this);
    co_return;
  }
  // The state is set before the discount is applied, so the recalculation and redraw already see a
  // sale paid with points. `pointsUtilises` stays in the points' currency while `remise` is in the
  // display currency.
  _ecran->fid.remiseParPoints = true;
  _ecran->fid.pointsUtilises = p.pointsUtilises;
  appliquerRemisePoints(::montants::formatFr(p.remise), p.deviseRemise);
  rafraichir();
}

// Adds loyalty accounts to the name suggestions. `numero` identifies the search that asked, so
// that its answer can be recognised as out of date.
QCoro::Task<> DialoguePaiement::ajouterComptesAuxSuggestions(QString texte, int numero) {
  QPointer<DialoguePaiement> self(this);
  texte = texte.trimmed();
  // Below two characters no search is made, and the offer to open an account left by a longer text
  // is withdrawn.
  if (texte.size() < 2) {
    _compteAOuvrir.clear();
    rafraichirFidelite();
    co_return;
  }
  const QList<QVariantMap> comptes =
      co_await fideliteVente::comptesFidelite(texte, _ecran->fid.fideliteClient);
  // If search 4 answers after search 5 has begun, 4 differs from `_rechercheCourante` and its
  // result is dropped.
  if (!self || numero != _rechercheCourante) co_return;
  if (comptes.isEmpty()) {
    // With no account found, the typed text becomes the name offered for a new one, provided the
    // client is marked for loyalty and the network option is on.
    _compteAOuvrir = _ecran->fid.fideliteClient && OptionsTenant::active(QStringLiteral("fidelite_reseau"))
                         ? texte
                         : QString();
  } else {
    _compteAOuvrir.clear();
    _suggestions = fideliteVente::fusionner(comptes, _suggestions);
  }
  montrerSuggestions();
  rafraichirFidelite();
}

// Returns null after a message when the name or the telephone is missing; otherwise the sheet,
// already open. It deletes itself on closing, so a caller must not keep the pointer without a
// guard.
QDialog* DialoguePaiement::ouvrirCompteDepuisVente(QString nom) {
  nom = nom.trimmed();
  if (nom.isEmpty()) nom = _client->text().trimmed();
  const QString tel = _telephone->text().trimmed();
  if (nom.isEmpty()) {
    Avis::info(QStringLiteral("Saisissez d'abord le nom du client."), 3000, this);
    return nullptr;
  }
  if (tel.isEmpty()) {
    Avis::info(
        QStringLiteral("Saisissez le téléphone du client : c'est lui qui retrouve son compte, et qui le "
                       "distingue d'un homonyme."),
        3000, this);
    return nullptr;
  }
  auto* d = new QDialog(this, Qt::Dialog);
  d->setObjectName(QStringLiteral("dialogueOuvrirCompte"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setWindowTitle(QStringLiteral("Ouvrir un compte de fidélité"));
  d->setMinimumWidth(440);
  auto* l = disposition::colonne(d, {22, 18, 22, 16}, 8);
  l->addWidget(libelle::enveloppe(QStringLiteral("Ouvrir un compte de fidélité"), d, "titre"));
  auto* nomL = libelle::enveloppe(nom, d);
  police::gras(nomL);
  l->addWidget(nomL);
  l->addWidget(libelle::enveloppe(tel, d, "discret"));
  auto* question = libelle::enveloppe(QStringLiteral("Qui l'a amené ?"), d, "sous-titre");
  l->addWidget(question);
  auto* parrainB = bouton::simple(QStringLiteral("Aucun parrain (facultatif)"), d, "secondaire",
                                  QStringLiteral("choisirParrain"));
  l->addWidget(parrainB);
  auto* parrain2 = libelle::enveloppe(QString(), d, "discret");
  parrain2->setObjectName(QStringLiteral("parrain2Auto"));
  parrain2->hide();
  l->addWidget(parrain2);
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Le compte est ouvert sans code secret : les points de cette vente y entrent "
                     "tout de suite. Le code se pose ensuite depuis Clients puis « Comptes de "
                     "fidélité et parrainage », où le parrain peut aussi être changé."),
      d, "discret"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerCompte"));
  auto* ouvrir =
      bouton::simple(QStringLiteral("Ouvrir le compte"), d, "primaire", QStringLiteral("confirmerCompte"));
  boutons->addWidget(annuler);
  boutons->addWidget(ouvrir);
  l->addLayout(boutons);

  // Shared because the choice must outlive this function: the picker task writes it, the redraw
  // shows it and the confirm button reads it.
  auto parrain = std::make_shared<std::optional<CompteFidelite>>();
  const auto redessiner = [parrainB, parrain2, parrain] {
    if (!*parrain) {
      parrainB->setText(QStringLiteral("Aucun parrain (facultatif)"));
      parrain2->hide();
      return;
    }
    parrainB->setText((*parrain)->libelle());
    parrain2->setText(
        (*parrain)->aUnParrain()
            ? QStringLiteral("Parrain 2 désigné automatiquement : ") + (*parrain)->parrainNom
            : QStringLiteral("Ce parrain n'a pas lui-même de parrain : il n'y aura pas de parrain 2."));
    parrain2->show();
  };
  // The sheet is the context object, so the connection ends with it and the captured pointers are
  // not used after it is gone.
  connect(parrainB, &QPushButton::clicked, d, [d, parrain, redessiner] {
    lancerTache(dialoguePaiementFidelite::chercherParrain(d, parrain, redessiner),
                QStringLiteral("Choix du parrain"));
  });
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // `*parrain` is copied at the click, so the account is created with the sponsor shown at that
  // moment.
  connect(ouvrir, &QPushButton::clicked, this, [this, d, nom, tel, parrain] {
    lancerTache(ouvrirCompte(d, nom, tel, *parrain), QStringLiteral("Ouverture du compte"));
  });
  clavier::premierFocus(d, ouvrir);
  clavier::actionPrincipale(d, ouvrir);
  clavier::retour(d);
  d->adjustSize();
  const QWidget* f = _ecran->vue()->window();
  // Centred on the window of the main screen, not on the payment dialog. adjustSize must come
  // first because the offset uses the final size: a sheet of 440 by 300 is moved 220 left and 150
  // up.
  d->move(f->mapToGlobal(f->rect().center()) - QPoint(d->width() / 2, d->height() / 2));
  poserVoile(d);
  // open() returns at once, unlike exec(); the rest happens in the handlers connected above.
  d->open();
  return d;
}

QCoro::Task<> DialoguePaiement::ouvrirCompte(QPointer<QDialog> d, QString nom, QString telephone,
                                             std::optional<CompteFidelite> parrain) {
  QPointer<DialoguePaiement> self(this);
  const ResultatFidelite r =
      co_await FideliteService::creerCompte(QString(), QString(), nom, parrain, telephone, true);
  if (!self) co_return;
  if (!r.ok()) {
    // The sheet stays open on a refusal, so the entry can be corrected. If it was closed
    // meanwhile, the message goes to the payment dialog.
    Avis::erreur(*r.message, 4000, d ? static_cast<QWidget*>(d) : this);
    co_return;
  }
  if (d) d->accept();
  _compteAOuvrir.clear();
  // The sale takes the name under which the account was created, in the field and in the stored
  // entry alike, so the points go to that account's name.
  _client->setText(nom);
  _ecran->saisie.client = nom;
  Avis::info(parrain ? QStringLiteral("Compte ouvert pour ") + nom + QStringLiteral(", parrainé par ") +
                           parrain->client + QStringLiteral(". Pensez à poser son code secret.")
                     : QStringLiteral("Compte ouvert pour ") + nom +
                           QStringLiteral(
                               ". Pensez à poser son code secret, et son parrain si quelqu'un l'a amené."),
             4000, this);
  // The account now exists, so the balance is read again before the redraw, which would otherwise
  // show the state from before its creation.
  co_await _ecran->calculerSoldeClient(nom);
  if (self && isVisible()) rafraichir();
}
