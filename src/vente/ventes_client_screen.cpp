/*
 * Sells from a product list served by another terminal on the local network, while the basket
 * itself lives in this device's database. A timer reads the list again and again; an accepted
 * answer replaces `_liste`, the search picks positions from it into `_filtres`, and tiles are
 * built from those in batches. A tap or the line editor writes the basket line locally, then
 * notifies the serving terminal of the stock, and a refusal undoes the line. `_chargement` lets
 * one write run at a time. Coroutines keep a QPointer to the screen and test it after a wait,
 * because the screen may be closed meanwhile.
 */
#include "vente/ventes_client_screen.h"

#include <qcoro/qcorotimer.h>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/recherche_trigrammes.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/dialogue_adresse_serveur.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/elements_ventes.h"
#include "vente/ventes_client_service.h"
#include "vente/ventes_serveur_service.h"

namespace {
using nombresVente::toDouble;
namespace rlc = reseauLocalClient;

constexpr int kDureeLongueClientMs = 5000;

// A page of the stack: a centred message and the one button that leads out of it.
QWidget* pageMessageClient(QStackedWidget* pile, const QString& nom, const QString& texte,
                           const QString& libelle, QPushButton*& bouton) {
  auto* page = new QWidget(pile);
  page->setObjectName(nom);
  auto* l = new QVBoxLayout(page);
  l->addStretch(1);
  auto* message = libelle::simple(texte, page, "discret");
  message->setAlignment(Qt::AlignCenter);
  l->addWidget(message);
  // Handed back through the reference so that the caller can name, style and connect it; the page
  // itself joins the stack here.
  bouton = new QPushButton(libelle, page);
  l->addWidget(bouton, 0, Qt::AlignCenter);
  l->addStretch(1);
  pile->addWidget(page);
  return page;
}

// An absent or unreadable id gives 0.
qint64 idClient(const Row& r) { return r.value(QStringLiteral("id")).toLongLong(); }
}  // namespace

namespace ventesClientScreen {
namespace {
// Quantities are shown as numbers are, not with a currency's two decimals.
}  // namespace
}  // namespace ventesClientScreen

namespace {
void journalClient(const QString& ligne) { qInfo().noquote() << ligne; }
}  // namespace

// The widgets are built before the timer and the first task, because the opening draws into the
// stack, the bar and the checkout button as it goes.
VentesClientScreen::VentesClientScreen(QWidget* parent) : QWidget(parent) {
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("VentesClientScreen"));
  setAutoFillBackground(true);
  construire();
  _minuterie = new QTimer(this);
  _minuterie->setObjectName(QStringLiteral("minuterieClient"));
  // Single shot, re-armed by lectureProgrammee() once its read has ended, so the delay runs from
  // the end of one read to the start of the next, however slow the server is.
  _minuterie->setSingleShot(true);
  connect(_minuterie, &QTimer::timeout, this,
          [this] { lancerTache(lectureProgrammee(), QStringLiteral("Produits du serveur local")); });
  connect(_recherche, &QLineEdit::textChanged, this, &VentesClientScreen::filtrerLesProduits);
  connect(_zoneListe.defil->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    // The next batch is built 200 pixels before the bottom, so scrolling does not stop at the last
    // tile. The first test ends this once every filtered product has its tile.
    if (_affichees < _filtres.size() && v >= _zoneListe.defil->verticalScrollBar()->maximum() - 200)
      ajouterTuiles();
  });
  lancerTache(demarrer(), QStringLiteral("Ouverture des ventes client"));
  suiviReception::suivre(
      this, {QStringLiteral("journaliers"), QStringLiteral("produits"), QStringLiteral("ventes")}, [this] {
        // The basket figures come from the local database and the product list from the serving
        // terminal, so both are read again when these tables change.
        rechargerFigures();
        return lectureProgrammee();
      });
}

VentesClientScreen::~VentesClientScreen() {
  // A read under way finds no timer to re-arm.
  _minuterie->stop();
}

// ---------------------------------------------------------------------------------------------
// Layout

void VentesClientScreen::remplirMenu() {
  // Runs once while the screen is built and again when the settings are read, so the earlier
  // entries go first or they would appear twice.
  _barre.menu->clear();
  // The text is what the user sees, the value is what choixMenu() compares. "Historique des Ventes
  // - Recettes", for instance, travels as "Historique des Ventes", so a label may be reworded
  // freely but a value must change in both places.
  const auto ajouter = [this](const QString& texte, const QString& valeur) {
    _barre.menu->addAction(texte)->setData(valeur);
  };
  ajouter(QStringLiteral("Importer les ventes"), QStringLiteral("option1"));
  ajouter(QStringLiteral("Exporter les ventes"), QStringLiteral("option2"));
  ajouter(QStringLiteral("Ventes avec Codes-barres"), QStringLiteral("Ventes avec Codes-barres"));
  if (_reglages.voirRapportVente == QLatin1String("oui")) {
    ajouter(QStringLiteral("Historique des Ventes - Recettes"), QStringLiteral("Historique des Ventes"));
    ajouter(QStringLiteral("Rapport des Ventes - Recettes"), QStringLiteral("Rapport des Ventes"));
    ajouter(QStringLiteral("Factures"), QStringLiteral("Factures"));
  }
  ajouter(QStringLiteral("Configurer Serveur"), QStringLiteral("Configurer Serveur"));
}

void VentesClientScreen::choixMenu(const QString& valeur) {
  Navigateur* nav = Navigateur::de(this);
  if (valeur == QLatin1String("Ventes avec Codes-barres")) {
    nav->push(QStringLiteral("Dashboard"));
  } else if (valeur == QLatin1String("Historique des Ventes")) {
    nav->push(QStringLiteral("HistoriqueVentes"));
  } else if (valeur == QLatin1String("Factures")) {
    nav->push(QStringLiteral("HistoriqueFactureScreen"));
  } else if (valeur == QLatin1String("Configurer Serveur")) {
    lancerTache(montrerAdresseServeur(), QStringLiteral("Adresse du serveur local"));
  }
}

