/*
 * Shows bus-hire invoices as scrolling lists of cards in three tabs: unpaid lines, unpaid totals
 * per client, and paid invoices filtered by day and number. The base widget owns the waiting,
 * empty and list pages; its chargerLignes runs a tab's read, stores the rows in the tab's own
 * member, then calls that tab's afficher, which hands a card builder to listerParLots. Cards are
 * built in batches as the list is scrolled, and the paid tab fetches a further page once its rows
 * run out. Buttons start coroutines that confirm, write and reload, or build an A4 PDF and offer
 * it for printing. A tab may be destroyed while a coroutine is suspended, so its members may be
 * touched again only after a QPointer test.
 */
#include "secteurs/transport/factures_location_onglets.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/seconde_unique.h"
#include "core/taches.h"
#include "recus/facture_ecran.h"
#include "recus/facture_service.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"

namespace facturesLocationOnglets {
namespace {

// A client hired under a contract alone has no record: the statement's lines name him.
QString deLaFiche(const Row& fiche, const Row& ligne, const char* cle, const char* colonneLigne) {
  // Trimmed first, so a field holding only spaces counts as missing and the line's column is used
  // instead.
  const QString v = enTexte::champ(fiche, cle).trimmed();
  return v.isEmpty() ? enTexte::champ(ligne, colonneLigne).trimmed() : v;
}

QFrame* nouvelleCarte(QWidget* parent, const QString& nom) {
  auto* c = carte::cadre(parent, nom);
  return c;
}

// No date gives an empty string, which is how an unset bound travels to the paged read.
QString jour(const std::optional<QDate>& d) { return d ? d->toString(formatsDate::kJourStocke) : QString(); }
// The reads of the tabs: each holds the data path until it ends, the tab may go meanwhile.
QCoro::Task<Rows> impayees(std::shared_ptr<LocationBusDonnees> d) {
  co_return (co_await d->factures()).lignes;
}

// Reads the first page, from offset 0. The task can return only the rows, so whether more follow
// goes out through `suite`, a shared flag that outlives the tab if the tab goes first.
QCoro::Task<Rows> payees(std::shared_ptr<LocationBusDonnees> d, QString debut, QString fin, QString recherche,
                         std::shared_ptr<bool> suite) {
  PageFacturesPayees page = co_await d->pageFacturesPayees(debut, fin, recherche, 0, PaidFacturesTab::kPage);
  *suite = page.suite;
  co_return std::move(page.lignes);
}

// Adds up the unpaid lines per client for the client tab. Lines of 100 and 50 in one currency give
// one row of 150; a third line in another currency gives the same client a second row, since
// amounts in different currencies can't be summed.
QCoro::Task<Rows> groupes(std::shared_ptr<LocationBusDonnees> d) {
  const FacturesLocation f = co_await d->factures();
  // One group per client key, name and currency, in the order first met.
  Rows g;
  // Grows in step with `g`: the key at rank i belongs to the group at rank i, so the rank found in
  // one indexes the other.
  QStringList cles;
  for (const Row& r : f.lignes) {
    const QString cle = r.value(QStringLiteral("id_produit")).toString() + QLatin1Char('|') +
                        r.value(QStringLiteral("client")).toString() + QLatin1Char('|') +
                        r.value(QStringLiteral("devise")).toString();
    // An amount that can't be read as a number counts as 0: the client still appears, with the
    // rest of his total.
    const double montant = lecteurNombre::valeur(r.value(QStringLiteral("tot_pv"))).value_or(0);
    const qsizetype i = cles.indexOf(cle);
    if (i < 0) {
      cles << cle;
      g << Row{{QStringLiteral("id_produit"), r.value(QStringLiteral("id_produit"))},
               {QStringLiteral("client"), r.value(QStringLiteral("client"))},
               {QStringLiteral("devise"), r.value(QStringLiteral("devise"))},
               {QStringLiteral("total"), montant}};
    } else {
      g[i][QStringLiteral("total")] = g[i].value(QStringLiteral("total")).toDouble() + montant;
    }
  }
  // Sorted only after the loop, because moving groups earlier would break their pairing with
  // `cles`. The sort is stable, so one client's several currencies stay in the order first met.
  // The comparison is by character code, so capitals come before small letters.
  std::stable_sort(g.begin(), g.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("client")).toString() < b.value(QStringLiteral("client")).toString();
  });
  co_return g;
}
}  // namespace
}  // namespace facturesLocationOnglets

