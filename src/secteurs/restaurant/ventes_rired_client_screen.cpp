/*
 * Runs a client terminal's table screen: products are read from the serving terminal over the
 * network, while the table's lines are written through DatabaseService. demarrer settles the
 * address, makes the first reads and then arms the refresh. fetchProduits reads each list on a
 * worker thread, reusing the rows of the list shown. Recordings pass through ecrireAuServeur,
 * which shows the screen busy and catches errors; a tap notifies the serving terminal before it
 * writes, the editor after. Coroutines that use the screen after a wait first check a QPointer,
 * since it may have closed meanwhile.
 */
#include "secteurs/restaurant/ventes_rired_client_screen.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <vector>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/service_impression.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/commandes_terminal.h"
#include "stock/stock_service.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/dialogue_adresse_serveur.h"
#include "vente/service_produit_en_attente.h"
#include "vente/ventes_client_service.h"

namespace ventesRiredClientScreen {
namespace {

// Without noquote the log would show the text in quotes, with its special characters escaped.
void journal(const QString& t) { qInfo().noquote() << t; }

}  // namespace

// The list under "produits", or why the body is not one; read off the screen's thread.
struct ListeLue {
  // True for an unchanged body too; when false, `erreur` tells why.
  bool ok = false;
  // `produits` and `octets` are then left empty: the caller keeps the ones it has.
  bool inchangee = false;  // the same body as the last list shown
  Rows produits;
  // Each product's JSON text, when the body could be split: views into `corps`, which keeps them.
  QList<QByteArray> octets;
  // Without the "Exception: " that fetchProduits puts before it.
  QString erreur;
  QByteArray corps;  // the body read, to know the next one by
};

namespace {
// A column the screen starts to read from the list must be added here, or ligneProduit drops it.
const QStringList& clesProduit() {
  static const QStringList kCles{"id",        "produit", "barcode",      "pa",     "pv",
                                 "qte",       "nature",  "id_categorie", "devise", "qte_par_gros",
                                 "prix_gros", "remise",  "tva"};
  return kCles;
}

// Only what the cards, the taps and the editor read: a branch sends thousands of wide rows.
Row ligneProduit(const QJsonObject& o) {
  // A column the answer lacks stays absent from the row instead of being set to null.
  Row p;
  for (const QString& c : clesProduit())
    if (const auto it = o.constFind(c); it != o.constEnd()) p.insert(c, it->toVariant());
  return p;
}

// Appends the items of [debut, fin). One that is no object gives an empty row, so ranks still
// match the array's.
void convertir(const QJsonArray& a, qsizetype debut, qsizetype fin, Rows& sortie) {
  sortie.reserve(fin - debut);
  for (qsizetype i = debut; i < fin; ++i) sortie << ligneProduit(a.at(i).toObject());
}

// Runs travail(debut, fin) over [0, n) in up to four parts at once.
void enParties(qsizetype n, const std::function<void(qsizetype, qsizetype)>& travail) {
  // One part per 2000 items, between 1 and 4: 3999 items stay in one part, 7000 make three, [0,
  // 2333), [2333, 4666) and [4666, 7000), with no gap or overlap.
  const int parts = int(std::clamp<qsizetype>(n / 2000, 1, 4));
  QList<QFuture<void>> autres;
  for (int k = 1; k < parts; ++k)
    autres << QtConcurrent::run([&travail, k, n, parts] { travail(k * n / parts, (k + 1) * n / parts); });
  // The first part runs on the calling thread, so a short list starts no other.
  travail(0, n / parts);
  // The parts hold `travail` by reference and write into the caller's lists: returning before they
  // end would leave them on dead objects.
  for (QFuture<void>& f : autres) f.waitForFinished();
}

// Product by product: a product whose text did not change keeps the row read before, unparsed. False
// when a product's text is no JSON (the whole body is then parsed for its error).
bool lireParProduit(const QByteArray& corps, const Rows& precedentes, const QList<QByteArray>& octets,
                    ListeLue& r) {
  QList<QByteArrayView> elements;
  // The elements are views into `corps`; nothing is copied yet.
  if (!commandesTerminal::decouperProduits(corps, elements)) return false;
  // A read mostly finds its products where they were, a few changed: each text is compared with the
  // one at its rank, and the texts are looked up by content only once one is not there.
  const bool connues = octets.size() == precedentes.size();
  // Keys are views into `octets`, which outlives this call. Of two equal texts the later rank
  // stays, which is harmless as equal texts give equal rows.
  QHash<QByteArrayView, qsizetype> avant;
  const auto rangAvant = [&](qsizetype i, QByteArrayView texte) -> qsizetype {
    // Texts and rows out of step, as after a list read by the whole-body path, which leaves no
    // texts: nothing can be matched, and each product is parsed.
    if (!connues) return -1;
    if (i < octets.size() && QByteArrayView(octets[i]) == texte) return i;
    // Built at the first text not found at its rank. With one product inserted at the top, the
    // later ones are all found here, one rank back.
    if (avant.isEmpty()) {
      avant.reserve(octets.size());
      for (qsizetype k = 0; k < octets.size(); ++k) avant.insert(QByteArrayView(octets[k]), k);
    }
    const auto it = avant.constFind(texte);
    return it == avant.cend() ? -1 : *it;
  };
  const qsizetype n = elements.size();
  // Sized before the parts start: each then writes at its own ranks and the lists never grow under
  // them.
  r.produits.resize(n);
  r.octets.resize(n);
  QList<qsizetype> aLire;
  for (qsizetype i = 0; i < n; ++i) {
    // No copy: the array points into the body, so it holds only as long as that buffer, which
    // `r.corps` keeps.
    r.octets[i] = QByteArray::fromRawData(elements[i].data(), elements[i].size());
    if (const qsizetype k = rangAvant(i, elements[i]); k >= 0)
      r.produits[i] = precedentes[k];
    else
      aLire << i;
  }
  // Atomic because several parts may set it. A bad text does not stop the others; the caller
  // throws away what was filled.
  std::atomic<bool> illisible = false;
  // Only the products to parse are shared out: 5 changed among 3000 make a single part on this
  // thread.
  enParties(aLire.size(), [&](qsizetype debut, qsizetype fin) {
    for (qsizetype k = debut; k < fin; ++k) {
      const qsizetype i = aLire[k];
      QJsonParseError e{};
      const QJsonDocument doc = QJsonDocument::fromJson(r.octets[i], &e);
      if (e.error != QJsonParseError::NoError) illisible = true;
      r.produits[i] = ligneProduit(doc.object());
    }
  });
  return !illisible;
}

// Tries the cheapest way first: the same body, then product by product, then the whole body. A
// null `precedente` means no list is shown yet; it is tested apart because a null QByteArray
// equals an empty one, and an empty first body would pass for unchanged.
ListeLue lireListe(const QByteArray& corps, const QByteArray& precedente, const Rows& precedentes,
                   const QList<QByteArray>& octetsPrecedents) {
  ListeLue r;
  // Set before the reading, since the texts in `r.octets` are views into this buffer.
  r.corps = corps;
  // The body itself, not a digest of it: comparing megabytes costs less than hashing them.
  if (!precedente.isNull() && corps == precedente) {
    r.ok = r.inchangee = true;
    return r;
  }
  if (lireParProduit(corps, precedentes, octetsPrecedents, r)) {
    r.ok = true;
    return r;
  }
  // Drops what the failed reading left. With no texts beside its rows, this list also makes the
  // next changed body be parsed in full.
  r.produits.clear();
  r.octets.clear();
  QJsonParseError e{};
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &e);
  if (e.error != QJsonParseError::NoError) {
    r.erreur = QStringLiteral("FormatException: ") + e.errorString();
    return r;
  }
  // On a body that is no object this is undefined, and the test below refuses it.
  const QJsonValue liste = doc.object().value(QStringLiteral("produits"));
  if (!doc.isObject() || !liste.isArray()) {
    r.erreur = QStringLiteral("Réponse inattendue du serveur");
    return r;
  }
  const QJsonArray a = liste.toArray();
  const qsizetype n = a.size();
  // Four slots, the most parts enParties makes: raising its limit means raising this number.
  std::vector<Rows> morceaux(4);
  std::atomic<int> rangMorceau = 0;
  QList<QPair<qsizetype, int>> ordre;
  QMutex verrou;
  enParties(n, [&](qsizetype debut, qsizetype fin) {
    // Each part takes its own slot and fills it without the lock; only the shared `ordre` needs
    // it.
    const int m = rangMorceau++;
    convertir(a, debut, fin, morceaux[m]);
    const QMutexLocker l(&verrou);
    ordre << QPair<qsizetype, int>{debut, m};
  });
  // Parts end in any order. With 4000 products `ordre` may hold (2000, 0) and (0, 1); sorted by
  // start, slot 1 is joined first and the server's order comes back.
  std::sort(ordre.begin(), ordre.end());
  r.produits.reserve(n);
  for (const auto& [debut, m] : ordre) r.produits += std::move(morceaux[m]);
  commandesTerminal::partagerInchangees(r.produits, precedentes);
  r.ok = true;
  return r;
}

// Not a coroutine: no frame holds the job's lambda.
QFuture<ListeLue> lireEnFond(QByteArray corps, QByteArray precedente, Rows precedentes,
                             QList<QByteArray> octets) {
  // Captured by value: `octets` are views into the bytes of `precedente`, so the job must hold
  // both even if the screen replaces its list meanwhile.
  return QtConcurrent::run(
      [corps, precedente, precedentes, octets] { return lireListe(corps, precedente, precedentes, octets); });
}

// "Annuler" as a link, then the main button, at the dialog's right; gives the main one.
QPushButton* rangeeBoutons(QDialog* d, QVBoxLayout* l, const char* nomAnnuler, const QString& texte,
                           const char* nom) {
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "lien", QString::fromLatin1(nomAnnuler));
  auto* principal = bouton::simple(texte, d, "primaire", QString::fromLatin1(nom));
  boutons->addWidget(annuler);
  boutons->addWidget(principal);
  l->addLayout(boutons);
  // Only "Annuler" is wired here; the caller connects the button it gets back.
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return principal;
}