void VentesClientScreen::construire() {
  elementsVentes::OptionsBarre o;
  o.nom = QStringLiteral("VentesClient");
  o.nomBadge = QStringLiteral("badgePanierClient");
  o.roleDate = "petit";
  // The cart has no action here: the basket is seen at the checkout.
  o.choix = [this](const QString& valeur) { choixMenu(valeur); };
  _barre = elementsVentes::construireBarre(this, o);
  const elementsVentes::Corps corps = elementsVentes::construireCorps(this, _barre.widget, 8);

  auto* ligneRecherche = new QHBoxLayout;
  _recherche = elementsVentes::champRecherche(corps.widget, QStringLiteral("rechercheVentesClient"));
  ligneRecherche->addWidget(_recherche, 1);
  ligneRecherche->addWidget(
      elementsVentes::boutonCamera(this, corps.widget, QStringLiteral("cameraVentesClient"),
                                   QStringLiteral("Ventes avec Codes-barres"), QStringLiteral("Dashboard")));
  corps.lignes->addLayout(ligneRecherche);

  _pile = new QStackedWidget(corps.widget);
  // The waiting page has to be added first: dessinerListe() selects it by index 0, while the other
  // pages are selected by pointer.
  elementsVentes::pageAttente(_pile);

  QPushButton* configurer = nullptr;
  _nonConfigure =
      pageMessageClient(_pile, QStringLiteral("nonConfigureClient"), QStringLiteral("Serveur non configuré"),
                        QStringLiteral("Configurer le serveur"), configurer);
  configurer->setObjectName(QStringLiteral("configurerServeurClient"));
  configurer->setProperty("role", "primaire");
  connect(configurer, &QPushButton::clicked, this,
          [this] { lancerTache(montrerAdresseServeur(), QStringLiteral("Adresse du serveur local")); });

  QPushButton* actualiser = nullptr;
  _vide = pageMessageClient(_pile, QStringLiteral("videClient"), QStringLiteral("Aucun produit trouvé."),
                            QStringLiteral("Actualiser"), actualiser);
  actualiser->setObjectName(QStringLiteral("actualiserClient"));
  actualiser->setProperty("role", "secondaire");
  connect(actualiser, &QPushButton::clicked, this,
          [this] { lancerTache(chargerProduitsDuServeur(), QStringLiteral("Produits du serveur local")); });

  _zoneListe = elementsVentes::construireListe(_pile, QStringLiteral("listeVentesClient"), 80);
  // Kept last: tiles are inserted above it as the list scrolls.
  _zoneListe.lignes->addStretch(1);
  corps.lignes->addWidget(_pile, 1);

  // A child of the stack but not one of its pages, so it can lie over whichever page is current.
  // placerBoutonValider() gives it its size and dessinerListe() shows or hides it with
  // `_chargement`.
  _voileChargement = new QWidget(_pile);
  _voileChargement->setObjectName(QStringLiteral("chargementClient"));
  auto* lvc = new QVBoxLayout(_voileChargement);
  lvc->addWidget(new Anneau(36, _voileChargement), 0, Qt::AlignCenter);
  _voileChargement->hide();

  _valider = elementsVentes::boutonValider(this, QStringLiteral("validerVentesClient"));
  connect(_valider, &QPushButton::clicked, this, &VentesClientScreen::validerTotal);
  elementsVentes::raccourcis(this, _recherche, _valider);
  elementsVentes::clavierRecherche(this, _recherche, _valider,
                                   [this](bool quantite) { ajouterTrouve(quantite); });
  remplirMenu();
  dessinerListe();
  dessinerFigures();
}

// The checkout button and the loading veil belong to no layout, so a resize has to place them
// again by hand.
void VentesClientScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutonValider();
}

void VentesClientScreen::placerBoutonValider() {
  elementsVentes::placerEnBas(_valider, this);
  // rect() and not geometry(): the veil is placed in the stack's own coordinates, which start at
  // 0,0.
  _voileChargement->setGeometry(_pile->rect());
}

// ---------------------------------------------------------------------------------------------
// Opening

QCoro::Task<> VentesClientScreen::demarrer() {
  QPointer<VentesClientScreen> self(this);
  // The address comes before the rest: without one, this waits until the address dialog has
  // closed, and only then are the titles, the figures and the timer set up.
  co_await chargerAdresseServeur();
  if (!self) co_return;
  chargerNomEntreprise();
  co_await inittt();
}

// An empty `server_url` means not configured. The page is drawn first, so that the configure
// button already stands behind the dialog. Closing the dialog without an address does not stop the
// opening; chargerProduitsDuServeur() then returns at once until an address is saved.
QCoro::Task<> VentesClientScreen::chargerAdresseServeur() {
  QPointer<VentesClientScreen> self(this);
  _adresse = preference::texte("server_url");
  _configure = !_adresse.isEmpty();
  dessinerListe();
  if (_configure) co_return;
  co_await montrerAdresseServeur();
}

void VentesClientScreen::chargerNomEntreprise() {
  // The settings are read first because the titles and the menu both depend on them; the tiles and
  // toucherPanier() consult `_reglages` later as well.
  _reglages = elementsVentes::lireReglages();
  elementsVentes::afficherTitres(_barre, _reglages);
  remplirMenu();
}

