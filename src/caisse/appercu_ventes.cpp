/*
 * Shows the cart about to be sold, with its lines and totals per currency, and drives its closing,
 * either paid through the payment dialog or unpaid. Loading fills _ventes, _totaux and the invoice
 * number from the server or the local database, then afficher rebuilds the page from them. A
 * closing raises _processing, writes the sale, and lowers the flag again on success, refusal or
 * error while the page exists. Since the page can be destroyed during any wait, the coroutines
 * hold a QPointer to it and test it before touching members again.
 */
#include "caisse/appercu_ventes.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "caisse/dialogue_paiement.h"
#include "caisse/finalisation_en_ligne.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/options_tenant.h"
#include "core/preferences_session.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_planche.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/page_attente.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "vente/stock_vente.h"
#include "vente/ventes_serveur_caches.h"

namespace appercuVentes {
namespace {

// Empties a layout and its nested layouts so that it can be filled again. Widgets go through
// deleteLater because one of them may still be handling an event; the layout items go at once. A
// nested layout is its own layout item, so the delete destroys it directly and Qt drops its
// pending deleteLater.
void viderLayout(QLayout* l) {
  while (QLayoutItem* it = l->takeAt(0)) {
    if (QWidget* w = it->widget()) w->deleteLater();
    if (QLayout* sous = it->layout()) {
      viderLayout(sous);
      sous->deleteLater();
    }
    delete it;
  }
}

}  // namespace
}  // namespace appercuVentes

AppercuVentes::AppercuVentes(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppercuVentes"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  const planche::Barre barre = planche::barrePage(this, QStringLiteral("retourAppercu"), 8);
  barre.ligne->addWidget(libelle::simple(QStringLiteral("Aperçu de la vente"), barre.barre, "titre"), 1);
  planche::logoSombre(barre, 8);
  racine->addWidget(barre.barre);

  // The order in which pages are added fixes the indexes afficher uses: 0 for waiting, 1 for the
  // empty cart, 2 for the cart. A page inserted between them must change afficher too.
  _pile = new QStackedWidget(this);
  pageAttente::ajouter(_pile);

  auto* vide = new QWidget(_pile);
  auto* lv = new QVBoxLayout(vide);
  auto* aucune = libelle::simple(QStringLiteral("Aucune vente trouvée."), vide, "discret");
  aucune->setObjectName(QStringLiteral("aucuneVente"));
  lv->addWidget(aucune, 0, Qt::AlignCenter);
  _pile->addWidget(vide);

  auto* panier = new QWidget(_pile);
  auto* lp = disposition::colonne(panier, {}, 0);
  auto* defilement = defilement::zone(panier);
  auto* liste = surface::fond(defilement, "transparent", QStringLiteral("lignesPanier"));
  _cartes = disposition::colonne(liste, {16, 12, 16, 12}, 8);
  defilement->setWidget(liste);
  lp->addWidget(defilement, 1);

  auto* bloc = surface::fondPeint(panier, "carte", QStringLiteral("blocTotaux"));
  auto* lt = disposition::colonne(bloc, {16, 12, 16, 12});
  _blocTotaux = disposition::colonne(4);
  lt->addLayout(_blocTotaux);
  _terminer = bouton::regle(new BoutonOccupe(QStringLiteral("Terminer"), bloc), "primaire",
                            QStringLiteral("terminer"), 50);
  QFont ft = _terminer->font();
  ft.setPixelSize(16);
  _terminer->setFont(ft);
  connect(_terminer, &QPushButton::clicked, this, [this] {
    if (!_processing) montrerFenetre();
  });
  lt->addWidget(_terminer);
  lp->addWidget(bloc);
  _pile->addWidget(panier);
  racine->addWidget(_pile, 1);

  clavier::premierFocus(this, _terminer);
  clavier::actionPrincipale(this, _terminer);
  clavier::retour(this);

  _isLoading = true;
  afficher();
  // Started last because a QCoro task runs at once up to its first real wait, so the loading code
  // may reach _pile, _cartes and _blocTotaux before this constructor returns.
  lancerTache(initialiserBaseEtDonnees(), QStringLiteral("Ouverture de la caisse"));
}