// A refused answer as the error the caller raises: "Erreur serveur: 500".
[[noreturn]] void leverRefus(const ReponseServeur& r) {
  // The prefix is cut because ecrireAuServeur, which shows the error, adds its own "Exception: ".
  throw ErreurMeruva(reseauLocalClient::texteEchec(r).mid(QStringLiteral("Exception: ").size()));
}

}  // namespace
}  // namespace ventesRiredClientScreen

VentesRiredClientScreen::VentesRiredClientScreen(QString idTable, QString nomTable, QString serveur,
                                                 QWidget* parent)
    : EcranTableTerminal(std::move(idTable), std::move(nomTable), std::move(serveur),
                         {.suffixe = QStringLiteral("RiredClient"),
                          .tacheModification = QStringLiteral("Modification de la table client"),
                          .erreurSonBreve = true,
                          .erreurMarquageRouge = false,
                          .boissonsNonMarquees = true},
                         parent) {
  // Set before anything can run: start-up and each reload of the figures call it.
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("VentesRiredClientScreen"));
  construire();
  // Started from the event loop, once the constructor has returned and the widgets are built.
  QTimer::singleShot(0, this,
                     [this] { lancerTache(demarrer(), QStringLiteral("Ouverture de la table client")); });
  suiviReception::suivre(
      this, {QStringLiteral("journaliers"), QStringLiteral("produits"), QStringLiteral("ventes")},
      [this] { rechargerFigures(); });
}