// The data path is built from the members, not the parameters, which have already been moved from.
// Members are initialised in the order the class declares them, so `_donnees` must stay declared
// after the four it reads.
OngletFacturesLocation::OngletFacturesLocation(std::function<void()> recharger, QString mode, QString chemin,
                                               QString idm, QString idSuc, QWidget* parent)
    : QWidget(parent),
      _recharger(std::move(recharger)),
      _mode(std::move(mode)),
      _chemin(std::move(chemin)),
      _idm(std::move(idm)),
      _idSuc(std::move(idSuc)),
      _donnees(LocationBusDonnees::creer(_mode, {_idm, _idSuc}, _chemin)) {
  auto* col = disposition::colonne(this, {}, 8);
  // The order in which pages are added fixes their index: 0 waiting, 1 empty message, 2 list. The
  // other methods use these numbers directly.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(32, attente), 0, Qt::AlignHCenter);
  la->addStretch();
  _pile->addWidget(attente);
  _vide = libelle::enveloppe({}, _pile, "discret");
  _vide->setObjectName(QStringLiteral("videFactures"));
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  auto* defile = new QScrollArea(_pile);
  _defile = defile;
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  // Near the end of what is built, or a page not yet filled: the next batch.
  connect(defile->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { suiteSiBesoin(); });
  // The range changes once new cards are laid out, so a list too short to scroll goes on filling
  // without the user doing anything.
  connect(defile->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { suiteSiBesoin(); });
  _liste = surface::fond(nullptr, "transparent", QStringLiteral("listeFactures"));
  disposition::colonne(_liste, {0, 0, 4, 0}, 8);
  defile->setWidget(_liste);
  _pile->addWidget(defile);
  col->addWidget(_pile, 1);
}

LocationBusDonnees* OngletFacturesLocation::donnees() const { return _donnees.get(); }

// The list layout ends with a stretch, which isn't a card: 13 items mean 12 cards. This counts the
// cards built so far, not the rows held.
int OngletFacturesLocation::cartes() const {
  return _pile->currentIndex() == 2 ? _liste->layout()->count() - 1 : 0;
}

void OngletFacturesLocation::montrerAttente() { _pile->setCurrentIndex(0); }

void OngletFacturesLocation::montrerVide(const QString& texte) {
  _vide->setText(texte);
  _pile->setCurrentIndex(1);
}

// Starts a list afresh. The stretch goes in first and stays last, which keeps a short list at the
// top. `_faites` must be 0 before ajouterLot, which tells the first batch by it. The builder is
// kept and called later while scrolling, so whatever it reads must stay valid until the next call
// here.
void OngletFacturesLocation::listerParLots(int total, std::function<QWidget*(int)> carte) {
  QVBoxLayout* l = viderListe();
  l->addStretch();
  _carte = std::move(carte);
  _total = total;
  _faites = 0;
  ajouterLot();
}

// Raises the total without rebuilding, so the cards shown and the scroll position stay. If the
// view is still near the end the next batch is built at once, otherwise on a later scroll.
void OngletFacturesLocation::prolongerListe(int total) {
  _total = total;
  suiteSiBesoin();
}

void OngletFacturesLocation::ajouterLot() {
  // A screenful answers a keystroke; the rest follows once it is laid out and as it is scrolled.
  const int lot = _faites == 0 ? kPremierLot : kLot;
  auto* l = static_cast<QVBoxLayout*>(_liste->layout());
  // Clamped to the rows that exist: with 25 of 30 cards built, a batch of 20 would stop at 30.
  const int fin = std::min(_total, _faites + lot);
  // Inserting at count - 1 puts each card just before the closing stretch, so the cards keep the
  // order of the rows.
  for (; _faites < fin; ++_faites) l->insertWidget(l->count() - 1, _carte(_faites));
}

void OngletFacturesLocation::suiteSiBesoin() {
  const QScrollBar* b = _defile->verticalScrollBar();
  // Acts within one page step of the end: with a maximum of 1000 and a page step of 400, from 600
  // on. When everything fits, the maximum is 0 and the test passes at once, which is what fills
  // the first screen.
  if (_pile->currentIndex() != 2 || b->value() < b->maximum() - b->pageStep()) return;
  // With all cards built, the tab is asked for more through listeEpuisee. Each scroll near the end
  // can come here again, so an override has to guard against repeated calls.
  if (_faites < _total)
    ajouterLot();
  else
    listeEpuisee();
}