AppercuVentes::~AppercuVentes() = default;

double AppercuVentes::montantAPayer() const { return panierCaisse::montantAPayer(_ventes, _totaux); }

QString AppercuVentes::deviseAffichageTotal() const {
  return panierCaisse::deviseAffichage(_totaux, _ctx.devise);
}

// The rate is taken from the cart's context rather than the store, so the sale is written with the
// same rate that converted the totals on screen.
PreferencesVente AppercuVentes::preferences() const {
  PreferencesVente p = PreferencesVente::depuisStore();
  p.taux = _ctx.taux;
  return p;
}

void AppercuVentes::montrerErreur(const QString& texte) {
  BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
}

// Not a coroutine itself: it passes on the task of appeler, so an offline refusal appears when the
// caller awaits it, inside the caller's try block.
QCoro::Task<QJsonValue> AppercuVentes::appelerLeServeur(QString action, ChampsAppercu champs) {
  return apiAppercu::appeler(enLigne(), std::move(action), std::move(champs));
}

// Loads the preferences, then the cart, then shows it. An error while loading is reported but does
// not end the method: the page leaves its waiting state and shows whatever was loaded, which is
// the empty page if no line arrived.
QCoro::Task<> AppercuVentes::initialiserBaseEtDonnees() {
  QPointer<AppercuVentes> self(this);
  try {
    const auto& prefs = PreferencesStore::instance();
    _ctx = ContextePanier::depuisPreferences();
    _ventesCreditActif = prefs.texte(QStringLiteral("ventes_credit_actif"));
    _internetOnly = prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
    _prefixe = prefs.texte(QStringLiteral("valeur_initial_facture")).trimmed();
    fid.fideliteClient = prefs.texte(QStringLiteral("fidelite_client")) == QLatin1String("oui");
    fid.fideliteReseau = OptionsTenant::active(QStringLiteral("fidelite_reseau"));
    const QString d = _ctx.devise.isEmpty() ? QStringLiteral("USD") : _ctx.devise;
    saisie.deviseMontant = d;
    saisie.deviseRemise = d;
    // Counts this method and chargerModesPaiement. It must be set before the second one starts,
    // since that one may finish without suspending. Whichever brings the count to 0 sets _charge
    // and emits chargementTermine, so the signal waits for both.
    _chargementsEnCours = 2;
    lancerTache(chargerModesPaiement(), QStringLiteral("Modes de paiement"));
    if (enLigne()) {
      co_await _chargerEnLigne();
    } else {
      Executor* e = co_await DatabaseService::instance().database();
      if (!self) co_return;
      const QString deviseTravail = prefs.texte(QStringLiteral("devise"), QStringLiteral("FC"));
      // Lines, totals and number come from one call with no wait in between, so the single test of
      // self above covers the three assignments.
      const OuverturePanier o = panierCaisse::ouvrir(DatabaseService::instance(), *e, _ctx, deviseTravail,
                                                     _prefixe, horloge::maintenant());
      _ventes = o.lignes;
      _totaux = o.totaux;
      _etat->numeroFacture = o.numeroFacture;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur initialiserBaseEtDonnees: ") + texteErreur(e);
    if (self) montrerErreur(QStringLiteral("Erreur de chargement : ") + texteErreur(e));
  }
  if (!self) co_return;
  const QString affichage = deviseAffichageTotal();
  // The payment fields follow the currency of the displayed total only if it is one of these four.
  // A total shown in FC sets both fields to FC; with a code outside the list they keep the
  // context's currency chosen above.
  if (QStringList{"USD", "FC", "FCFA", "EURO"}.contains(affichage)) {
    saisie.deviseMontant = affichage;
    saisie.deviseRemise = affichage;
  }
  _isLoading = false;
  afficher();
  // Points are computed after the page is shown, so the cart does not wait for them;
  // chargementTermine does.
  if (fid.fideliteClient) {
    co_await calculerSommePointsVentesOptimise();
    if (!self) co_return;
  }
  if (--_chargementsEnCours == 0) {
    _charge = true;
    Q_EMIT chargementTermine();
  }
}

// QCoro tasks start when called, so the number, the lines and the totals are requested side by
// side and the waits below only collect them. Awaiting each call where it is made would add up
// their delays. Without a user id, neither lines nor totals are requested, and only the number is
// prepared.
QCoro::Task<> AppercuVentes::_chargerEnLigne() {
  QPointer<AppercuVentes> self(this);
  auto numero = genererNumeroFactureEnLigne();
  if (!_ctx.idUtilisateur.isEmpty()) {
    auto lignes = chercherVentesEnLigne();
    auto totaux = chargerTotauxEnLigne();
    co_await std::move(lignes);
    if (!self) co_return;
    co_await std::move(totaux);
    if (!self) co_return;
  }
  co_await std::move(numero);
}

// A table's order is looked up by its table id, any other cart by the user id sent as facture. The
// action and the field must change together.
QCoro::Task<> AppercuVentes::chercherVentesEnLigne() {
  QPointer<AppercuVentes> self(this);
  try {
    const bool parTable = _ctx.parTable();
    const ChampsAppercu champs{{"idm", _ctx.idm},
                               {"idsuc", _ctx.idSuc},
                               parTable ? QPair<QString, QVariant>{"tableid", _ctx.tableIu}
                                        : QPair<QString, QVariant>{"facture", _ctx.idUtilisateur}};
    const QJsonValue r = co_await appelerLeServeur(
        parTable ? QStringLiteral("get_ventes_table") : QStringLiteral("get_ventes"), champs);
    if (!self) co_return;
    Rows lignes;
    // Rows are gathered in a local list and assigned at the end, so a failure leaves _ventes as it
    // was. A reply that is not an array yields no rows and therefore an empty cart.
    for (const QJsonValue& l : r.toArray())
      lignes << panierCaisse::ligneAffichee(l.toObject().toVariantMap());
    _ventes = lignes;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chercherVentes: ") + texteErreur(e);
    if (self) montrerErreur(QStringLiteral("Erreur lors du chargement des ventes : ") + texteErreur(e));
  }
}

// A failure here is only logged: _totaux keeps its previous value and the lines can still be
// shown.
QCoro::Task<> AppercuVentes::chargerTotauxEnLigne() {
  QPointer<AppercuVentes> self(this);
  try {
    const auto& prefs = PreferencesStore::instance();
    ChampsAppercu champs{{"idm", prefs.texte(QStringLiteral("idm"), QStringLiteral("no"))},
                         {"idsuc", prefs.texte(QStringLiteral("idsuc"), QStringLiteral("no"))}};
    // The server totals a table's order by its firm and branch alone.
    if (!_ctx.parTable()) champs.append({QStringLiteral("facture"), _ctx.idUtilisateur});
    const QString deviseTravail = prefs.texte(QStringLiteral("devise"), QStringLiteral("FC"));
    const QJsonValue r = co_await appelerLeServeur(QStringLiteral("get_totals_by_devise"), champs);
    if (!self) co_return;
    QList<QPair<QString, QVariant>> lignes;
    const QJsonObject totaux = r.toObject().value(QStringLiteral("totals")).toObject();
    for (auto it = totaux.begin(); it != totaux.end(); ++it)
      lignes.append({it.key(), it.value().toVariant()});
    _totaux = panierCaisse::convertir(lignes, deviseTravail, _ctx.taux);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur _loadTotals: ") + texteErreur(e);
  }
}

QCoro::Task<> AppercuVentes::genererNumeroFactureEnLigne() {
  QPointer<AppercuVentes> self(this);
  // The moment is taken before the request, so the number reflects when it was asked for and not
  // how long the server took. Without a prefix no count is requested and n stays 0.
  const QDateTime moment = horloge::maintenant();
  int n = 0;
  try {
    if (!_prefixe.isEmpty()) {
      const ChampsAppercu champs{{"idm", _ctx.idm}, {"idsuc", _ctx.idSuc}};
      const QJsonValue r = co_await appelerLeServeur(QStringLiteral("get_count_factures"), champs);
      if (!self) co_return;
      // A missing or unreadable count is taken as 0.
      n = int(lecteurNombre::entierTronque(r.toObject().value(QStringLiteral("count"))).value_or(0));
    }
    _etat->numeroFacture = panierCaisse::numeroFacture(_prefixe, n, moment);
  } catch (const std::exception&) {
    // The cart still gets a number when the count fails, composed without the prefix from 0 and
    // the moment taken at the start.
    if (self) _etat->numeroFacture = panierCaisse::numeroFacture(QString(), 0, moment);
  }
}

// Runs beside the cart's loading and may end before or after it. A failure is logged and leaves
// the modes as they were, and the method still takes its share off the loading count.
QCoro::Task<> AppercuVentes::chargerModesPaiement() {
  QPointer<AppercuVentes> self(this);
  try {
    const QStringList modes = co_await PaymentModeService::instance().getPaymentModes(enLigne());
    if (!self) co_return;
    // An empty list becomes Cash alone, which also guarantees that first() below has an element. A
    // selected mode missing from the list is replaced by the first one, and an open dialog is
    // refreshed to show it.
    _modesPaiement = modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : modes;
    if (!_modesPaiement.contains(saisie.modePaiement)) saisie.modePaiement = _modesPaiement.first();
    if (_dialogue) _dialogue->rafraichir();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement modes paiement: ") + texteErreur(e);
  }
  if (!self) co_return;
  if (--_chargementsEnCours == 0) {
    _charge = true;
    Q_EMIT chargementTermine();
  }
}

// Picks the page from the state, loading before emptiness, because _ventes is also empty while
// loading. For a filled cart it rebuilds cards and totals from scratch, so it can be called again
// after any change of _ventes or _totaux.
void AppercuVentes::afficher() {
  if (_isLoading) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_ventes.isEmpty()) {
    _pile->setCurrentIndex(1);
    return;
  }
  appercuVentes::viderLayout(_cartes);
  appercuVentes::viderLayout(_blocTotaux);
  QWidget* liste = _cartes->parentWidget();
  for (const Row& l : _ventes) {
    auto* carte = carte::cadre(liste, QStringLiteral("carteLigne"));
    auto* g = disposition::colonne(carte, {14, 10, 14, 10}, 4);
    const QString devise = l.value(QStringLiteral("devise")).toString();
    // An amount that cannot be read is shown as 0 in the line's currency.
    const auto montant = [&](const char* c) {
      return ::montants::formatMontant(lecteurNombre::valeur(l.value(c)).value_or(0), devise);
    };
    auto* r1 = new QHBoxLayout;
    const QString nom = l.value(QStringLiteral("produit")).toString();
    auto* produit = libelle::gras(nom.isEmpty() ? QStringLiteral("Sans nom") : nom, carte, "accent", 16);
    produit->setMinimumWidth(40);
    // Ignored lets a long product name shrink down to the 40 pixels set above instead of widening
    // the card and pushing the quantity out of view.
    produit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    r1->addWidget(produit, 1);
    r1->addWidget(
        libelle::simple(QStringLiteral("Quantité: ") +
                            ::montants::formatQuantiteFr(lecteurNombre::valeur(l.value("qte")).value_or(0)),
                        carte));
    g->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(libelle::simple(QStringLiteral("Prix: ") + montant("pv"), carte, "discret"));
    r2->addStretch();
    r2->addWidget(libelle::simple(QStringLiteral("Remise: ") + montant("remise"), carte, "discret"));
    g->addLayout(r2);
    auto* r3 = new QHBoxLayout;
    r3->addWidget(libelle::simple(QStringLiteral("TVA: ") + montant("tva"), carte, "discret"));
    r3->addStretch();
    auto* total = libelle::gras(
        QStringLiteral("Total: ") + ::montants::formatMontant(panierCaisse::totalLigne(l), devise), carte,
        "succes");
    total->setObjectName(QStringLiteral("totalLigne"));
    r3->addWidget(total);
    g->addLayout(r3);
    _cartes->addWidget(carte);
  }
  // The stretch keeps a few cards at the top of the area. viderLayout removes it with the cards,
  // so each rebuild adds it again.
  _cartes->addStretch();

  QWidget* bloc = _blocTotaux->parentWidget();
  // One row for each currency in the cart, then the converted total when panierCaisse provides
  // one. Amounts in different currencies are not added together here.
  for (const auto& [devise, total] : _totaux.totalsByCurrency) {
    auto* r = new QHBoxLayout;
    r->addWidget(libelle::gras(QStringLiteral("Total ") + devise + QLatin1Char(':'), bloc));
    r->addStretch();
    auto* v = libelle::gras(::montants::formatMontant(total, devise), bloc, "accent");
    v->setObjectName(QStringLiteral("totalDevise"));
    r->addWidget(v);
    _blocTotaux->addLayout(r);
  }
  if (const auto c = panierCaisse::ligneTotalConverti(_totaux, _ctx.taux)) {
    auto* r = new QHBoxLayout;
    r->addWidget(libelle::gras(c->libelle + QStringLiteral(" :"), bloc));
    r->addStretch();
    auto* v = libelle::gras(::montants::formatMontant(c->valeur, c->devise), bloc, "succes");
    v->setObjectName(QStringLiteral("totalConverti"));
    r->addWidget(v);
    _blocTotaux->addLayout(r);
  }
  _pile->setCurrentIndex(2);
}