// Leaving stops the reads: a read under way finds no timer to re-arm and no screen to tell.
VentesRiredClientScreen::~VentesRiredClientScreen() { _refreshActif = false; }

QDialog* VentesRiredClientScreen::dialogueAdresse() const { return _dialogueAdresse; }

// ---------------------------------------------------------------------------------------------
// Layout

void VentesRiredClientScreen::construire() {
  // Must come first: it gives the body that the search and the list are put into, and the bar
  // whose parts are hidden next.
  const elementsVentes::Corps corps = construireBarre({});
  // The client's order is seen in its title and at the checkout: no basket in its bar.
  _barre.badge->hide();
  if (auto* panier = _barre.widget->findChild<QWidget*>(QStringLiteral("panierRiredClient"))) panier->hide();
  corps.lignes->addWidget(construireRecherche(corps.widget));
  construireListe(corps);
}

void VentesRiredClientScreen::remplirMenu() {
  EcranTableTerminal::remplirMenu();
  // The data, not the label, is what choixMenu compares: both texts must stay the same.
  _barre.menu->addAction(QStringLiteral("Configurer Serveur"))->setData(QStringLiteral("Configurer Serveur"));
}

void VentesRiredClientScreen::choixMenu(const QString& valeur) {
  // The common entries have the first say; the address entry is looked at only when none of them
  // took the choice.
  if (!choisirEntreeCommune(valeur) && valeur == QLatin1String("Configurer Serveur"))
    lancerTache(montrerAdresseServeur(), QStringLiteral("Adresse du poste serveur"));
}

void VentesRiredClientScreen::valider() {
  try {
    // Lines at quantity zero go before the checkout opens. A failure is only logged, and the
    // checkout opens all the same.
    VentesClientService::supprimerVentesQuantiteZero();
  } catch (const std::exception& e) {
    ventesRiredClientScreen::journal(QStringLiteral("Erreur suppression ventes zero: ") + texteErreur(e));
  }
  EcranTableTerminal::valider();
}