// Empties the list and brings its page to the front. The stretch is taken out too, so the caller
// must add it again before inserting cards.
QVBoxLayout* OngletFacturesLocation::viderListe() {
  auto* l = static_cast<QVBoxLayout*>(_liste->layout());
  while (QLayoutItem* it = l->takeAt(0)) {
    // takeAt hands over the layout item but not its widget, so both are released. deleteLater
    // leaves a card alive until control returns to the event loop, so a button whose click is
    // still being handled isn't destroyed under it.
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  _pile->setCurrentIndex(2);
  return l;
}

// A failed lookup is logged and gives three empty strings rather than an error, so an invoice can
// still be made with the name and phone found on its lines.
QCoro::Task<Row> OngletFacturesLocation::_getClientInfo(QString iu) {
  // This copy keeps the data path alive while the read is suspended. No member is used after the
  // await, so no QPointer is needed.
  std::shared_ptr<LocationBusDonnees> d = _donnees;
  Row r;
  try {
    r = co_await d->clientParIu(iu);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur API client: ") + texteErreur(e);
  }
  co_return Row{{QStringLiteral("client"), r.value(QStringLiteral("client")).toString()},
                {QStringLiteral("adresse"), r.value(QStringLiteral("adresse")).toString()},
                {QStringLiteral("tel"), r.value(QStringLiteral("tel")).toString()}};
}

// Builds the PDF and opens the print dialog; gives false, with nothing shown, when there are no
// lines. Errors from the PDF or the dialog pass to the caller, and both callers catch them. The
// tab's members are used only before the first suspension, so the tab may close while the invoice
// is being made.
QCoro::Task<bool> OngletFacturesLocation::offrirFacture(QPointer<QWidget> ecran, Rows lignes,
                                                        QString iuClient, QDateTime moment, QString numero) {
  // Must come before the lookup below, since deLaFiche reads `lignes.first()`, which needs at
  // least one row.
  if (lignes.isEmpty()) co_return false;
  const Row client = co_await _getClientInfo(iuClient);
  const PreferencesStore& p = PreferencesStore::instance();
  const QByteArray pdf = co_await FactureService::genererA4(
      p.texte(QStringLiteral("adresse")), client.value(QStringLiteral("adresse")).toString(),
      facturesLocationOnglets::deLaFiche(client, lignes.first(), "client", "client"),
      facturesLocationOnglets::deLaFiche(client, lignes.first(), "tel", "tel_client"), moment,
      p.texte(QStringLiteral("entreprise")), numero, p.texte(QStringLiteral("telephone")), lignes);
  co_await factureEcran::montrerDialogueImpression(ecran, pdf);
  co_return true;
}

// The shared delete sequence: confirm, delete, reload the tab, tell the host. The functions are
// taken by value so that they, and the data path captured in `supprimer`, live in the coroutine
// until it ends.
QCoro::Task<> OngletFacturesLocation::supprimerPuisRecharger(QString question,
                                                             std::function<QCoro::Task<>()> supprimer,
                                                             std::function<QCoro::Task<>()> relire,
                                                             QString console) {
  QPointer<OngletFacturesLocation> self(this);
  const bool oui = co_await elementsTransport::confirmer(this, QStringLiteral("Confirmation"), question,
                                                         QStringLiteral("Annuler"), QStringLiteral("Oui"));
  if (!self || !oui) co_return;
  try {
    co_await supprimer();
  } catch (const std::exception& e) {
    qWarning().noquote() << console + texteErreur(e);
    // A failed delete stops here: the list stays as it was and the host isn't told of a change.
    co_return;
  }
  if (!self) co_return;
  // Copied while the tab is known to exist, because it may be destroyed during the reload. The
  // host must still hear of the deletion in that case.
  const std::function<void()> recharger = _recharger;
  co_await relire();
  if (recharger) recharger();
}

// Runs a read and shows its rows unless a later load has started. `cible` points to a member of
// the tab, so it is written only after the check that the tab still exists. With `attente` the
// waiting page replaces the list meanwhile; without it the old cards stay visible.
QCoro::Task<> OngletFacturesLocation::chargerLignes(std::function<QCoro::Task<Rows>()> lire, QString console,
                                                    Rows* cible, bool attente) {
  QPointer<OngletFacturesLocation> self(this);
  // Numbers the loads so that the latest wins. If load 1 ends after load 2 was started, 1 differs
  // from `_demande`, which is now 2, and its rows are dropped without redrawing or emitting
  // `charge`.
  const int demande = ++_demande;
  if (attente) {
    _chargement = true;
    afficher();
  }
  std::optional<Rows> lignes;
  try {
    lignes = co_await lire();
  } catch (const std::exception& e) {
    qWarning().noquote() << console + texteErreur(e);
  }
  if (!self || demande != _demande) co_return;
  // After a failed read `lignes` is empty and the previous rows are kept and shown again. No
  // suspension separates this line from afficher, so card builders never index rows that changed
  // under them.
  if (lignes) *cible = std::move(*lignes);
  // Must be cleared before afficher, which would otherwise show the waiting page again.
  if (attente) _chargement = false;
  afficher();
  Q_EMIT charge();
}

// ---------------------------------------------------------------------------------------------

UnpaidFacturesTab::UnpaidFacturesTab(std::function<void()> recharger, QString mode, QString chemin,
                                     QString idm, QString idSuc, QWidget* parent)
    : OngletFacturesLocation(std::move(recharger), std::move(mode), std::move(chemin), std::move(idm),
                             std::move(idSuc), parent) {
  setObjectName(QStringLiteral("UnpaidFacturesTab"));
  // The load is started here and not in the base constructor because it calls afficher straight
  // away, and a virtual call reaches this class's version only once its base is fully built.
  lancerTache(_loadData(), QStringLiteral("Factures non payées"));
}

QCoro::Task<> UnpaidFacturesTab::_loadData() {
  // The read captures the data path, not the tab, so it can finish after the tab has gone.
  return chargerLignes([d = _donnees] { return facturesLocationOnglets::impayees(d); },
                       QStringLiteral("Erreur chargement factures: "), &_lignes, true);
}

void UnpaidFacturesTab::afficher() {
  // Tested before the rows: during a reload `_lignes` still holds the previous list.
  if (_chargement) return montrerAttente();
  if (_lignes.isEmpty()) return montrerVide(QStringLiteral("Aucune facture non payée"));
  // Runs once per card, some of them long after this method has returned, so it captures a rank
  // and looks the row up in `_lignes` when called.
  listerParLots(int(_lignes.size()), [this](int i) -> QWidget* {
    const Row& r = _lignes[i];
    // Copied out for the click handler, since the reference `r` ends with this call.
    const qint64 id = r.value(QStringLiteral("id")).toLongLong();
    QFrame* c = facturesLocationOnglets::nouvelleCarte(_liste, QStringLiteral("carteNonPayee"));
    auto* h = disposition::ligne(c, {12, 10, 12, 10});
    h->addWidget(libelle::enveloppe(QStringLiteral("🧾"), c), 0, Qt::AlignTop);
    auto* v = disposition::colonne(2);
    const QString produit = r.value(QStringLiteral("produit")).toString();
    QLabel* titre = libelle::enveloppe(produit.isEmpty() ? QStringLiteral("Produit") : produit, c);
    titre->setObjectName(QStringLiteral("titreLigne"));
    police::gras(titre);
    v->addWidget(titre);
    const QString client = r.value(QStringLiteral("client")).toString();
    // The amount is shown as stored, without formatting. A missing client name reads "N/A", while
    // the other fields are simply left blank.
    QLabel* details = libelle::enveloppe(
        QStringLiteral("Client : ") + (client.isEmpty() ? QStringLiteral("N/A") : client) +
            QStringLiteral("\nID Client : ") + r.value(QStringLiteral("id_produit")).toString() +
            QStringLiteral("\n") + r.value(QStringLiteral("devise")).toString() + QStringLiteral(" : ") +
            r.value(QStringLiteral("tot_pv")).toString() + QStringLiteral("\nDate : ") +
            r.value(QStringLiteral("date_operation")).toString() + QStringLiteral(" ") +
            r.value(QStringLiteral("heure")).toString(),
        c, "discret");
    details->setObjectName(QStringLiteral("detailsLigne"));
    v->addWidget(details);
    h->addLayout(v, 1);
    QPushButton* sup =
        bouton::simple(QStringLiteral("🗑"), c, "danger", QStringLiteral("boutonSupprimerLigne"));
    sup->setToolTip(QStringLiteral("Supprimer"));
    connect(sup, &QPushButton::clicked, this,
            [this, id] { lancerTache(_deleteFacture(id), QStringLiteral("Suppression de facture")); });
    h->addWidget(sup, 0, Qt::AlignVCenter);
    return c;
  });
}

// Deletes one hire line by its id. The reload captures `this` unguarded, which holds because
// supprimerPuisRecharger tests the tab just before calling it.
QCoro::Task<> UnpaidFacturesTab::_deleteFacture(qint64 id) {
  return supprimerPuisRecharger(
      QStringLiteral("Supprimer cette facture ?"), [d = _donnees, id] { return d->supprimerFacture(id); },
      [this] { return _loadData(); }, QStringLiteral("Erreur suppression facture: "));
}

// ---------------------------------------------------------------------------------------------

ClientFacturesTab::ClientFacturesTab(std::function<void()> recharger, QString mode, QString chemin,
                                     QString idm, QString idSuc, QWidget* parent)
    : OngletFacturesLocation(std::move(recharger), std::move(mode), std::move(chemin), std::move(idm),
                             std::move(idSuc), parent) {
  setObjectName(QStringLiteral("ClientFacturesTab"));
  _chargement = false;
  // Draws the still empty list, so the empty message stands until the first load ends. Loads of
  // this tab don't use the waiting page: on a reload the old cards stay until the new groups
  // arrive.
  afficher();
  lancerTache(_loadClients(), QStringLiteral("Factures par client"));
}

// The result serves for both the invoice number and the payment day in _payerClient, so the two
// come from the same moment.
QDateTime ClientFacturesTab::momentUnique(const QDateTime& maintenant) {
  return secondeUnique(QStringLiteral("encaissement location"), maintenant);
}

QCoro::Task<> ClientFacturesTab::_loadClients() {
  return chargerLignes([d = _donnees] { return facturesLocationOnglets::groupes(d); },
                       QStringLiteral("Erreur chargement clients: "), &_groupes, false);
}

void ClientFacturesTab::afficher() {
  if (_groupes.isEmpty()) return montrerVide(QStringLiteral("Aucun client avec factures impayées"));
  // One card per client and currency, so a client hired in two currencies has two cards with the
  // same number and name.
  listerParLots(int(_groupes.size()), [this](int i) -> QWidget* {
    const Row& r = _groupes[i];
    const QString iu = r.value(QStringLiteral("id_produit")).toString();
    const QString nom = r.value(QStringLiteral("client")).toString();
    QFrame* c = facturesLocationOnglets::nouvelleCarte(_liste, QStringLiteral("carteClient"));
    auto* v = disposition::colonne(c, {12, 10, 12, 10}, 4);
    QLabel* t = libelle::enveloppe(nom, c);
    t->setObjectName(QStringLiteral("nomClient"));
    police::gras(t);
    v->addWidget(t);
    QLabel* details =
        libelle::enveloppe(QStringLiteral("N° client : ") + iu + QStringLiteral("\n") +
                               r.value(QStringLiteral("devise")).toString() + QStringLiteral(" : ") +
                               montants::formatFixe(r.value(QStringLiteral("total")).toDouble(), 2),
                           c, "discret");
    details->setObjectName(QStringLiteral("detailsClient"));
    v->addWidget(details);
    auto* h = new QHBoxLayout;
    QPushButton* payer =
        bouton::simple(QStringLiteral("💳  Payer"), c, "succes", QStringLiteral("boutonPayer"));
    QPushButton* generer = bouton::simple(QStringLiteral("🧾  Générer Facture"), c, {},
                                          QStringLiteral("boutonGenererFacture"));
    // Number and name are captured by value, as the card's row may be replaced before the click.
    // The currency isn't passed on.
    connect(payer, &QPushButton::clicked, this,
            [this, iu, nom] { lancerTache(_payerClient(iu, nom), QStringLiteral("Encaissement client")); });
    connect(generer, &QPushButton::clicked, this, [this, iu, nom] {
      lancerTache(_genererFactureClient(iu, nom), QStringLiteral("Relevé client"));
    });
    h->addWidget(payer);
    h->addWidget(generer);
    h->addStretch();
    v->addLayout(h);
    return c;
  });
}

// Offers a statement of the client's lines without settling them. The moment is taken once, before
// the read, and gives both the date printed and the statement number.
QCoro::Task<> ClientFacturesTab::_genererFactureClient(QString iu, QString nom) {
  QPointer<ClientFacturesTab> self(this);
  std::shared_ptr<LocationBusDonnees> d = _donnees;
  const QDateTime moment = horloge::maintenant();
  try {
    const Rows lignes = co_await d->ventesClient(iu, nom);
    // offrirFacture is a member and reads `_donnees`, so the tab must still exist here.
    if (!self) co_return;
    co_await offrirFacture(self.data(), lignes, iu, moment, locationBus::numeroReleve(moment));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur génération facture: ") + texteErreur(e);
  }
}

// Settles a client's unpaid invoices under one new number, refreshes and closes the sheet, then
// prints the invoice. Printing comes last and has its own error handling, because the payment is
// already stored: a failure there is logged and changes nothing in it.
QCoro::Task<> ClientFacturesTab::_payerClient(QString iu, QString nom) {
  QPointer<ClientFacturesTab> self(this);
  const bool oui = co_await elementsTransport::confirmer(
      this, QStringLiteral("Confirmation"),
      QStringLiteral("Marquer toutes les factures impayées de ") + nom + QStringLiteral(" comme payées ?"),
      QStringLiteral("Annuler"), QStringLiteral("Oui"));
  if (!self || !oui) co_return;
  std::shared_ptr<LocationBusDonnees> d = _donnees;
  // Taken after the confirmation, so the payment bears the time it was accepted and not the time
  // the question was opened.
  const QDateTime moment = momentUnique(horloge::maintenant());
  const QString numero = locationBus::numeroEncaissement(moment);
  try {
    co_await d->encaisserClient(iu, numero, moment.date().toString(formatsDate::kJourStocke), nom);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur encaissement: ") + texteErreur(e);
    // When the payment fails the sheet stays open and the host isn't asked to reload.
    co_return;
  }
  // The sheet and this tab go; what follows needs only its own copies.
  const std::function<void()> recharger = _recharger;
  const std::function<void()> fermer = self ? _fermer : nullptr;
  QPointer<QWidget> hote = self ? _hote : QPointer<QWidget>();
  if (recharger) recharger();
  if (fermer) fermer();
  try {
    // The lines are read back under the number just given, so the invoice shows what was stored.
    // If none come back, no invoice is offered.
    const Rows lignes = co_await d->ventesFacture(numero);
    if (lignes.isEmpty()) co_return;
    Row client;
    // The lookup is repeated here because _getClientInfo is a member and the tab may be gone by
    // now. Its failure is caught separately so that the invoice is still made, with the client's
    // name and phone taken from the lines.
    try {
      client = co_await d->clientParIu(iu);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur API client: ") + texteErreur(e);
    }
    const PreferencesStore& p = PreferencesStore::instance();
    const QByteArray pdf = co_await FactureService::genererA4(
        p.texte(QStringLiteral("adresse")), client.value(QStringLiteral("adresse")).toString(),
        facturesLocationOnglets::deLaFiche(client, lignes.first(), "client", "client"),
        facturesLocationOnglets::deLaFiche(client, lignes.first(), "tel", "tel_client"), moment,
        p.texte(QStringLiteral("entreprise")), numero, p.texte(QStringLiteral("telephone")), lignes);
    // The dialog is attached to the host widget, since closing the sheet can take this tab with
    // it.
    co_await factureEcran::montrerDialogueImpression(hote, pdf);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur facture encaissée: ") + texteErreur(e);
  }
}

// ---------------------------------------------------------------------------------------------

PaidFacturesTab::PaidFacturesTab(QString role, std::function<void()> recharger, QString mode, QString chemin,
                                 QString idm, QString idSuc, QWidget* parent)
    : OngletFacturesLocation(std::move(recharger), std::move(mode), std::move(chemin), std::move(idm),
                             std::move(idSuc), parent),
      _role(std::move(role)) {
  setObjectName(QStringLiteral("PaidFacturesTab"));
  // The column was made by the base constructor and already holds the page stack; the filters go
  // in at positions 0 and 1, above it.
  auto* col = static_cast<QVBoxLayout*>(layout());
  auto* filtres = new QHBoxLayout;
  _boutonDebut = bouton::simple(QStringLiteral("Début"), this, {}, QStringLiteral("boutonDebut"));
  _boutonFin = bouton::simple(QStringLiteral("Fin"), this, {}, QStringLiteral("boutonFin"));
  QPushButton* effacerB =
      bouton::simple(QStringLiteral("✕"), this, {}, QStringLiteral("boutonEffacerFiltres"));
  effacerB->setToolTip(QStringLiteral("Effacer les filtres"));
  connect(_boutonDebut, &QPushButton::clicked, this,
          [this] { lancerTache(choisirDate(true), QStringLiteral("Date de début")); });
  connect(_boutonFin, &QPushButton::clicked, this,
          [this] { lancerTache(choisirDate(false), QStringLiteral("Date de fin")); });
  connect(effacerB, &QPushButton::clicked, this, [this] { effacer(); });
  filtres->addWidget(_boutonDebut, 1);
  filtres->addWidget(_boutonFin, 1);
  filtres->addWidget(effacerB);
  col->insertLayout(0, filtres);
  _champ = saisie::champ(this, QStringLiteral("rechercheFacture"), QStringLiteral("N° facture"));
  _champ->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
  connect(_champ, &QLineEdit::textChanged, this, [this](const QString& t) { setRecherche(t); });
  col->insertWidget(1, _champ);
  lancerTache(_loadData(), QStringLiteral("Factures payées"));
}

// An empty value removes the bound and gives the button its label back. The load starts at once,
// and any earlier one still running is dropped when it ends.
void PaidFacturesTab::setDebut(std::optional<QDate> d) {
  _debut = d;
  _boutonDebut->setText(d ? facturesLocationOnglets::jour(d) : QStringLiteral("Début"));
  lancerTache(_loadData(), QStringLiteral("Factures payées"));
}

void PaidFacturesTab::setFin(std::optional<QDate> d) {
  _fin = d;
  _boutonFin->setText(d ? facturesLocationOnglets::jour(d) : QStringLiteral("Fin"));
  lancerTache(_loadData(), QStringLiteral("Factures payées"));
}

void PaidFacturesTab::setRecherche(const QString& texte) {
  if (_champ->text() != texte) {
    _champ->setText(texte);  // its signal comes back here: one load, not two
    return;
  }
  _recherche = texte;
  // There is no delay between keystrokes: typing three characters quickly starts three loads, and
  // chargerLignes shows the rows of the last.
  lancerTache(_loadData(), QStringLiteral("Factures payées"));
}

void PaidFacturesTab::effacer() {
  _debut.reset();
  _fin.reset();
  _boutonDebut->setText(QStringLiteral("Début"));
  _boutonFin->setText(QStringLiteral("Fin"));
  {
    // Without the blocker, clearing the field would come back through setRecherche and start a
    // second load. With it, `_recherche` isn't updated by the signal and has to be cleared by hand
    // below.
    const QSignalBlocker b(_champ);
    _champ->clear();
  }
  _recherche.clear();
  lancerTache(_loadData(), QStringLiteral("Factures payées"));
}

QCoro::Task<> PaidFacturesTab::choisirDate(bool debut) {
  QPointer<PaidFacturesTab> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  // The bounds given run from 1 January 2000 to today. The dialog is given today as its date, not
  // the filter already set.
  const std::optional<QDate> d =
      co_await dialogueDate::choisir(this, debut ? QStringLiteral("Début") : QStringLiteral("Fin"),
                                     aujourdhui, QDate(2000, 1, 1), aujourdhui);
  // Closing the dialog without a choice leaves the filter as it was; removing it is done by
  // effacer.
  if (!self || !d) co_return;
  if (debut)
    setDebut(d);
  else
    setFin(d);
}

// Loads the first page for the current filters. `_lecture` rises with each load and also marks as
// outdated any further page still being read for the previous filters.
QCoro::Task<> PaidFacturesTab::_loadData() {
  QPointer<PaidFacturesTab> self(this);
  const int lecture = ++_lecture;
  // Cleared before the await, so that scrolling during the load can't ask for a further page of
  // the old list under the new filters.
  _suite = _pageEnCours = false;
  // One flag per load: a read that ends late writes to its own and can't disturb the flag of the
  // load that replaced it.
  auto suite = std::make_shared<bool>(false);
  // Out of the awaited expression: no frame holds the lambda.
  std::function<QCoro::Task<Rows>()> lire = [d = _donnees, debut = facturesLocationOnglets::jour(_debut),
                                             fin = facturesLocationOnglets::jour(_fin),
                                             recherche = _recherche, suite] {
    return facturesLocationOnglets::payees(d, debut, fin, recherche, suite);
  };
  // A filter changed meanwhile: the later load's list is the one to show.
  co_await chargerLignes(std::move(lire), QStringLiteral("Erreur chargement factures payées: "), &_entrees,
                         true);
  // After a failed read the flag is still false, so no further page is asked for until the next
  // load.
  if (self && lecture == _lecture) _suite = *suite;
}

void PaidFacturesTab::listeEpuisee() {
  // Called again at each scroll near the end; `_pageEnCours` keeps the same page from being read
  // and appended twice.
  if (_suite && !_pageEnCours) lancerTache(pageSuivante(), QStringLiteral("Factures payées"));
}

// Reads the page after the rows held: with 40 entries it starts at offset 40. The filters are
// those of the list shown, because a filter change starts _loadData, which raises `_lecture` at
// once.
QCoro::Task<> PaidFacturesTab::pageSuivante() {
  QPointer<PaidFacturesTab> self(this);
  const int lecture = _lecture;
  _pageEnCours = true;
  std::shared_ptr<LocationBusDonnees> d = _donnees;
  std::optional<PageFacturesPayees> page;
  try {
    page = co_await d->pageFacturesPayees(facturesLocationOnglets::jour(_debut),
                                          facturesLocationOnglets::jour(_fin), _recherche,
                                          int(_entrees.size()), kPage);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement factures payées: ") + texteErreur(e);
  }
  // `_pageEnCours` is left alone when outdated: _loadData has already reset it, and it may now
  // stand for a newer page.
  if (!self || lecture != _lecture) co_return;
  _pageEnCours = false;
  if (!page) {
    _suite = false;  // tried again on the next load, not at every scroll
    co_return;
  }
  // Appended and never reordered, because the cards already built and those still to come go by
  // rank in `_entrees`.
  _entrees.append(std::move(page->lignes));
  // Set before prolongerListe, which can lead straight back to listeEpuisee when the page brought
  // no new row.
  _suite = page->suite;
  prolongerListe(int(_entrees.size()));
}

void PaidFacturesTab::afficher() {
  if (_chargement) return montrerAttente();
  if (_entrees.isEmpty()) return montrerVide(QStringLiteral("Aucune facture payée"));
  // The role is compared without regard to case, so "Admin" also gets the delete button.
  const bool admin = _role.toLower() == QLatin1String("admin");
  listerParLots(int(_entrees.size()), [this, admin](int i) -> QWidget* {
    const Row& r = _entrees[i];
    const QString facture = r.value(QStringLiteral("facture")).toString();
    const QString iu = r.value(QStringLiteral("client_iu")).toString();
    QFrame* c = facturesLocationOnglets::nouvelleCarte(_liste, QStringLiteral("cartePayee"));
    auto* v = disposition::colonne(c, {12, 10, 12, 10}, 4);
    QLabel* t = libelle::enveloppe(QStringLiteral("Facture N° : ") + facture, c);
    t->setObjectName(QStringLiteral("numeroFacture"));
    police::gras(t);
    v->addWidget(t);
    // The day shown as paid is read from the `date_expiration` column, and the total is shown as
    // stored.
    QLabel* details = libelle::enveloppe(
        QStringLiteral("Client : ") + r.value(QStringLiteral("client")).toString() +
            QStringLiteral("\nMontant : ") + r.value(QStringLiteral("total")).toString() +
            QStringLiteral(" ") + r.value(QStringLiteral("devise")).toString() +
            QStringLiteral("\nPayée le : ") + r.value(QStringLiteral("date_expiration")).toString(),
        c, "discret");
    details->setObjectName(QStringLiteral("detailsPayee"));
    v->addWidget(details);
    auto* h = new QHBoxLayout;
    QPushButton* re =
        bouton::simple(QStringLiteral("🖨  Réimprimer"), c, {}, QStringLiteral("boutonReimprimer"));
    connect(re, &QPushButton::clicked, this,
            [this, facture, iu] { lancerTache(_rePrint(facture, iu), QStringLiteral("Réimpression")); });
    h->addWidget(re);
    if (admin) {
      QPushButton* sup = bouton::simple(QStringLiteral("🗑  Supprimer"), c, "danger",
                                        QStringLiteral("boutonSupprimerPayee"));
      connect(sup, &QPushButton::clicked, this, [this, facture] {
        lancerTache(_deleteFacture(facture), QStringLiteral("Suppression de facture"));
      });
      h->addWidget(sup);
    }
    h->addStretch();
    v->addLayout(h);
    return c;
  });
}

// Prints a paid invoice again under its own number, but with the present moment passed as its
// date. If its lines are no longer found, nothing is offered.
QCoro::Task<> PaidFacturesTab::_rePrint(QString facture, QString iuClient) {
  QPointer<PaidFacturesTab> self(this);
  std::shared_ptr<LocationBusDonnees> d = _donnees;
  try {
    const Rows lignes = co_await d->ventesFacture(facture);
    if (!self) co_return;
    co_await offrirFacture(self.data(), lignes, iuClient, horloge::maintenant(), facture);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur réimpression: ") + texteErreur(e);
  }
}

// Deletes by invoice number, not by line id. The reload that follows starts again from the first
// page, under the same filters.
QCoro::Task<> PaidFacturesTab::_deleteFacture(QString facture) {
  return supprimerPuisRecharger(
      QStringLiteral("Supprimer définitivement la facture ") + facture + QStringLiteral(" ?"),
      [d = _donnees, facture] { return d->supprimerFacturePayee(facture); }, [this] { return _loadData(); },
      QStringLiteral("Erreur suppression facture payée: "));
}