// The flag blocks a second closing, the button shows it, and the signal carries it to the payment
// dialog. Set all three through this method so they stay in step.
void AppercuVentes::marquerTraitement(bool v) {
  _processing = v;
  if (_terminer) _terminer->setOccupe(v);
  Q_EMIT traitementChange(v);
}

void AppercuVentes::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kClic);
  } catch (const std::exception&) {
    // A till without speakers still sells.
  }
}

// Returns the step that writes the sale, for avecRecompense to run. The captures live in the
// returned function and not in the coroutine's frame, so that function must stay alive until its
// task has finished; the caller keeps it so by awaiting in the same expression.
std::function<QCoro::Task<ResultatVente>(SaisieVente)> AppercuVentes::_ecrivain(PreferencesVente p) {
  return [this, p](SaisieVente s) -> QCoro::Task<ResultatVente> {
    if (enLigne()) {
      const bool enLigneAppel = true;
      FinalisationEnLigne f([enLigneAppel](QString action, ChampsAppercu champs) {
        return apiAppercu::appeler(enLigneAppel, std::move(action), std::move(champs));
      });
      co_return co_await f.enregistrer(p, _ventes, _totaux, s, _etat);
    }
    // Borrows s and the captures by reference. That holds because vendre is awaited in this same
    // frame, which lasts until the write is over.
    std::function<ResultatVente()> ecrire = [&] {
      return FinalisationVente(DatabaseService::instance())
          .enregistrer(p, _ventes, _totaux, s, *_etat, _prefixe);
    };
    co_return co_await stockVente::vendre(_ventes, p.idm, std::move(ecrire));
  };
}