void VentesRiredClientScreen::dessinerFigures() {
  // Draws the count and totals last read without reading them again, so either reader may call it
  // when its own figure arrives.
  _barre.sousTitre->setText(QString::number(_salesCount) + QStringLiteral(" article·s"));
  _valider->setText(QStringLiteral("Valider Total : ") +
                    chiffresRestaurant::texteSommes(_totaux, QStringLiteral(" · "),
                                                    preference::texte(QStringLiteral("devise"))));
  elementsVentes::placerEnBas(_valider, this);
  redessinerTuiles();
}

// ---------------------------------------------------------------------------------------------
// Start-up and the link to the serving terminal

QCoro::Task<> VentesRiredClientScreen::demarrer() {
  // The order matters: the address is settled before the first reads, and the refresh is armed
  // only after them.
  QPointer<VentesRiredClientScreen> self(this);
  _secteur = preference::texte(QStringLiteral("secteur"), QStringLiteral("secteur"));
  _conditionnerSuppression = preference::texte(QStringLiteral("conditionner_suppression_commande"));
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  _db = db;
  // With no address stored this waits until the dialog closes. Start-up goes on even if it was
  // cancelled; fetchProduits then returns at once until an address is given.
  co_await chargerAdresseServeur();
  if (!self) co_return;
  try {
    co_await _initializeDatabase();
    if (!self) co_return;
    lancerTache(_initializeRealTimeUpdates(), QStringLiteral("Produits du poste serveur"));
    lancerTache(lireNombreVentes(), QStringLiteral("Lignes de la table"));
    // Set before planifier, which arms nothing while it is false.
    _refreshActif = true;
    planifier();
    lancerTache(chargerTotalVentes(), QStringLiteral("Total de la table"));
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur : ") + texteErreur(e));
  }
}

QCoro::Task<> VentesRiredClientScreen::chargerAdresseServeur() {
  _serverUrl = preference::texte(QStringLiteral("server_url"));
  // An empty address counts as none.
  _isServerUrlSet = !_serverUrl.isEmpty();
  publier();
  if (!_isServerUrlSet) co_await montrerAdresseServeur();
}

QCoro::Task<> VentesRiredClientScreen::_initializeDatabase() {
  QPointer<VentesRiredClientScreen> self(this);
  try {
    // One after the other: the products are asked for only when the count has ended.
    co_await lireNombreVentes();
    if (!self) co_return;
    co_await fetchProduits();
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur générale : ") + texteErreur(e));
  }
  if (self) publier();
}

QCoro::Task<> VentesRiredClientScreen::_initializeRealTimeUpdates() {
  QPointer<VentesRiredClientScreen> self(this);
  co_await fetchProduits();
  if (self) lancerTache(lireNombreVentes(), QStringLiteral("Lignes de la table"));
}

QCoro::Task<> VentesRiredClientScreen::montrerAdresseServeur() {
  QPointer<VentesRiredClientScreen> self(this);
  // One dialog at a time: a second request while it is open does nothing.
  if (_dialogueAdresse) co_return;
  QPointer<QDialog> d = dialogueAdresseServeur::nouveau(
      this, {.suffixe = QStringLiteral("RiredClient"),
             .exemple = true,
             .enregistree =
                 [self](const QString& url) {
                   if (!self) return;
                   // Address and flag change together, as fetchProduits tests the flag and then
                   // uses the address. Reads already sent keep the old one.
                   self->_serverUrl = url;
                   self->_isServerUrlSet = true;
                 },
             .apres =
                 [self](const QString& url) {
                   if (self)
                     lancerTache(self->verifierServeur(url), QStringLiteral("Vérification du poste serveur"));
                 }});
  _dialogueAdresse = d;
  // The wait also ends when the dialog goes with the screen.
  co_await dialogueDate::attendre(d);
  // Closed: asked again, a new one opens even before this one is deleted.
  if (self) _dialogueAdresse.clear();
}

// Takes the address by value, since the coroutine outlives the callback's string. The request only
// tests whether the server answers: failures go to the log, the address is kept either way, and a
// success reads the products.
QCoro::Task<> VentesRiredClientScreen::verifierServeur(QString url) {
  QPointer<VentesRiredClientScreen> self(this);
  const ReponseServeur r = co_await reseauLocalClient::get(url, QStringLiteral("/utilisateurs"));
  if (r.ok()) {
    ventesRiredClientScreen::journal(QStringLiteral("✅ Connexion réussie au serveur."));
    if (self) lancerTache(fetchProduits(), QStringLiteral("Produits du poste serveur"));
  } else if (r.echec == EchecServeur::ErreurHttp) {
    ventesRiredClientScreen::journal(QStringLiteral("❌ Réponse du serveur non valide : ") +
                                     QString::number(r.statutHttp));
  } else if (reseauLocalClient::genre(r) == reseauLocalClient::Genre::Delai) {
    ventesRiredClientScreen::journal(QStringLiteral("⏱️ Le serveur a mis trop de temps à répondre."));
  } else {
    ventesRiredClientScreen::journal(QStringLiteral("⚠️ Erreur lors de la connexion : ") +
                                     reseauLocalClient::texteEchec(r));
  }
}

