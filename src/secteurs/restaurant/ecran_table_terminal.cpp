/*
 * Runs the order screen of one table: a searchable list of product tiles whose taps and editor
 * answers become order lines, plus the printing of tickets and the bill. The timer calls tick,
 * which awaits fetchProduits; publier then filters _produits into the model, and the tiles ask
 * lireMontantEtNombreVentes for their figures. Those figures come from _stats, filled by one
 * database read and valid until _statsLues is cleared. construireRecherche has to run before
 * construireListe, which uses the search field, and construireListe before the first resize, which
 * positions its widgets. Coroutines hold a QPointer because the screen can be destroyed while they
 * are suspended.
 */
#include "secteurs/restaurant/ecran_table_terminal.h"

#include <qcoro/qcorotimer.h>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/transmission_recu.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/commandes_terminal.h"
#include "secteurs/restaurant/panneau_terminal.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/tuile_terminal.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/dialogue_modifier_produit.h"

namespace {}  // namespace

// Only the fields and the timer are set up here; the widgets come from the construire methods, and
// no read is scheduled until planifier starts the timer.
EcranTableTerminal::EcranTableTerminal(QString idTable, QString nomTable, QString serveur, Variante v,
                                       QWidget* parent)
    : QWidget(parent),
      _idTable(std::move(idTable)),
      _nomTable(std::move(nomTable)),
      _serveur(std::move(serveur)),
      _variante(std::move(v)) {
  setAutoFillBackground(true);
  _minuterie = new Minuterie(this);
  connect(_minuterie, &Minuterie::ecoulee, this,
          [this] { lancerTache(tick(), QStringLiteral("Produits du poste serveur")); });
}

// The timer dies with the screen: a read under way finds nothing to re-arm.
EcranTableTerminal::~EcranTableTerminal() { _minuterie->arreter(); }

// ---------------------------------------------------------------------------------------------
// Layout

elementsVentes::Corps EcranTableTerminal::construireBarre(elementsVentes::OptionsBarre o) {
  // The name, badge and two callbacks are set here over whatever the caller put in those options;
  // the other options pass through unchanged.
  o.nom = _variante.suffixe;
  o.nomBadge = QStringLiteral("badge") + _variante.suffixe;
  o.choix = [this](const QString& v) { choixMenu(v); };
  o.retour = [this] { retour(); };
  _barre = elementsVentes::construireBarre(this, o);
  _barre.titre->setText(_nomTable);
  // The menu is filled when it is about to open, so its entries follow the value _secteur has at
  // that moment.
  connect(_barre.menu, &QMenu::aboutToShow, this, [this] { remplirMenu(); });
  return elementsVentes::construireCorps(this, _barre.widget, 12);
}

QLineEdit* EcranTableTerminal::construireRecherche(QWidget* parent) {
  _searchController = elementsVentes::champRecherche(parent, QStringLiteral("recherche") + _variante.suffixe);
  _searchController->setMinimumHeight(40);
  return _searchController;
}