// Records the paid sale, then runs the loyalty steps. True means the sale was recorded; false
// means another closing was in progress, the page went away during the points count, or the sale
// was refused. Errors are shown and then thrown on, so a caller must handle both outcomes.
QCoro::Task<bool> AppercuVentes::traiterEnregistrement(QString client, QString telephone) {
  if (_processing) co_return false;
  marquerTraitement(true);
  QPointer<AppercuVentes> self(this);
  try {
    if (fid.fideliteClient) {
      // The gain is counted again just before writing, because fid still holds the figure of the
      // last count and avecRecompense works from it.
      co_await calculerSommePointsVentesOptimise();
      if (!self) co_return false;
      qInfo().noquote() << QStringLiteral("[FIDELITE] traiterEnregistrement: totalpoint (gain vente) = ") +
                               QString::number(fid.totalPoint);
    }
    const PreferencesVente p = preferences();
    // The client and telephone go onto a copy, so the page's own entry is not altered by the
    // arguments.
    SaisieVente s = saisie;
    s.client = client;
    s.telephone = telephone;
    const QDateTime quand = horloge::maintenant();
    const ResultatVente r = co_await fideliteVente::avecRecompense(fid, s, _ecrivain(p));
    // Even with the page gone, the caller learns whether the sale was recorded.
    if (!self) co_return r.enregistre;
    // A refusal is an ordinary result with its reason in refus. Lowering the flag lets the cashier
    // correct the entry and try again.
    if (!r.enregistre) {
      BarreMessage::montrer(this, r.refus, 4000, theme::kRougeErreur);
      marquerTraitement(false);
      co_return false;
    }
    if (r.dejaFaite)
      Avis::info(QString::fromUtf8(operationUnique::kDejaFaite), Avis::kDureeLongueMs, window());
    // The ledger steps follow the recorded sale; none of them can undo it.
    VenteFidelite v = fideliteVente::venteEnregistree(r, p, client, telephone, quand, enLigne());
    // An empty or unreadable discount counts as 0 for the loyalty steps.
    v.remiseTypee = lecteurNombre::lire(s.remise).value_or(0);
    const IssueFidelite issue =
        co_await fideliteVente::apresVente(CopiePoints::Appercu, fid, v, apiAppercu::appel(enLigne()));
    // Placed before the test of self because it needs nothing from the page: the keys are written
    // even if the page closed during the wait.
    fideliteVente::ecrireCles(issue);
    if (!self) co_return true;
    // The state after this sale replaces the page's, so later steps start from the updated loyalty
    // figures.
    fid = issue.etat;
    montrerAvisFidelite(issue.avis);
    jouerSonClic();
    VentesServeurCaches::viderCaches();
    marquerTraitement(false);
    co_return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Vente non enregistrée : ") + texteErreur(e);
    if (self) {
      montrerErreur(QStringLiteral("Erreur: ") + texteErreur(e));
      marquerTraitement(false);
    }
    throw;
  }
}