void VentesRiredClientScreen::planifier() {
  // Does nothing before demarrer sets `_refreshActif` or after the destructor clears it.
  if (_refreshActif) _minuterie->demarrer(horloge::delaiMs(kRafraichissementMs));
}

QCoro::Task<> VentesRiredClientScreen::fetchProduits() {
  QPointer<VentesRiredClientScreen> self(this);
  // Ends here without lectureFinie: with no address there was no read.
  if (!_isServerUrlSet) co_return;
  ventesRiredClientScreen::journal(QStringLiteral("ID utilisateur : ") +
                                   preference::texte(QStringLiteral("id")));
  // Reads can overlap, from the timer, a tap or a change of address. Each takes a number, and only
  // the latest may replace the list: if read 5 starts while 4 waits, the list of 4 is dropped when
  // it arrives.
  const int demande = ++_demandeListe;
  ++_lectures;
  const ReponseServeur r = co_await reseauLocalClient::get(
      _serverUrl, reseauLocalClient::routeProduits(preference::texte(QStringLiteral("idm")),
                                                   preference::texte(QStringLiteral("idsuc"))));
  if (!self) co_return;
  QString echec;
  if (r.ok()) {
    // Out of the awaited expression: GCC 12 frees a conditional's temporary there too early.
    QByteArray precedente;
    // Stays null until a first list was received, which lireListe takes as nothing to compare
    // with.
    if (_listeRecue) precedente = _empreinte;  // the body of the list shown
    ventesRiredClientScreen::ListeLue lue =
        co_await ventesRiredClientScreen::lireEnFond(r.corps, precedente, _produits, _octets);
    if (!self) co_return;
    if (lue.ok && lue.inchangee) {
      // Rows are kept, but the cards are drawn again because their figures are read at each
      // drawing.
      redessinerTuiles();
      if (demande == _demandeListe) Q_EMIT listePubliee();
    } else if (lue.ok) {
      if (demande == _demandeListe) {
        // Body, texts and rows are replaced together with no wait between: the texts point into
        // this body, and the next read matches rows to texts by rank.
        _empreinte = lue.corps;
        _octets = std::move(lue.octets);
        _produits = std::move(lue.produits);
        _listeRecue = true;
        publier();
        ventesRiredClientScreen::journal(QStringLiteral("Produits mis à jour : ") +
                                         QString::number(_produits.size()) + QStringLiteral(" produits"));
        Q_EMIT listePubliee();
      }
    } else {
      // An answer that cannot be read is logged only, and the list shown stays.
      echec = QStringLiteral("Exception: ") + lue.erreur;
    }
  } else if (reseauLocalClient::genre(r) != reseauLocalClient::Genre::Autre) {
    // Shown at every failed read, so that a stopped serving terminal is seen at once.
    const QString texte = reseauLocalClient::texteEchec(r);
    ventesRiredClientScreen::journal(texte);
    // A read overtaken by a later one raises no notice: its failure no longer says how the server
    // is now.
    if (demande == _demandeListe) Avis::toast(texte, Avis::Longueur::Courte, theme::kRougeErreur, window());
  } else {
    echec = reseauLocalClient::texteEchec(r);
  }
  if (!echec.isEmpty())
    ventesRiredClientScreen::journal(QStringLiteral("Erreur lors de la récupération des produits : ") +
                                     echec);
  // Sent after a success as after a failure, unless the screen is gone.
  Q_EMIT lectureFinie();
}

// ---------------------------------------------------------------------------------------------
// Figures

ComptageVentes VentesRiredClientScreen::comptage() {
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            QPointer<VentesRiredClientScreen> self(this);
            const QString id = preference::texte(QStringLiteral("id")),
                          idm = preference::texte(QStringLiteral("idm")),
                          idSuc = preference::texte(QStringLiteral("idsuc"));
            // Without user, firm and branch the lines cannot be told apart from others: no figure
            // is given rather than a wrong zero.
            if (id.isEmpty() || idm.isEmpty() || idSuc.isEmpty()) {
              ventesRiredClientScreen::journal(
                  QStringLiteral("Certains paramètres sont manquants dans les préférences."));
              co_return std::nullopt;
            }
            Executor* db = co_await DatabaseService::instance().database();
            if (!self) co_return std::nullopt;
            co_return commandesTerminal::nombreLignesClient(*db, idm, idSuc, _idTable);
          },
          [this](double n) {
            // The title counts in whole articles: the fraction is cut, 3.7 showing as 3.
            _salesCount = int(n);
            dessinerFigures();
          },
          QStringLiteral("Erreur lors du comptage des ventes : "), &ventesRiredClientScreen::journal};
}