QCoro::Task<> VentesClientScreen::inittt() {
  QPointer<VentesClientScreen> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    _db = db;
  } catch (const std::exception& e) {
    // Logged and not passed on, so the opening goes on to the figures and the timer. As long as
    // `_db` is null, lireMontantEtNombreVentes() answers zero figures.
    journalClient(QStringLiteral("Erreur lors de la mise à jour: ") + texteErreur(e));
  }
  if (!self) co_return;
  co_await lireNombreVentes();
  if (!self) co_return;
  co_await chargerTotalVentes();
  if (!self) co_return;
  _initialise = true;
  // The timer is started last, so the first scheduled read finds the basket figures already
  // loaded.
  planifierLecture();
}

// ---------------------------------------------------------------------------------------------
// Server address

QCoro::Task<> VentesClientScreen::montrerAdresseServeur() {
  QPointer<VentesClientScreen> self(this);
  // The opening, the menu and the configure button can all ask for the dialog; while one is open a
  // further request ends here instead of stacking a second one.
  if (_dialogueAdresse) co_return;
  QPointer<QDialog> d = dialogueAdresseServeur::nouveau(
      this, {.suffixe = QStringLiteral("Client"),
             .enregistree =
                 [self](const QString& adresse) {
                   if (!self) return;
                   // Kept in memory at once, so the next read goes to the new address without a
                   // return to the preferences.
                   self->_adresse = adresse;
                   self->_configure = true;
                   self->dessinerListe();
                 },
             .apres =
                 [self](const QString& adresse) {
                   if (self)
                     lancerTache(self->verifierServeur(adresse),
                                 QStringLiteral("Vérification du serveur local"));
                 }});
  _dialogueAdresse = d;
  // The wait also ends when the dialog goes with the screen.
  co_await dialogueDate::attendre(d);
  // Closed: asked again, a new one opens even before this one is deleted.
  if (self) _dialogueAdresse.clear();
}

// Requests `/utilisateurs` only to learn whether the server answers; the body is not read. Success
// loads the product list straight away instead of waiting for the timer. A failure is only logged,
// as an HTTP status when the server did answer and as the failure's text otherwise.
QCoro::Task<> VentesClientScreen::verifierServeur(QString adresse) {
  QPointer<VentesClientScreen> self(this);
  const ReponseServeur r = co_await rlc::get(adresse, QStringLiteral("/utilisateurs"));
  if (r.ok()) {
    journalClient(QStringLiteral("✅ Connexion réussie au serveur."));
    if (self) lancerTache(chargerProduitsDuServeur(), QStringLiteral("Produits du serveur local"));
  } else if (r.echec == EchecServeur::ErreurHttp) {
    journalClient(QStringLiteral("❌ Réponse du serveur non valide : ") + QString::number(r.statutHttp));
  } else {
    journalClient(QStringLiteral("❌ Erreur de connexion au serveur : ") + rlc::texteEchec(r));
  }
}

// ---------------------------------------------------------------------------------------------
// Product list

void VentesClientScreen::planifierLecture() {
  // Starting a QTimer that is already running restarts it, so two calls postpone the one read
  // rather than plan two.
  if (_minuterie) _minuterie->start(horloge::delaiMs(kRafraichissementMs));
}

// Re-arms the timer whatever the read gave: a server that is down is reported by
// chargerProduitsDuServeur() as a notice, not as an exception, and is tried again after the delay.
QCoro::Task<> VentesClientScreen::lectureProgrammee() {
  QPointer<VentesClientScreen> self(this);
  co_await chargerProduitsDuServeur();
  if (self) planifierLecture();
}