// Stacks the waiting page, the message and the list in one pile, then adds the veil and the
// validate button over them. The search field is wired last, once publier has everything it
// touches.
void EcranTableTerminal::construireListe(const elementsVentes::Corps& corps) {
  const QString& x = _variante.suffixe;
  const elementsVentes::PileListe pile = elementsVentes::pileListe(
      corps.widget, QStringLiteral("messageListe") + x, elementsVentes::Message::uneLigne);
  _pile = pile.pile;
  _messageListe = pile.message;
  // The tiles hold no figures of their own: they fetch them by product id through this callback,
  // which answers nullopt when the read failed.
  const ListeTuiles tuiles =
      creerListeTuiles(_pile, this, x, [this](qint64 id) { return lireMontantEtNombreVentes(id); });
  _liste = tuiles.liste;
  _modele = tuiles.modele;
  _gestes = tuiles.gestes;
  connect(_gestes, &GestesTuiles::touche, this,
          [this](const Row& p) { lancerTache(toucherProduit(p), QStringLiteral("Tape sur un produit")); });
  // A failed figures read counts as no order. With the button and a count of 0 the editor opens
  // empty; with a count of 2, boutonModifier runs first and the editor opens on the table's
  // quantity; a swipe opens on the table's quantity in both cases.
  connect(_gestes, &GestesTuiles::edition, this, [this](const Row& p, bool bouton) {
    const bool commande = lireMontantEtNombreVentes(p.value(QStringLiteral("id")).toLongLong())
                              .value_or(StatsTable{})
                              .totalCount > 0;
    if (bouton && commande) boutonModifier(p);
    // "Ajouter" starts from nothing; a swipe and "Modifier" from what the table holds.
    ouvrirEditeur(p, !bouton || commande);
  });
  _pile->addWidget(_liste);
  corps.lignes->addWidget(_pile, 1);
  corps.lignes->addSpacing(70);

  // The veil is a child of the pile but not one of its pages, so it can cover whichever page is
  // current. In return its geometry and stacking have to be kept by hand, in resizeEvent and
  // publier.
  _voile = new QWidget(_pile);
  _voile->setObjectName(QStringLiteral("chargement") + x);
  auto* lv = new QVBoxLayout(_voile);
  lv->addWidget(new Anneau(36, _voile), 0, Qt::AlignCenter);
  _voile->hide();

  _valider = elementsVentes::boutonValider(this, QStringLiteral("validerTotal") + x);
  connect(_valider, &QPushButton::clicked, this, [this] { valider(); });
  elementsVentes::raccourcis(this, _searchController, _valider, [this] { retour(); });
  elementsVentes::clavierRecherche(this, _searchController, _valider,
                                   [this](bool quantite) { ajouterTrouve(quantite); });
  dessinerFigures();
  publier();
  connect(_searchController, &QLineEdit::textChanged, this, [this] { publier(); });
}

// Neither the validate button nor the veil is managed by a layout, so both are placed again at
// each resize.
void EcranTableTerminal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  elementsVentes::placerEnBas(_valider, this);
  _voile->setGeometry(_pile->rect());
}

void EcranTableTerminal::remplirMenu() { PanneauTerminal::remplirMenu(_barre.menu, _secteur); }

// The chosen kind goes unchanged to _printCommande as the ticket category; only the task's label
// uses it in lower case.
bool EcranTableTerminal::choisirEntreeCommune(const QString& valeur) {
  return PanneauTerminal::choisir(
      valeur, this,
      [this](QString sorte) {
        lancerTache(_printCommande(sorte), QStringLiteral("Ticket ") + sorte.toLower());
      },
      [this] { lancerTache(_openPrintDialogAddition(), QStringLiteral("Addition de la table")); });
}

void EcranTableTerminal::choixMenu(const QString& valeur) { choisirEntreeCommune(valeur); }

// Called just before the editor opens on a product already ordered; there is nothing to do at this
// level.
void EcranTableTerminal::boutonModifier(const Row&) {}

void EcranTableTerminal::retour() { Navigateur::de(this)->replace(QStringLiteral("TablesScreen")); }

// The checkout finds the table it closes in the preferences.
void EcranTableTerminal::retenirTable() {
  PreferencesStore::instance().setString(QStringLiteral("iu"), _idTable);
  TransmissionRecu::retenirTable(_serveur, _nomTable);
}

void EcranTableTerminal::valider() { lancerTache(ouvrirApercu(), QStringLiteral("Aperçu de la table")); }

// The open lines are read at the moment of the request, and apercuPermis decides on them. A
// refusal leaves the preferences untouched.
QCoro::Task<> EcranTableTerminal::ouvrirApercu() {
  QPointer<EcranTableTerminal> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  // The test on self must come first: the right-hand side uses this, which may be gone after the
  // wait for the database.
  if (!self || !elementsVentes::apercuPermis(
                   this, tableRired::lignesOuvertes(*db, preference::texte(QStringLiteral("idm")),
                                                    preference::texte(QStringLiteral("idsuc")), _idTable)))
    co_return;
  // Has to precede the push, since the pushed screen looks for the table in the preferences.
  retenirTable();
  Navigateur::de(this)->push(QStringLiteral("AppercuVentes"));
}