QCoro::Task<> VentesRiredClientScreen::chargerTotalVentes() {
  QPointer<VentesRiredClientScreen> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    _totaux =
        commandesTerminal::totalClient(*db, preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                                       preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")),
                                       _idTable, preference::texte(QStringLiteral("devise"), QString()));
    // Reached only when the total was read; after an error the previous one stays on the button.
    dessinerFigures();
  } catch (const std::exception& e) {
    ventesRiredClientScreen::journal(QStringLiteral("Erreur du total des ventes : ") + texteErreur(e));
  }
}

void VentesRiredClientScreen::rechargerFigures() {
  // Three tasks started together and not waited for: they may end in any order, and each draws its
  // own part.
  lancerTache(lireNombreVentes(), QStringLiteral("Lignes de la table"));
  lancerTache(fetchProduits(), QStringLiteral("Produits du poste serveur"));
  lancerTache(chargerTotalVentes(), QStringLiteral("Total de la table"));
}

// ---------------------------------------------------------------------------------------------
// Recording

// A write the serving terminal hears of: the screen shows it busy until it ends, and shows what it throws.
QCoro::Task<> VentesRiredClientScreen::ecrireAuServeur(EcritureServeur corps) {
  QPointer<VentesRiredClientScreen> self(this);
  // Set before the first wait, so the busy state shows as soon as the write begins.
  _isLoading = true;
  publier();
  // Copied once: a write sends all its requests to one terminal, even if the address changes on
  // the way.
  const QString adresse = _serverUrl;
  try {
    const ContexteTerminal c = ContexteTerminal::depuisPreferences(_idTable, _serveur);
    const QString iu = newIu(preference::texte(QStringLiteral("id")));
    // `corps` is a by-value parameter, so this frame keeps the lambda and its captures alive
    // across its waits; the context, the `iu` and the address it takes by reference live here too.
    co_await corps(c, iu, adresse);
  } catch (const std::exception& e) {
    // What the write throws ends here, a refusal from leverRefus included, so the busy state below
    // is always lifted while the screen exists.
    if (self) erreurRouge(QStringLiteral("Erreur: Exception: ") + texteErreur(e));
  }
  if (!self) co_return;
  _isLoading = false;
  publier();
  redessinerTuiles();
  Q_EMIT operationTerminee();
}

QCoro::Task<> VentesRiredClientScreen::_enregistrerVente(Row produit) {
  return ecrireAuServeur([this, produit](const ContexteTerminal& c, const QString& iu,
                                         const QString& adresse) -> QCoro::Task<> {
    QPointer<VentesRiredClientScreen> self(this);
    // Only this nature has a stock: anything else skips both the test and the notice.
    const bool stocke = produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
    // The stock of the card tapped, not a new read.
    const double stock = lecteurNombre::champ(produit, "qte");
    // Refused at zero or less unless the firm sells without stock. With 5 in stock the notice
    // below carries 4.
    if (stocke && !c.vendreSansStock && stock <= 0) {
      const QString t = CommandesRestaurant::kStockInsuffisant;
      message(t, 4000);
      erreurRouge(t);
    } else {
      if (stocke) {
        // The notice names the line the tap leaves, so the serving terminal counts it once; a
        // refused notice still writes nothing.
        const qint64 idProduit = produit.value(QStringLiteral("id")).toLongLong();
        Executor* base = co_await DatabaseService::instance().database();
        if (!self) co_return;
        // Asked before the write, because the notice goes first and must already name the line the
        // tap will leave; the same `iu` serves both.
        const auto ligne = commandesTerminal::ligneApresTape(*base, idProduit, _idTable, iu);
        const ReponseServeur r = co_await reseauLocalClient::notifier(
            adresse,
            reseauLocalClient::avecLigne(
                reseauLocalClient::routeUpdateStock(idProduit, stock - 1, lecteurNombre::champ(produit, "pa"),
                                                    lecteurNombre::champ(produit, "pv")),
                ligne.first, ligne.second));
        if (!self) co_return;
        if (!r.ok()) {
          // Only a refusal stops the sale, and it does so before the transaction. A terminal that
          // cannot be reached is logged and the line is still written.
          if (reseauLocalClient::genre(r) == reseauLocalClient::Genre::Autre)
            ventesRiredClientScreen::leverRefus(r);
          ventesRiredClientScreen::journal(reseauLocalClient::texteEchec(r));
        }
      }
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      auto& db = DatabaseService::instance();
      db.transaction([&](Executor& t) { commandesTerminal::tapClient(t, produit, c, iu); });
      // As the serving desk does: the code sold today is registered for the day's list.
      const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
      // After the transaction: an error here is shown but no longer undoes the line. A product
      // without a code is not registered.
      if (!barcode.isEmpty()) co_await serviceProduitEnAttente().fonctionVerification(barcode);
      if (!self) co_return;
    }
    // Also reached when the stock was short, so the card tapped gets a fresh figure.
    rechargerFigures();
  });
}