// Closes the cart without payment and moves on to ImprimerScreen. Unlike traiterEnregistrement it
// returns no result and does not throw its errors on, so the message on the page is the only sign
// of a failure.
QCoro::Task<> AppercuVentes::traiterIgnorer() {
  if (_processing) co_return;
  marquerTraitement(true);
  QPointer<AppercuVentes> self(this);
  try {
    const PreferencesVente p = preferences();
    if (enLigne()) {
      FinalisationEnLigne f([](QString action, ChampsAppercu champs) {
        return apiAppercu::appeler(true, std::move(action), std::move(champs));
      });
      const ResultatVente r = co_await f.ignorer(p, _totaux, saisie, _etat);
      if (!self) co_return;
      if (r.dejaFaite)
        Avis::info(QString::fromUtf8(operationUnique::kDejaFaite), Avis::kDureeLongueMs, window());
    } else {
      // Closed unpaid, the lines still leave the firm's stock.
      std::function<ResultatVente()> ecrire = [&] {
        return FinalisationVente(DatabaseService::instance()).ignorer(p, _totaux, saisie, *_etat, _prefixe);
      };
      const ResultatVente r = co_await stockVente::vendre(_ventes, p.idm, std::move(ecrire));
      if (!self) co_return;
      if (!r.enregistre) {
        montrerErreur(r.refus);
        marquerTraitement(false);
        co_return;
      }
    }
    VentesServeurCaches::viderCaches();
    jouerSonClic();
    marquerTraitement(false);
    // The dialog is closed before the navigation, while the page that owns it is still in place.
    if (_dialogue) _dialogue->close();
    Navigateur::de(this)->replace(QStringLiteral("ImprimerScreen"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur dans traiterIgnorer: ") + texteErreur(e);
    if (self) {
      montrerErreur(QStringLiteral("Erreur: ") + texteErreur(e));
      marquerTraitement(false);
    }
  }
}

void AppercuVentes::montrerAvisFidelite(const QList<AvisFidelite>& avis) {
  for (const AvisFidelite& a : avis) {
    if (a.erreur)
      Avis::erreur(a.texte, a.dureeMs, window());
    else
      Avis::attention(a.texte, a.dureeMs, window());
  }
}

// Gathers the points inputs by value, so a calculation under way is not affected by later edits of
// the discount or its currency.
EntreePoints AppercuVentes::entreePoints() const {
  EntreePoints e;
  e.copie = CopiePoints::Appercu;
  e.panier = {_ctx.idm, _ctx.idSuc, _ctx.idUtilisateur, _ctx.parTable(), _ctx.tableIu};
  e.enLigne = enLigne();
  e.taux = _ctx.taux;
  e.convertedTotal = _totaux.convertedTotal;
  e.remise = saisie.remise;
  e.deviseRemise = saisie.deviseRemise;
  return e;
}

// Each call takes the next number, and only the latest may write its result. If calls 3 and 4
// overlap and 3 answers last, n is 3 while _demandePoints is 4, so the older result is dropped and
// fid keeps that of call 4.
QCoro::Task<> AppercuVentes::calculerSommePointsVentesOptimise() {
  QPointer<AppercuVentes> self(this);
  const quint64 n = ++_demandePoints;
  // The firm and branch are read again from the session and must be stored in _ctx before
  // entreePoints() copies them into the request.
  const PreferencesSession session = PreferencesSession::lire();
  _ctx.idm = session.idm;
  _ctx.idSuc = session.idSuc;
  const ResultatPoints r = co_await pointsPanier::calculer(entreePoints(), apiAppercu::appel(enLigne()));
  if (!self || n != _demandePoints) co_return;
  fid.totalPoint = r.totalPoint;
  fid.pointsParRole = r.roles;
}

// Uses the same numbering as the points, with its own counter so the two do not cancel each other.
// True means the balance was applied to fid; false means a newer request overtook this one or the
// page is gone.
QCoro::Task<bool> AppercuVentes::calculerSoldeClient(QString client) {
  QPointer<AppercuVentes> self(this);
  const quint64 n = ++_demandeSolde;
  DemandeSolde d;
  d.copie = CopiePoints::Appercu;
  d.client = client;
  d.telephone = saisie.telephone;
  d.fideliteClient = fid.fideliteClient;
  d.deviseTotal = deviseAffichageTotal();
  d.total = montantAPayer();
  const SoldeCharge s = co_await fideliteVente::calculerSoldeClient(d);
  if (!self || n != _demandeSolde) co_return false;
  fideliteVente::appliquer(fid, s, CopiePoints::Appercu);
  co_return true;
}

DialoguePaiement* AppercuVentes::montrerFenetre() {
  // The dialog is created on first need and reused. The connection sits in this branch so that
  // reopening does not connect it again and deliver each change twice.
  if (!_dialogue) {
    _dialogue = new DialoguePaiement(this);
    connect(this, &AppercuVentes::traitementChange, _dialogue, &DialoguePaiement::setTraitement);
  }
  _dialogue->ouvrir();
  return _dialogue;
}