// Acts only when the search designates exactly one product; with zero or two matches nothing is
// added and the text stays. The quantity variant opens the editor and also keeps the text, while
// the direct one adds a unit and clears it, which brings the whole list back through textChanged.
void EcranTableTerminal::ajouterTrouve(bool quantite) {
  // The list is filtered as it is typed: what it shows is the search's answer.
  if (!_listeRecue || _searchController->text().trimmed().isEmpty()) return;
  const Rows trouves = filtrerProduits(_produits, _searchController->text());
  if (trouves.size() != 1) return;
  const Row produit = trouves.first();
  if (quantite) {
    ouvrirEditeur(produit, true);
    return;
  }
  lancerTache(toucherProduit(produit), QStringLiteral("Ajout par la recherche"));
  // Ready for the next code.
  _searchController->clear();
}

// Refilters the products and picks the page: the first one until a list has been received, the
// message when the filter leaves nothing, otherwise the list. Clearing _statsLues first makes the
// repainted tiles read fresh figures, so each keystroke in the search also renews them.
void EcranTableTerminal::publier() {
  _statsLues = false;
  _modele->remplacer(filtrerProduits(_produits, _searchController->text()));
  if (!_listeRecue) {
    _pile->setCurrentIndex(0);
  } else if (_modele->rowCount() == 0) {
    _messageListe->setText(QStringLiteral("Aucun produit trouvé."));
    _pile->setCurrentWidget(_messageListe);
  } else {
    _pile->setCurrentWidget(_liste);
  }
  // Done after the page change and ended by raise, because the page just made current could
  // otherwise cover the veil.
  _voile->setGeometry(_pile->rect());
  _voile->setVisible(_isLoading);
  _voile->raise();
}

// ---------------------------------------------------------------------------------------------
// Refresh and figures

void EcranTableTerminal::planifier() { _minuterie->demarrer(horloge::delaiMs(kRafraichissementMs)); }

// Re-arming only after the await keeps a slow read from overlapping the next timed one.
QCoro::Task<> EcranTableTerminal::tick() {
  QPointer<EcranTableTerminal> self(this);
  co_await fetchProduits();
  // The next read starts 3 s after this one ended.
  if (self) planifier();
}

// Reads the whole table once and serves each product from that copy: painting 40 tiles costs one
// query, not 40. Without a database the figures are zero; nullopt is kept for a failed read, so
// callers can tell the two apart.
std::optional<StatsTable> EcranTableTerminal::lireMontantEtNombreVentes(qint64 idProduit) {
  if (!_db) return StatsTable{};
  if (!_statsLues) {
    try {
      _stats = commandesTerminal::statsTable(*_db, _idTable);
    } catch (const std::exception&) {
      // _statsLues stays false, so the next request tries the read again.
      return std::nullopt;
    }
    _statsLues = true;
    ++_lecturesStats;
  }
  // A product without open lines is absent from the hash, and value then gives a default
  // StatsTable rather than an error.
  return _stats.value(idProduit);
}