void VentesRiredClientScreen::ouvrirEditeur(const Row& produit, bool avecCommande) {
  // Without `avecCommande`, or when the figures cannot be read, the editor opens on an empty
  // StatsTable.
  const StatsTable s =
      avecCommande
          ? lireMontantEtNombreVentes(produit.value(QStringLiteral("id")).toLongLong()).value_or(StatsTable{})
          : StatsTable{};
  // The password is asked only if the preference says "oui" and an admin password exists; with
  // none stored the editor opens directly.
  const bool garde = _conditionnerSuppression == QLatin1String("oui") &&
                     !AdminGuard::mdpDepuis(PreferencesStore::instance()).isEmpty();
  // The lambda captures nothing and takes all as parameters: they are copied into the coroutine's
  // frame, whereas captures would die with the temporary lambda at the end of this statement.
  lancerTache(
      [](QPointer<VentesRiredClientScreen> self, Row p, StatsTable st, bool demander) -> QCoro::Task<> {
        if (demander) {
          const bool ok = co_await self->traiterFermeture();
          if (!self || !ok) co_return;
        }
        co_await self->montrerFenetreModification(p, st.totalCount, st.remise);
      }(this, produit, s, garde),
      QStringLiteral("Éditeur de la table client"));
  jouer(sons::kTape);
}

// Gives true only for the right password. Cancelling, closing the dialog or losing the screen all
// give false, so the caller opens nothing.
QCoro::Task<bool> VentesRiredClientScreen::traiterFermeture() {
  QPointer<VentesRiredClientScreen> self(this);
  QPointer<QDialog> d = new QDialog(this);
  d->setObjectName(QStringLiteral("verificationRiredClient"));
  d->setWindowTitle(QStringLiteral("Vérification"));
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {24, 20, 24, 16});
  l->addWidget(elementsVentes::etiquette(QStringLiteral("Vérification"), d, "titre"));
  l->addWidget(elementsVentes::etiquette(QStringLiteral("Veuillez entrer le mot de passe :"), d));
  auto* libelle = elementsVentes::etiquette(QStringLiteral("Mot de passe"), d, "petit");
  l->addWidget(libelle);
  auto* champ = new QLineEdit(d);
  champ->setObjectName(QStringLiteral("motDePasseRiredClient"));
  champ->setEchoMode(QLineEdit::Password);
  champ->setPlaceholderText(QStringLiteral("Mot de passe"));
  libelle->setBuddy(champ);
  l->addWidget(champ);
  auto* valider = ventesRiredClientScreen::rangeeBoutons(
      d, l, "annulerMotDePasseRiredClient", QStringLiteral("Valider"), "validerMotDePasseRiredClient");
  connect(valider, &QPushButton::clicked, d, [d, champ] {
    // The firm's admin password, compared by the guard's own check.
    if (AdminGuard::_correspond(champ->text(), AdminGuard::mdpDepuis(PreferencesStore::instance()), {})) {
      d->accept();
    } else {
      // The dialog stays open after a wrong password, with the text selected so that typing
      // replaces it.
      BarreMessage::montrer(d->parentWidget(), QStringLiteral("Mot de passe incorrect"), 4000);
      champ->selectAll();
    }
  });
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, valider);
  poserVoile(d);
  // open() returns at once, so the signal below goes out with the dialog on screen; the answer is
  // awaited after it.
  d->open();
  Q_EMIT motDePasseOuvert(d);
  const int reponse = co_await dialogueDate::attendreOuvert(d);
  // Null when the dialog was already destroyed with the screen.
  if (d) d->deleteLater();
  if (!self || reponse != QDialog::Accepted) co_return false;
  jouer(sons::kTape);
  co_return true;
}

QCoro::Task<> VentesRiredClientScreen::enregistrerSaisie(SaisieTerminal s, double stock,
                                                         double quantiteAvant) {
  return enregistrerVente2(s, stock, quantiteAvant);
}