// Replaces the product list only when the whole answer is sound: a JSON object holding an array
// `produits` whose lines all pass the number check. Any other answer leaves the list on screen as
// it was and tells the user why.
QCoro::Task<> VentesClientScreen::chargerProduitsDuServeur() {
  QPointer<VentesClientScreen> self(this);
  if (!_configure) co_return;
  // Each read takes its own number. If read 4 answers after read 5 has started, `demande` is 4 and
  // `_demandeListe` is 5, so both the list and the error of read 4 are dropped.
  const int demande = ++_demandeListe;
  ++_lectures;
  ++_lecturesEnCours;
  const QString adresse = _adresse;
  const QString route = rlc::routeProduits(preference::texte("idm"), preference::texte("idsuc"));
  ReponseServeur r = co_await rlc::get(adresse, route);
  if (!self) co_return;
  --_lecturesEnCours;
  std::optional<QJsonArray> lignes;
  if (r.ok()) {
    QJsonParseError erreur{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
    const QJsonValue liste = doc.object().value(QStringLiteral("produits"));
    if (erreur.error == QJsonParseError::NoError && doc.isObject() && liste.isArray()) {
      lignes = liste.toArray();
      try {
        // One line with an unreadable number refuses the whole list, since the exception leaves
        // the loop. The row is a scratch copy for the check; what is shown later is the JSON as it
        // was received.
        for (const QJsonValue& v : *lignes) {
          Row p = v.toObject().toVariantMap();
          nombresRecus::exigerLigne(p, nombresVente::colonnesProduit());
        }
      } catch (const ErreurMeruva& e) {
        lignes.reset();
        // The request itself succeeded, so the failure is written into `r`, and the branch below
        // words it in the same way as a network failure.
        r.echec = EchecServeur::ReponseIllisible;
        r.detail = e.message();
      }
    } else {
      r.echec = EchecServeur::ReponseIllisible;
      r.detail = erreur.error != QJsonParseError::NoError
                     ? QStringLiteral("FormatException: ") + erreur.errorString()
                     : QStringLiteral("Réponse inattendue du serveur");
    }
  }
  // Only the latest read is shown: an older one may answer last.
  if (demande == _demandeListe) {
    if (lignes) {
      recevoir(std::move(*lignes));
    } else {
      const QString texte = rlc::texteEchec(r);
      // Failures of a recognised kind are shown with their own text; only those classed `Autre`
      // get the "Erreur: " prefix.
      const bool propre = rlc::genre(r) != rlc::Genre::Autre;
      journalClient(propre ? texte : QStringLiteral("Erreur: ") + texte);
      Avis::erreur(propre ? texte : QStringLiteral("Erreur: ") + texte, kDureeLongueClientMs, window());
    }
  }
  // Emitted for an outdated or failed read too. Only a call without a configured address, or one
  // whose screen has gone, ends without it.
  Q_EMIT lectureFinie();
}

// An index outside the list gives an empty row. The JSON is converted at each call, so the caller
// owns its row and may keep it across a list refresh.
Row VentesClientScreen::produitA(int index) const {
  return index >= 0 && index < _liste.size() ? _liste.at(index).toObject().toVariantMap() : Row();
}

// Gives -1 when the product is not in the current list, and the first position if an id occurs
// twice.
int VentesClientScreen::indexDe(qint64 id) const { return int(_ids.indexOf(id)); }

// `_ids` and `_cles` run parallel to `_liste`: position i is the same product in all three, and
// `_filtres` holds such positions. They are therefore rebuilt together, and filtrer() runs before
// anything is drawn, or old positions would point at other products.
void VentesClientScreen::recevoir(QJsonArray liste) {
  _liste = std::move(liste);
  _cles.clear();
  _ids.clear();
  _cles.reserve(_liste.size());
  _ids.reserve(_liste.size());
  // A barcode may arrive as a JSON number, for which toString() would give an empty text; such
  // values take the other conversion, so that they can still be searched.
  const auto texteJson = [](const QJsonValue& v) { return v.isString() ? v.toString() : serveur::texte(v); };
  for (const QJsonValue& v : std::as_const(_liste)) {
    const QJsonObject p = v.toObject();
    _ids << qint64(p.value(QStringLiteral("id")).toVariant().toLongLong());
    // The search key is the folded name, the separator U+0001 and the folded barcode. "Câble" with
    // barcode 123 gives "cable", the separator, then "123". Folding once here spares doing it for
    // each product at each keystroke.
    _cles << rechercheTrigrammes::plier(texteJson(p.value(QStringLiteral("produit")))) + QChar(u'\u0001') +
                 rechercheTrigrammes::plier(texteJson(p.value(QStringLiteral("barcode"))));
  }
  _listeRecue = true;
  filtrer();
  // Asks for at least as many tiles as were showing, so that a periodic refresh does not shorten a
  // list the user has scrolled down. The count is passed by value, as dessinerListe() resets
  // `_affichees` to 0.
  dessinerListe(_affichees);
  Q_EMIT publie();
}

void VentesClientScreen::filtrerLesProduits() {
  filtrer();
  dessinerListe();
}

void VentesClientScreen::filtrer() {
  // Both sides folded: "cable" finds "Câble", "câble" finds "Cable".
  const QString texte = rechercheTrigrammes::plier(_recherche->text());
  _filtres.clear();
  for (int i = 0; i < int(_cles.size()); ++i) {
    if (texte.isEmpty()) {
      _filtres << i;
      continue;
    }
    const QString& cle = _cles[i];
    // Name and barcode are tested apart, so a search cannot match across their border: with
    // "cable" and "123", the text "cab" or "23" finds the product, "cable123" does not.
    const qsizetype sep = cle.indexOf(QChar(u'\u0001'));
    if (QStringView(cle).left(sep).contains(texte) || QStringView(cle).mid(sep + 1).contains(texte))
      _filtres << i;
  }
}

// Acts on the search field's keyboard handling. With three products left nothing happens: the
// search must narrow to exactly one, so that an ambiguous text does not sell the first match. With
// `quantite` the line editor opens and the search text stays; otherwise one step is added and the
// field is emptied.
void VentesClientScreen::ajouterTrouve(bool quantite) {
  // The list is filtered as it is typed: what it keeps is the search's answer.
  if (!_listeRecue || _recherche->text().trimmed().isEmpty() || _filtres.size() != 1) return;
  const Row produit = produitA(_filtres.first());
  const qint64 id = idClient(produit);
  if (quantite) {
    ouvrirEditeurDepuisTuile(id, true);
    return;
  }
  lancerTache(toucherPanier(produit, lireMontantEtNombreVentes(id).totalCount),
              QStringLiteral("Ajout au panier client"));
  // Ready for the next code.
  _recherche->clear();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VentesClientScreen::dessinerListe(int auMoins) {
  // The records go before the frames they point to, so that the list holds no pointer to a removed
  // tile.
  _tuilesListe.clear();
  // The stretch at the end has to survive this, because ajouterTuiles() inserts at count() - 1,
  // just above it.
  elementsVentes::viderListe(_zoneListe.lignes, 1);
  _affichees = 0;
  // The tests go from no address to no list received, then to an empty list, then to products. It
  // is `_liste` and not `_filtres` that is tested, so a search without a match shows the list page
  // with no tiles, not the page with the refresh button.
  if (!_configure) {
    _pile->setCurrentWidget(_nonConfigure);
  } else if (!_listeRecue) {
    _pile->setCurrentIndex(0);
  } else if (_liste.isEmpty()) {
    _pile->setCurrentWidget(_vide);
  } else {
    _pile->setCurrentWidget(_zoneListe.defil);
    // The first batch is built in any case, then more until `auMoins` is reached or the products
    // run out. If a batch were 20 tiles, an `auMoins` of 45 would take three rounds and show up to
    // 60.
    do {
      ajouterTuiles();
    } while (_affichees < auMoins && _affichees < _filtres.size());
  }
  _voileChargement->setVisible(_chargement);
  // Raised after the page has been chosen, since the page that has just become current may lie
  // over the veil.
  _voileChargement->raise();
  dessinerFigures();
}

void VentesClientScreen::ajouterTuiles() {
  // Tiles are built as the list scrolls: a branch can hold thousands of products.
  const int fin = std::min<int>(int(_filtres.size()), _affichees + kTuilesParLot);
  for (int i = _affichees; i < fin; ++i)
    _zoneListe.lignes->insertWidget(_zoneListe.lignes->count() - 1, construireElementProduit(_filtres[i]));
  // Marks where the next batch begins. When all filtered products are shown, `fin` equals it and a
  // further call builds nothing.
  _affichees = fin;
}

void VentesClientScreen::dessinerFigures() {
  elementsVentes::afficherNombre(_barre.badge, _nombreLignes);
  // One sum can stand for the basket only when its lines share a single currency. With no
  // currency, or with two, the button shows no amount.
  _valider->setText(_nombreDevises == 1 ? QStringLiteral("Valider Total : ") + montants::formatFr(_total)
                                        : QStringLiteral("Valider Total"));
  // The button's width may change with its text, so it is placed again.
  placerBoutonValider();
}

QWidget* VentesClientScreen::construireElementProduit(int index) {
  const Row produit = produitA(index);
  const qint64 id = idClient(produit);
  // This queries the local database for each tile, so the cost of drawing grows with the number of
  // tiles built and not with the length of the list.
  const FiguresVente f = lireMontantEtNombreVentes(id);
  const bool dansPanier = f.totalCount > 0;
  Tuile t{id, index, new QFrame(_zoneListe.tuiles)};
  t.cadre->setObjectName(QStringLiteral("tuile_%1").arg(id));
  // eventFilter() uses this property both to recognise a tile and to know which product it shows.
  t.cadre->setProperty("idProduit", id);
  theme::marquer(t.cadre, "genre", dansPanier ? QStringLiteral("attention") : QString());
  theme::marquer(t.cadre, "role", dansPanier ? QStringLiteral("etat") : QStringLiteral("carte"));
  t.cadre->installEventFilter(this);
  QHBoxLayout* l = elementsVentes::rangeeTuile(t.cadre);

  QToolButton* ajouter = elementsVentes::boutonAjouter(t.cadre, id);
  // Tiles are drawn again when a write starts and when it ends, which is what switches this button
  // off and on.
  ajouter->setEnabled(!_chargement);
  connect(ajouter, &QToolButton::clicked, this, [this, index, id] {
    // The list may have been replaced since the tile was drawn.
    const int i = index < _ids.size() && _ids[index] == id ? index : indexDe(id);
    if (i < 0) return;
    lancerTache(toucherPanier(produitA(i), lireMontantEtNombreVentes(id).totalCount),
                QStringLiteral("Ajout au panier client"));
  });
  l->addWidget(ajouter);

  auto* milieu = disposition::colonne(2);
  milieu->addWidget(
      elementsVentes::nomProduitEtroit(produit.value(QStringLiteral("produit")).toString(), t.cadre));
  const elementsVentes::Figures figures = elementsVentes::ligneFigures(milieu, t.cadre, id);
  figures.quantite->setText(QStringLiteral("Quantité : ") + montants::formatQuantiteFr(f.totalCount));
  figures.total->setText(
      QStringLiteral("Total: ") +
      montants::formatMontant(f.montantDu(), produit.value(QStringLiteral("devise")).toString()));
  if (_reglages.colonneEmplacement == QLatin1String("oui"))
    milieu->addWidget(libelle::simple(QStringLiteral("Empl : ") +
                                          produit.value(QStringLiteral("emplacement")).toString() +
                                          QLatin1Char(' '),
                                      t.cadre, "petit"));
  l->addLayout(milieu, 1);

  auto* droite = disposition::colonne(2);
  // The currency right after the price, as the serving terminal sent it.
  droite->addWidget(elementsVentes::etiquettePrix(
      QStringLiteral("Prix: ") + montants::formatMontant(toDouble(produit.value(QStringLiteral("pv"))),
                                                         produit.value(QStringLiteral("devise")).toString()),
      t.cadre, id));
  droite->addWidget(elementsVentes::etiquetteStock(
      QStringLiteral("En stock : ") +
          montants::formatQuantiteFr(toDouble(produit.value(QStringLiteral("qte")))),
      t.cadre, id));
  auto* modifier =
      new QPushButton(dansPanier ? QStringLiteral("Modifier") : QStringLiteral("Vendre"), t.cadre);
  modifier->setObjectName(QStringLiteral("modifier_%1").arg(id));
  modifier->setProperty("role", dansPanier ? "primaire" : "succes");
  // `dansPanier` is fixed when the tile is drawn. It decides whether the editor opens with the
  // quantity and discount of the basket or with zeros.
  connect(modifier, &QPushButton::clicked, this, [this, id, dansPanier] {
    ouvrirEditeurDepuisTuile(id, dansPanier);
    jouerSon(sons::kTape);
    if (const int i = indexDe(id); i >= 0)
      journalClient(QStringLiteral("Bouton pressé pour ") + produitA(i).value("produit").toString());
  });
  droite->addWidget(modifier, 0, Qt::AlignRight);
  l->addLayout(droite);
  _tuilesListe << t;
  return t.cadre;
}

bool VentesClientScreen::eventFilter(QObject* o, QEvent* e) {
  // A horizontal drag over a tile opens its editor, as a swipe does on a touch screen.
  auto* cadre = qobject_cast<QFrame*>(o);
  if (cadre && cadre->property("idProduit").isValid()) {
    if (e->type() == QEvent::MouseButtonPress) {
      // The starting position is kept on the tile itself until the release; the press then goes on
      // to its normal handling.
      cadre->setProperty("departGlisse", static_cast<QMouseEvent*>(e)->position().x());
    } else if (e->type() == QEvent::MouseButtonRelease && cadre->property("departGlisse").isValid()) {
      const double dx =
          static_cast<QMouseEvent*>(e)->position().x() - cadre->property("departGlisse").toDouble();
      // Cleared at once, so that a release without a press of its own measures nothing.
      cadre->setProperty("departGlisse", QVariant());
      // Either direction counts, beyond 60 pixels. Pressed at 200 and released at 130, dx is -70
      // and the editor opens; released at 150, dx is -50 and the event takes its normal course.
      if (std::abs(dx) > 60) {
        BarreMessage::montrer(this, QStringLiteral("Glissez à gauche ou à droite pour modifier ou ajouter"),
                              1500);
        ouvrirEditeurDepuisTuile(cadre->property("idProduit").toLongLong(), true);
        jouerSon(sons::kTape);
        return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

void VentesClientScreen::ouvrirEditeurDepuisTuile(qint64 id, bool avecPanier) {
  // Looked up by id because the list may have changed since the tile was drawn; a product that has
  // left the list opens nothing.
  const int i = indexDe(id);
  if (i < 0) return;
  const FiguresVente f = avecPanier ? lireMontantEtNombreVentes(id) : FiguresVente{};
  lancerTache(montrerFenetreModification(produitA(i), f.totalCount, f.Remise),
              QStringLiteral("Éditeur de ligne client"));
}

// ---------------------------------------------------------------------------------------------
// Figures

FiguresVente VentesClientScreen::lireMontantEtNombreVentes(qint64 idProduit) {
  try {
    // Tiles may be drawn before the database is open. They then show zero figures, as they do when
    // the query fails, instead of not being drawn.
    if (!_db) return {};
    return VentesClientService::figuresProduit(*_db, idProduit,
                                               VentesClientService::Contexte::depuisPreferences());
  } catch (const std::exception& e) {
    journalClient(QStringLiteral("Erreur montant/nombre ventes: ") + texteErreur(e));
    return {};
  }
}

// Bundles what the line count needs: the query on the local database, a condition that a user id
// is set, the step that stores the number and redraws the badge, and the prefix for errors. The
// constructor keeps the result in `lireNombreVentes`, which is then called like a function.
ComptageVentes VentesClientScreen::comptage() {
  return {this,
          ComptageVentes::local(
              this, [](Executor& db) { return double(VentesClientService::nombreLignes(db)); },
              [] { return !preference::texte("id").isEmpty(); }),
          [this](double n) {
            _nombreLignes = int(n);
            dessinerFigures();
          },
          QStringLiteral("Erreur comptage ventes: ")};
}

// The sum and the number of currencies are read with no wait between them and published together,
// because the button shows the sum only for exactly one currency. After a failure the number of
// currencies is 0, so the button drops its amount rather than keep an old one.
QCoro::Task<> VentesClientScreen::chargerTotalVentes() {
  QPointer<VentesClientScreen> self(this);
  double total = 0;
  int devises = 0;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    total = VentesClientService::totalVentes(*db);
    devises = VentesClientService::nombreDevises(*db);
  } catch (const std::exception& e) {
    journalClient(QStringLiteral("Erreur calcul total ventes: ") + texteErreur(e));
  }
  if (!self) co_return;
  _total = total;
  _nombreDevises = devises;
  dessinerFigures();
}

// Both tasks are started and not awaited: the caller goes on, and the figures are redrawn as each
// one ends.
void VentesClientScreen::rechargerFigures() {
  lancerTache(lireNombreVentes(), QStringLiteral("Lignes du panier client"));
  lancerTache(chargerTotalVentes(), QStringLiteral("Total du panier client"));
}

// ---------------------------------------------------------------------------------------------
// Writes

QCoro::Task<> VentesClientScreen::toucherPanier(Row produit, double quantitePanier) {
  QPointer<VentesClientScreen> self(this);
  // A tap during a write is dropped, not queued.
  if (_chargement) co_return;
  // With this preference the tap does not write: the sale goes on in another screen, which
  // receives the product's fields and the quantity already in the basket. The numbers are
  // converted first, so an absent one arrives as 0.
  if (preference::estOui("vente_par_total")) {
    QVariantMap args;
    for (const char* c : {"nature", "id_categorie", "barcode", "id", "produit"})
      args.insert(QLatin1String(c), produit.value(QLatin1String(c)));
    for (const char* c : {"pa", "pv", "qte", "tva"})
      args.insert(QLatin1String(c), toDouble(produit.value(QLatin1String(c))));
    args.insert(QStringLiteral("quantite_panier"), quantitePanier);
    Navigateur::de(this)->push(QStringLiteral("VentesParTotalScreen"), args);
    co_return;
  }
  const bool produitStocke = produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
  int pauseMs = 50;
  // Only goods of nature "Produit" are held to their stock. Without `vendre_sans_stock`, a
  // quantity of 0 or less refuses the tap before anything is written.
  if (produitStocke) {
    if (preference::estOui("vendre_sans_stock")) {
      pauseMs = 150;
    } else if (toDouble(produit.value(QStringLiteral("qte"))) <= 0) {
      BarreMessage::montrer(this, QStringLiteral("Quantité insuffisante dans le stock pour ce produit"),
                            4000);
      co_return;
    }
  } else if (_reglages.scillageBois == QLatin1String("oui")) {
    journalClient(QStringLiteral("scillage des bois"));
    co_return;
  }
  co_await _enregistrerVente(std::move(produit));
  if (!self) co_return;
  jouerSon(sons::kClic);
  co_await QCoro::sleepFor(std::chrono::milliseconds(pauseMs));
}

// Adds one quantity step to the local basket, then tells the serving terminal the stock that is
// left. `_chargement` is raised before the redraw, so that the new tiles come with their add
// button disabled.
QCoro::Task<> VentesClientScreen::_enregistrerVente(Row produit) {
  QPointer<VentesClientScreen> self(this);
  _chargement = true;
  dessinerListe(_affichees);
  const double pas = VentesServeurService::pasQuantite();
  const bool produitStocke = produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
  const QString adresse = _adresse;
  const double stock = toDouble(produit.value(QStringLiteral("qte")));
  if (produitStocke && stock <= 0 && preference::texte("vendre_sans_stock") != QLatin1String("oui")) {
    BarreMessage::montrer(this, QStringLiteral("Stock insuffisant pour cette vente."), 4000);
    Avis::erreur(QStringLiteral("Stock insuffisant pour cette vente."), kDureeLongueClientMs, window());
  } else {
    // The line first: the notice names it, so the serving terminal counts it once.
    std::optional<VentesClientService::LigneEcrite> ligne;
    try {
      ligne = VentesClientService::gererVente(produit, pas, produitStocke ? QVariant() : QVariant(QString()));
      if (self) rechargerFigures();
    } catch (const std::exception& e) {
      if (self) erreurRouge(QStringLiteral("Erreur: Exception: ") + texteErreur(e));
    }
    // After a failed write `ligne` is empty, so no notice goes out for a line that does not exist.
    // Goods of another nature send none either.
    if (produitStocke && ligne) {
      // The notice carries the stock that remains, not the quantity sold: with 12 in stock and a
      // step of 1 it sends 11, together with the line's `iu` and quantity.
      const ReponseServeur r = co_await rlc::notifier(
          adresse,
          rlc::avecLigne(rlc::routeUpdateStock(idClient(produit), stock - pas, toDouble(produit.value("pa")),
                                               toDouble(produit.value("pv"))),
                         ligne->iu, ligne->qte));
      if (r.ok()) {
        journalClient(QStringLiteral("✅ Update Server Success"));
        if (self) lancerTache(chargerProduitsDuServeur(), QStringLiteral("Produits du serveur local"));
      } else {
        // A notice that fails without being refused is only logged, and the line stays in the
        // basket; a refusal alone undoes it.
        const QString texte = rlc::texteEchec(r);
        journalClient(rlc::genre(r) == rlc::Genre::Autre ? QStringLiteral("Erreur: ") + texte : texte);
        // Refused by the post: the line leaves the basket, or goes back to what it held.
        if (rlc::refusee(r) && self) {
          retirerLigneRefusee(*ligne, texte);
          lancerTache(chargerProduitsDuServeur(), QStringLiteral("Produits du serveur local"));
        }
      }
    }
  }
  if (!self) co_return;
  // Lowered before the redraw, which enables the add buttons again. While it stays true, taps and
  // editor saves are dropped.
  _chargement = false;
  dessinerListe(_affichees);
  Q_EMIT ecritureFinie();
}

// Opens the line editor once AdminGuard has agreed. The stock and the basket quantity are those of
// the opening and reach enregistrerVente2() unchanged, even if the list has been refreshed while
// the dialog was up.
QCoro::Task<> VentesClientScreen::montrerFenetreModification(Row produit, double quantitePanier,
                                                             double remisePanier) {
  QPointer<VentesClientScreen> self(this);
  const bool autorise = co_await AdminGuard::autoriser(
      this, QStringLiteral("modifier la quantité, le prix ou la remise d'une ligne du panier"));
  if (!self || !autorise) co_return;
  DialogueModifierProduit::Entrees e;
  e.produit = produit.value(QStringLiteral("produit")).toString();
  e.qte = quantitePanier;
  e.remise = remisePanier;
  e.remiseProduit = toDouble(produit.value(QStringLiteral("remise")));
  e.pv = toDouble(produit.value(QStringLiteral("pv")));
  const QVariant gros = produit.value(QStringLiteral("prix_gros"));
  e.prixGros = gros.isNull() ? e.pv : toDouble(gros);
  e.stock = toDouble(produit.value(QStringLiteral("qte")));
  e.nature = produit.value(QStringLiteral("nature")).toString();
  e.qteParGros = toDouble(produit.value(QStringLiteral("qte_par_gros")));
  e.prixModifiable = preference::estOui("modifier_vente");
  e.venteSansStock = preference::estOui("vendre_sans_stock");
  const qint64 id = idClient(produit);
  const double stock = e.stock;
  auto* d = new DialogueModifierProduit(
      e,
      [self, id, stock, quantitePanier](double q, double remise, double prix, bool enGros) {
        if (self)
          lancerTache(self->enregistrerVente2(id, q, remise, prix, enGros, stock, quantitePanier),
                      QStringLiteral("Ligne du panier client"));
      },
      {}, this);
  d->setObjectName(QStringLiteral("editeurLigneClient"));
  // open() does not block, so this coroutine ends while the dialog is still up. The dialog
  // therefore deletes itself when closed, and its callback works on captured copies.
  d->setAttribute(Qt::WA_DeleteOnClose);
  poserVoile(d);
  d->open();
}

// Saves an edited line in three steps: read the product again from the serving terminal, write the
// line in the local basket, then notify the terminal of the stock. If the product cannot be read,
// nothing is written.
QCoro::Task<> VentesClientScreen::enregistrerVente2(qint64 idProduit, double quantite, double remise,
                                                    double prix, bool gros, double stock,
                                                    double quantitePanier) {
  QPointer<VentesClientScreen> self(this);
  if (_chargement) co_return;
  _chargement = true;
  dessinerListe(_affichees);
  // Copied so that the read and the notice go to the same terminal, even if the address is changed
  // between the two.
  const QString adresse = _adresse;
  const bool sansStock = preference::estOui("vendre_sans_stock");
  try {
    const ReponseServeur r = co_await rlc::get(adresse, rlc::routeSearchProduit(idProduit));
    if (!r.ok()) {
      const QString texte = rlc::texteEchec(r);
      // Recognised failures are only logged; the others are thrown so that the catch below shows
      // them. mid() takes the length of "Exception: " off the front, because the catch adds that
      // prefix itself.
      if (rlc::genre(r) != rlc::Genre::Autre)
        journalClient(texte);
      else
        throw ErreurMeruva(texte.mid(QStringLiteral("Exception: ").size()));
    } else {
      QJsonParseError erreur{};
      const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
      if (erreur.error != QJsonParseError::NoError)
        throw ErreurMeruva(QStringLiteral("FormatException: ") + erreur.errorString());
      // The product comes as the first element of an array. An empty array, or a first element
      // that is no object, is treated as an unknown product.
      if (!doc.isArray() || doc.array().isEmpty() || !doc.array().first().isObject()) {
        if (self) erreurRouge(QStringLiteral("Produit non trouvé."));
      } else {
        Row ligne = doc.array().first().toObject().toVariantMap();
        // Throws when a number is unreadable, before the write, so that no line is priced from a
        // bad answer.
        nombresRecus::exigerLigne(ligne, nombresVente::colonnesProduit());
        const bool produitStocke =
            ligne.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
        const QVariant client = !produitStocke ? QVariant(QString())
                                : sansStock    ? QVariant()
                                               : QVariant(QStringLiteral(" "));
        // The product's own fields come from the row just read, while the quantity, discount and
        // price are those entered in the editor.
        const auto ecrite = VentesClientService::traiterVente(ligne, quantite, remise, prix, gros, client);
        if (produitStocke && !sansStock) {
          const double qpg = toDouble(ligne.value(QStringLiteral("qte_par_gros")));
          // The stock is counted in retail units. Two wholesale units of 12 make 24; when
          // `qte_par_gros` is 0 or absent, the quantity is taken as entered.
          const double detail = gros && qpg > 0 ? quantite * qpg : quantite;
          // What the line held before returns to the stock, then the new quantity leaves it: with
          // 10 in stock, 3 already in the basket and 5 now entered, the notice sends 8.
          const ReponseServeur n = co_await rlc::notifier(
              adresse, rlc::avecLigne(rlc::routeActualiserStock(idProduit, stock + quantitePanier - detail,
                                                                toDouble(ligne.value("pa")),
                                                                toDouble(ligne.value("pv"))),
                                      ecrite.iu, ecrite.qte));
          if (n.ok()) {
            journalClient(QStringLiteral("✅ Serveur Updated"));
          } else if (rlc::genre(n) != rlc::Genre::Autre) {
            // The line stays as written here. A refusal takes it back, and any remaining failure
            // is thrown so that the user sees it.
            journalClient(rlc::texteEchec(n));
          } else if (rlc::refusee(n)) {
            if (!self) co_return;
            retirerLigneRefusee(ecrite, rlc::texteEchec(n));
          } else {
            throw ErreurMeruva(rlc::texteEchec(n).mid(QStringLiteral("Exception: ").size()));
          }
        }
        if (self) {
          // Read again after a refusal or a logged failure too, so that the tiles show the stock
          // as the terminal has it.
          lancerTache(chargerProduitsDuServeur(), QStringLiteral("Produits du serveur local"));
          rechargerFigures();
        }
      }
    }
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur: Exception: ") + texteErreur(e));
  }
  if (!self) co_return;
  _chargement = false;
  dessinerListe(_affichees);
  Q_EMIT ecritureFinie();
}

// Takes back a line the serving terminal refused, from the record that the write returned. If the
// undo itself fails, the user sees that error in place of the refusal, and the figures are not
// reloaded.
void VentesClientScreen::retirerLigneRefusee(const VentesClientService::LigneEcrite& ligne,
                                             const QString& texte) {
  try {
    VentesClientService::annuler(ligne);
  } catch (const std::exception& e) {
    erreurRouge(QStringLiteral("Erreur: Exception: ") + texteErreur(e));
    return;
  }
  erreurRouge(QStringLiteral("Erreur: ") + texte);
  rechargerFigures();
}

// Lines at quantity zero are removed before the preview opens. A failure to do so does not hold up
// the checkout.
void VentesClientScreen::validerTotal() {
  try {
    VentesClientService::supprimerVentesQuantiteZero();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Lignes à quantité zéro non supprimées, l'aperçu les montre : ") +
                                texteErreur(e);
  }
  lancerTache(ouvrirApercu(), QStringLiteral("Aperçu des ventes client"));
}

QCoro::Task<> VentesClientScreen::ouvrirApercu() {
  QPointer<VentesClientScreen> self(this);
  // Asked for again instead of using `_db`, which may be null if the opening failed.
  Executor* db = co_await DatabaseService::instance().database();
  // Counted as the preview reads them: the signed-in user's lines.
  if (!self || !elementsVentes::apercuPermis(this, VentesServeurService::nombreLignesUtilisateur(*db)))
    co_return;
  Navigateur::de(this)->push(QStringLiteral("AppercuVentes"));
}

// ---------------------------------------------------------------------------------------------
// Messages and sounds

void VentesClientScreen::erreurRouge(const QString& texte) {
  Avis::erreur(texte, kDureeLongueClientMs, window());
}

void VentesClientScreen::jouerSon(const QString& nom) {
  // A sound that cannot be played shows an error but does not interrupt the action that asked for
  // it.
  try {
    LecteurSon::instance().jouer(nom);
  } catch (const std::exception& e) {
    erreurRouge(QStringLiteral("Erreur son : ") + texteErreur(e));
  }
}