// For changed orders with an unchanged product list: the model is left alone and the figures are
// read again during the repaint. The update goes to the viewport because that is where an item
// view paints.
void EcranTableTerminal::redessinerTuiles() {
  _statsLues = false;
  _liste->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Taps and the editor

QCoro::Task<> EcranTableTerminal::toucherProduit(Row produit) {
  // A tap during loading is dropped, not queued.
  if (_isLoading) co_return;
  // Stock blocks the tap only for the nature "Produit", and only when selling without stock is not
  // "oui". The quantity is the one in the tapped row: 0 or -1 is refused, 0.5 passes.
  if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
      preference::texte(QStringLiteral("vendre_sans_stock")) != QLatin1String("oui") &&
      !(lecteurNombre::champ(produit, "qte") > 0)) {
    message(QStringLiteral("Quantité insuffisante dans le stock pour ce produit"), 4000);
    co_return;
  }
  QPointer<EcranTableTerminal> self(this);
  co_await _enregistrerVente(std::move(produit));
  if (!self) co_return;
  jouer(sons::kClic);
  co_await QCoro::sleepFor(std::chrono::milliseconds(horloge::delaiMs(150)));
}

// Prepares the editor and returns while it is still open; the answer arrives later through the
// callback. quantite and remise are the starting values, whereas remiseProduit is read from the
// product row.
QCoro::Task<> EcranTableTerminal::montrerFenetreModification(Row produit, double quantite, double remise) {
  QPointer<EcranTableTerminal> self(this);
  try {
    DialogueModifierProduit::Entrees e;
    e.produit = produit.value(QStringLiteral("produit")).toString();
    if (e.produit.isEmpty()) e.produit = QStringLiteral("Sans nom");
    e.qte = quantite;
    e.remise = remise;
    e.remiseProduit = lecteurNombre::champ(produit, "remise");
    e.pv = lecteurNombre::champ(produit, "pv");
    const QVariant gros = produit.value(QStringLiteral("prix_gros"));
    // A missing or null wholesale price falls back to the retail price: with pv 500 and no
    // prix_gros, the editor gets 500 for both.
    e.prixGros = gros.isValid() && !gros.isNull() ? lecteurNombre::champ(produit, "prix_gros") : e.pv;
    e.stock = lecteurNombre::champ(produit, "qte");
    e.nature = produit.value(QStringLiteral("nature")).toString();
    e.qteParGros = lecteurNombre::champ(produit, "qte_par_gros");
    e.prixModifiable = preference::estOui(QStringLiteral("modifier_vente"));
    e.venteSansStock = preference::estOui(QStringLiteral("vendre_sans_stock"));
    const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
    // Copied out because the callback outlives e. enregistrerSaisie thus receives the stock and
    // quantity as they stood when the editor opened, even if the list was refreshed meanwhile.
    const double stock = e.stock;
    auto* d = new DialogueModifierProduit(
        e,
        [self, id, stock, quantite](double q, double r, double prix, bool enGros) {
          if (!self) return;
          // This coroutine takes its data as parameters, not captures: parameters are copied into
          // the coroutine frame, while captures would vanish with the temporary lambda at the
          // first suspension.
          lancerTache(
              [](QPointer<EcranTableTerminal> ecran, SaisieTerminal s, double st,
                 double avant) -> QCoro::Task<> {
                // The outer try has been left by the time the user answers, so save errors must be
                // caught here.
                try {
                  if (ecran) co_await ecran->enregistrerSaisie(s, st, avant);
                } catch (const std::exception& ex) {
                  if (ecran)
                    ecran->erreurRouge(QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(ex));
                }
              }(self, SaisieTerminal{id, enGros, q, r, prix}, stock, quantite),
              self->_variante.tacheModification);
        },
        {}, this);
    d->setObjectName(QStringLiteral("editeur") + _variante.suffixe);
    // Nobody else deletes the dialog; closing it frees it.
    d->setAttribute(Qt::WA_DeleteOnClose);
    poserVoile(d);
    d->open();
    Q_EMIT editeurOuvert(d);
  } catch (const std::exception& ex) {
    erreurRouge(QStringLiteral("Erreur lors de l'affichage du modal: ") + texteErreur(ex));
  }
  co_return;
}

// ---------------------------------------------------------------------------------------------
// Messages and sounds

void EcranTableTerminal::message(const QString& texte, int dureeMs, bool erreur) {
  BarreMessage::montrer(this, texte, dureeMs, erreur ? theme::kRougeErreur : QColor());
}