QCoro::Task<> VentesRiredClientScreen::enregistrerVente2(SaisieTerminal s, double stock,
                                                         double quantiteAvant) {
  return ecrireAuServeur([this, s, stock, quantiteAvant](const ContexteTerminal& c, const QString& iu,
                                                         const QString& adresse) -> QCoro::Task<> {
    QPointer<VentesRiredClientScreen> self(this);
    // Unlike a tap, the editor asks for the product again, so prices and pack size are the
    // server's at the time of writing.
    const ReponseServeur r =
        co_await reseauLocalClient::get(adresse, reseauLocalClient::routeSearchProduit(s.idProduit));
    if (!self) co_return;
    if (!r.ok()) {
      // Here no answer means no write: a refusal is raised and shown, a terminal out of reach is
      // only logged.
      if (reseauLocalClient::genre(r) == reseauLocalClient::Genre::Autre)
        ventesRiredClientScreen::leverRefus(r);
      ventesRiredClientScreen::journal(reseauLocalClient::texteEchec(r));
    } else {
      const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
      // The answer must be a list that starts with an object; an empty one means the product was
      // not found.
      if (!doc.isArray() || doc.array().isEmpty() || !doc.array().first().isObject()) {
        erreurRouge(CommandesRestaurant::kProduitNonTrouve);
      } else {
        const Row produit = doc.array().first().toObject().toVariantMap();
        const bool stocke = produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
        const double parPaquet = lecteurNombre::champ(produit, "qte_par_gros");
        // Wholesale quantities are turned into units: 3 packs of 12 make 36. With no pack size the
        // quantity is taken as it is.
        const double detail = s.gros && parPaquet > 0 ? s.quantite * parPaquet : s.quantite;
        // The stock shown excludes what the table already holds: the test takes both.
        if (stocke && !c.vendreSansStock && stock + quantiteAvant < detail) {
          const QString t = CommandesRestaurant::kStockInsuffisant;
          message(t, 4000);
          erreurRouge(t);
        } else {
          co_await DatabaseService::instance().database();
          if (!self) co_return;
          auto& db = DatabaseService::instance();
          // Every line of the product before and after: the editor may merge or remove some, and
          // the serving terminal hears each one's quantity (0 for a line gone).
          QList<QPair<QString, double>> lignes;
          db.transaction([&](Executor& t) {
            // Lines present before are entered at 0, and those found after the edit replace them.
            // With a at 2 and b at 1 before, and only a at 3 after, the list ends as b at 0 and a
            // at 3.
            for (const auto& [cle, q] : commandesTerminal::lignesNotifiees(t, s.idProduit, _idTable))
              lignes.append({cle, 0.0});
            commandesTerminal::editionClient(t, produit, s, c, iu);
            for (const auto& l : commandesTerminal::lignesNotifiees(t, s.idProduit, _idTable)) {
              lignes.removeIf([&](const auto& x) { return x.first == l.first; });
              lignes.append(l);
            }
          });
          if (stocke) {
            // What the table held goes back before the new quantity is taken: stock 4, held 2, now
            // 5 leaves 1. It is the remaining stock, not a difference, so each line's notice
            // carries the same figure.
            const double n = stock + quantiteAvant - detail;
            const QString route = reseauLocalClient::routeActualiserStock(
                s.idProduit, n, lecteurNombre::champ(produit, "pa"), lecteurNombre::champ(produit, "pv"));
            // No line before or after still makes one notice, under an empty key, so that the
            // stock reaches the server.
            if (lignes.isEmpty()) lignes.append({QString(), 0.0});
            for (const auto& [cle, q] : std::as_const(lignes)) {
              const ReponseServeur notice =
                  co_await reseauLocalClient::notifier(adresse, reseauLocalClient::avecLigne(route, cle, q));
              if (!self) co_return;
              if (!notice.ok()) {
                if (reseauLocalClient::genre(notice) == reseauLocalClient::Genre::Autre) {
                  // The lines are already written at this point, so the figures are reloaded
                  // before the refusal is raised; the throw skips the reload at the end.
                  rechargerFigures();
                  ventesRiredClientScreen::leverRefus(notice);
                }
                ventesRiredClientScreen::journal(reseauLocalClient::texteEchec(notice));
                // A terminal that did not answer is not tried again for the other lines; the write
                // stands and the figures are reloaded.
                break;
              }
            }
          }
          rechargerFigures();
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

QCoro::Task<bool> VentesRiredClientScreen::imprimer(ConstructeurPdf constructeur) {
  // The builder is moved into the dialog and cannot be used here again; the pages are offered in
  // A4.
  return ServiceImpression::instance().dialogue(std::move(constructeur), QStringLiteral("Document"),
                                                FormatPdf::a4());
}