void EcranTableTerminal::erreurRouge(const QString& texte) {
  Avis::toast(texte, Avis::Longueur::Longue, theme::kRougeErreur, window());
}

// A sound failure ends in a toast and does not propagate: in toucherProduit the sale has already
// gone through when the click is played.
void EcranTableTerminal::jouer(const QString& son) {
  try {
    LecteurSon::instance().jouer(son);
  } catch (const std::exception& e) {
    Avis::toast(QStringLiteral("Erreur son : ") + texteErreur(e),
                _variante.erreurSonBreve ? Avis::Longueur::Courte : Avis::Longueur::Longue,
                theme::kRougeErreur, window());
  }
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

QCoro::Task<> EcranTableTerminal::_printCommande(QString categorie) {
  // Prints one category, then marks its lines as printed. The document is read and built inside
  // the constructor that imprimer calls, and imprime carries its content back out for the marking.
  QPointer<EcranTableTerminal> self(this);
  const ContexteTicket c{_idTable, _nomTable, _serveur, false, false};
  // Only what the dialog's document held is marked: a line added meanwhile stays to print.
  auto imprime = std::make_shared<ContenuTicket>();
  // Both conditions are needed: the variant's flag has no effect on categories other than
  // "BOISSON".
  const bool seulementNon = _variante.boissonsNonMarquees && categorie == QLatin1String("BOISSON");
  try {
    // Captures values and the shared content, not this, so building a document does not depend on
    // the screen. Each call overwrites *imprime, which therefore matches the last document built.
    ConstructeurPdf constructeur = [c, categorie, seulementNon,
                                    imprime](FormatPdf f) -> QCoro::Task<QByteArray> {
      Executor* db = co_await DatabaseService::instance().database();
      *imprime = ticketsRestaurant::lireTicketTerminal(
          *db, categorie, seulementNon, EnteteTicket::depuisPreferences(c),
          preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
          preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), c.table);
      co_return ticketsRestaurant::pdfTicketTable(*imprime, categorie, f, false);
    };
    const bool fait = co_await imprimer(constructeur);
    // When imprimer answers false, no line is marked and operationTerminee is not emitted.
    if (!self || !fait) co_return;
    try {
      auto& db = DatabaseService::instance();
      // One transaction, so an error midway does not leave part of the ticket marked. The failure
      // is shown to the user, and operationTerminee still follows.
      db.transaction([&](Executor& t) { ticketsRestaurant::marquerTerminal(t, *imprime); });
    } catch (const std::exception& e) {
      message(QStringLiteral("Erreur de mis à jour table ventes ") + texteErreur(e), 4000,
              _variante.erreurMarquageRouge);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Ticket non imprimé : ") + texteErreur(e);
  }
  if (self) Q_EMIT operationTerminee();
}

// The bill marks nothing, so the answer of imprimer is not looked at, and operationTerminee
// follows success, refusal or error alike. Its lines are read when the document is built, not when
// the menu entry is chosen.
QCoro::Task<> EcranTableTerminal::_openPrintDialogAddition() {
  QPointer<EcranTableTerminal> self(this);
  const ContexteTicket c{_idTable, _nomTable, _serveur, false, false};
  try {
    ConstructeurPdf constructeur = [c](FormatPdf f) -> QCoro::Task<QByteArray> {
      Executor* db = co_await DatabaseService::instance().database();
      const Rows lignes = ticketsRestaurant::lireAdditionTable(
          *db, preference::texte(QStringLiteral("idm")), preference::texte(QStringLiteral("idsuc")), c.table);
      co_return ticketsRestaurant::pdfAdditionTerminal(ticketsRestaurant::enteteAdditionTerminal(c),
                                                       ticketsRestaurant::lignesAddition(lignes), f);
    };
    co_await imprimer(constructeur);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Addition non imprimée : ") + texteErreur(e);
  }
  if (self) Q_EMIT operationTerminee();
}
