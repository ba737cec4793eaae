/*
 * Shows a table's products as a list of tiles and records what is ordered on them, against the
 * server's calls when internet_only is "oui" and against the local database otherwise. Start-up
 * reads the preferences first, then a page of products, then the ordered figures for their ids;
 * scrolling, searching, scanning and stock signals feed the same two lists, the full one and the
 * filtered one on screen. publier turns the filtered list into model rows, while the tiles ask for
 * the ordered figures as they paint, so a change of figures needs just a repaint. Reads of the
 * list share a counter that lets late answers be dropped. The work runs in coroutines, which check
 * that the screen still exists after they resume.
 */
#include "secteurs/restaurant/ventes_rired_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "core/transmission_recu.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "stock/stock_service.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "vente/delta_produits.h"
#include "vente/service_produit_en_attente.h"

namespace ventesRiredScreen {
namespace {

// Row height in pixels. The card drawn inside is 94 high, since paint takes 3 off the top and the
// bottom.
constexpr int kHauteurTuile = 100;
constexpr int kBouton = 92;
// Pixels of horizontal travel from which a release counts as a swipe; a release that moved less in
// total can count as a tap.
constexpr int kGlissement = 40;
// Marks the footer row in two ways: as a column whose presence sets the row apart from a product,
// and as the value of its "cle" column.
const QString kFin = QStringLiteral("__fin");

// The button is painted and hit-tested from this one rectangle, so both must be given the same
// card rectangle. QRect::right() is the last pixel inside, so ten free pixels remain at the right
// and at the bottom: with right at 395 the button covers x 293 to 384.
QRect rectBouton(const QRect& r) { return QRect(r.right() - kBouton - 10, r.bottom() - 40, kBouton, 30); }

// One product tile: the cart box, the name, barcode, stock and what the table ordered, the price and
// "Ajouter" or "Modifier"; orange while the table holds some. The last row may be the list's footer.
class Tuile : public QStyledItemDelegate {
 public:
  // The three callbacks are asked again at each paint, so the tile holds no copy of the figures,
  // the loading state or the swipe offset. A repaint is enough to show a new value.
  Tuile(std::function<StatsTable(qint64)> stats, std::function<bool()> chargeSuite,
        std::function<int(int)> glissement, QObject* parent)
      : QStyledItemDelegate(parent),
        _stats(std::move(stats)),
        _chargeSuite(std::move(chargeSuite)),
        _glissement(std::move(glissement)) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Qt::UserRole tells the footer from a product and Qt::UserRole + 1 carries the whole product
    // row; the model's function in construire answers both.
    const bool fin = index.data(Qt::UserRole).toBool();
    return QSize(option.rect.width(), fin ? 44 : kHauteurTuile);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& c = theme::couleurs();
    // The view paints its rows with one shared painter, so pen, font and clip are put back before
    // each way out, the footer's early return included.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (index.data(Qt::UserRole).toBool()) {
      QFont f = option.font;
      f.setPointSizeF(f.pointSizeF() * 0.9);
      p->setFont(f);
      p->setPen(c.discret);
      p->drawText(option.rect, Qt::AlignCenter,
                  _chargeSuite() ? QStringLiteral("Chargement...") : QStringLiteral("Plus de données"));
      p->restore();
      return;
    }
    const Row produit = index.data(Qt::UserRole + 1).toMap();
    const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
    // The figures are looked up by product id and not read from the row, so the tile follows a new
    // order even when the product row itself did not change.
    const StatsTable s = _stats(id);
    const bool commande = s.totalCount > 0;
    const bool sombre = theme::estSombre();
    const QColor orange = sombre ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE6, 0x51, 0x00);
    const QColor bleu = sombre ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
    QRect r = option.rect.adjusted(4, 3, -4, -3);
    // Keeps a card that is being swiped from drawing over what lies beside its own row.
    p->setClipRect(option.rect);
    // The offset is positive to the right and negative to the left, and the text goes in the strip
    // the card uncovers. At 60 the strip starts 16 in from the left edge and is 44 wide; at -60 it
    // starts 60 before the right edge and is 44 wide again.
    if (const int decalage = _glissement(index.row()); decalage != 0) {
      // Under the card being swiped: what letting go will do.
      p->setPen(Qt::NoPen);
      p->setBrush(QColor(0x15, 0x65, 0xC0));
      p->drawRoundedRect(QRectF(r), 8, 8);
      p->setPen(Qt::white);
      const QRect libre = decalage > 0 ? QRect(r.left() + 16, r.top(), decalage - 16, r.height())
                                       : QRect(r.right() + decalage, r.top(), -decalage - 16, r.height());
      p->drawText(libre, Qt::AlignVCenter | (decalage > 0 ? Qt::AlignLeft : Qt::AlignRight),
                  QStringLiteral("✎  Glissez pour modifier la commande"));
      // Moves the card's rectangle before the rest is laid out from it, so the box, the texts, the
      // price and the button all slide together.
      r.translate(decalage, 0);
    }
    p->setPen(QPen(commande ? orange : bleu, commande ? 2 : 1));
    p->setBrush(commande ? (sombre ? QColor(0x4A, 0x2C, 0x0A) : QColor(0xFF, 0xF3, 0xE0)) : c.surface);
    p->drawRoundedRect(QRectF(r), 8, 8);
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(c.anneau, 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 7, 7);
    }
    // The cart box.
    const QRect boite(r.left() + 12, r.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    QColor fondBoite = commande ? orange : bleu;
    // Alpha 40 out of 255 leaves a pale tint of the border's colour behind the cart.
    fondBoite.setAlpha(40);
    p->setBrush(fondBoite);
    p->drawRoundedRect(QRectF(boite), 8, 8);
    p->setPen(QPen(commande ? orange : bleu, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF o = boite.topLeft();
    p->drawPolyline(QPolygonF{{o.x() + 9, o.y() + 13},
                              {o.x() + 12, o.y() + 13},
                              {o.x() + 15, o.y() + 24},
                              {o.x() + 26, o.y() + 24},
                              {o.x() + 29, o.y() + 16},
                              {o.x() + 13.5, o.y() + 16}});
    p->drawEllipse(QPointF(o.x() + 17, o.y() + 29), 1.6, 1.6);
    p->drawEllipse(QPointF(o.x() + 25, o.y() + 29), 1.6, 1.6);
    p->drawLine(QPointF(o.x() + 31, o.y() + 6), QPointF(o.x() + 31, o.y() + 12));
    p->drawLine(QPointF(o.x() + 28, o.y() + 9), QPointF(o.x() + 34, o.y() + 9));

    // The texts in the middle.
    const QColor encre = commande && !sombre ? QColor(0x21, 0x21, 0x21) : c.texte;
    const QColor discret = commande && !sombre ? QColor(0x55, 0x55, 0x55) : c.discret;
    const QRect bouton = rectBouton(r);
    const int gauche = boite.right() + 12;
    // The texts get what is left between the cart box and the button. For a row 400 wide starting
    // at 0, the card runs from 4 to 395, the box ends at 55, the texts start at 67 and the button
    // at 293, which gives 293 - 67 - 10 = 216 pixels; a longer name or code is elided to that.
    const int largeur = bouton.left() - gauche - 10;
    QFont nomF = option.font;
    nomF.setBold(true);
    nomF.setPointSizeF(nomF.pointSizeF() * 1.1);
    QFont petit = option.font;
    petit.setPointSizeF(petit.pointSizeF() * 0.8);
    QFont stockF = option.font;
    stockF.setPointSizeF(stockF.pointSizeF() * 0.9);
    // y runs down the card: each text adds its own font's height, so the lines stay apart when the
    // system font is larger.
    int y = r.top() + 8;
    QString nom = produit.value(QStringLiteral("produit")).toString();
    if (nom.isEmpty()) nom = QStringLiteral("Sans nom");
    p->setFont(nomF);
    p->setPen(encre);
    const int hNom = QFontMetrics(nomF).height();
    p->drawText(QRect(gauche, y, largeur, hNom), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nomF).elidedText(nom, Qt::ElideRight, largeur));
    y += hNom;
    QString code = StockService::bcStr(produit.value(QStringLiteral("barcode")));
    if (code.isEmpty()) code = QStringLiteral("Sans code-barres");
    p->setFont(petit);
    p->setPen(discret);
    const int hPetit = QFontMetrics(petit).height();
    p->drawText(QRect(gauche, y, largeur, hPetit), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(petit).elidedText(code, Qt::ElideRight, largeur));
    y += hPetit + 2;
    const double stock = lecteurNombre::champ(produit, QStringLiteral("qte"));
    // Zero counts as out of stock here, like a negative value: both are bold and in the error
    // colour.
    stockF.setBold(stock <= 0);
    p->setFont(stockF);
    p->setPen(stock <= 0 ? c.erreur : bleu);
    const int hStock = QFontMetrics(stockF).height();
    p->drawText(QRect(gauche, y, largeur, hStock), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Stock: ") + montants::formatQuantiteFr(stock));
    y += hStock + 2;
    if (commande) {
      const QString badge = QStringLiteral("Commandé: ") + montants::formatQuantiteFr(s.totalCount);
      const QFontMetrics fm(petit);
      const QRect rb(gauche, y, fm.horizontalAdvance(badge) + 12, hPetit + 2);
      p->setPen(Qt::NoPen);
      p->setBrush(theme::kVertSucces);
      p->drawRoundedRect(QRectF(rb), 4, 4);
      p->setPen(Qt::white);
      p->setFont(petit);
      p->drawText(rb, Qt::AlignCenter, badge);
    }

    // The price and the button.
    QFont prixF = option.font;
    prixF.setBold(true);
    p->setFont(prixF);
    p->setPen(c.succes);
    const QString prix =
        chiffresRestaurant::montantProduit(produit, lecteurNombre::champ(produit, QStringLiteral("pv")),
                                           preference::texte(QStringLiteral("devise")));
    p->drawText(QRect(bouton.left() - 40, r.top() + 8, bouton.width() + 40, QFontMetrics(prixF).height()),
                Qt::AlignRight | Qt::AlignVCenter, prix);
    const QColor fondBouton = commande ? theme::kBleuMarque : theme::kVertSucces;
    p->setPen(Qt::NoPen);
    // In the dark theme the button of an ordered product takes a brighter blue in place of the
    // brand one.
    p->setBrush(sombre && commande ? QColor(0x3D, 0x5A, 0xFE) : fondBouton);
    p->drawRoundedRect(QRectF(bouton), 6, 6);
    p->setPen(Qt::white);
    p->drawText(bouton, Qt::AlignCenter, commande ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"));
    p->restore();
  }

 private:
  std::function<StatsTable(qint64)> _stats;
  std::function<bool()> _chargeSuite;
  std::function<int(int)> _glissement;
};

}  // namespace
}  // namespace ventesRiredScreen

VentesRiredScreen::VentesRiredScreen(QString idTable, QString nomTable, QString serveur, QWidget* parent)
    : QWidget(parent),
      _idTable(std::move(idTable)),
      _nomTable(std::move(nomTable)),
      _serveur(std::move(serveur)) {
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("VentesRiredScreen"));
  setAutoFillBackground(true);
  construire();

  _debounce = new Minuterie(this);
  connect(_debounce, &Minuterie::ecoulee, this, [this] {
    // The text may be back to what was last searched when the pause ends, for example a letter
    // typed and erased within it, or Enter may already have run the search. No second read is made
    // then.
    if (_searchController->text() == _lastQuery) return;
    _lastQuery = _searchController->text();
    lancerTache(rechercherMaintenant(_lastQuery), QStringLiteral("Recherche de la table"));
  });
  connect(_searchController, &QLineEdit::textChanged, this, &VentesRiredScreen::surRechercheModifiee);
  connect(_liste->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    // The next page is asked for 200 pixels before the end: with a maximum of 1000, from 800 on.
    // The flags are tested here as well as in chargerPlusDeDonnees, because valueChanged fires
    // many times during one scroll and each would otherwise launch a task.
    if (v >= _liste->verticalScrollBar()->maximum() - 200 && !_isLoadingMore && _hasMoreData && !_isSearching)
      lancerTache(chargerPlusDeDonnees(), QStringLiteral("Page suivante de la table"));
  });
  // After the first frame, as the page is shown.
  QTimer::singleShot(0, this, [this] { lancerTache(_demarrer(), QStringLiteral("Ouverture de la table")); });
  _refreshTimer = new Minuterie(this);
  _refreshTimer->setRepetee(true);
  connect(_refreshTimer, &Minuterie::ecoulee, this, [this] {
    lancerTache(appliquerDeltaProduits(false), QStringLiteral("Rafraîchissement de la table"));
  });
  // Between signals, the stock is refreshed every 45 s without force; _surSignalStock runs the
  // same refresh with force.
  _refreshTimer->demarrer(horloge::delaiMs(45000));
  connect(&SignalStock::instance(), &SignalStock::change, this, &VentesRiredScreen::_surSignalStock);
  // What other devices sold changes the totals; products they changed or added change the list.
  suiviReception::suivre(this, {QStringLiteral("journaliers"), QStringLiteral("ventes")},
                         [this] { return chargerTotalVentes(); });
  // With a search on screen the same query is run again, since chargerDonneesInitiales would put
  // the full list in place of its results.
  suiviReception::suivre(this, {QStringLiteral("produits")}, [this] {
    return _lastQuery.isEmpty() ? chargerDonneesInitiales() : rechercherMaintenant(_lastQuery);
  });
}

VentesRiredScreen::~VentesRiredScreen() = default;

// ---------------------------------------------------------------------------------------------
// Layout

void VentesRiredScreen::construire() {
  elementsVentes::OptionsBarre o;
  o.nom = QStringLiteral("Rired");
  o.nomBadge = QStringLiteral("badgeRired");
  o.panier = [this] { lancerTache(afficherArticlesVentes(), QStringLiteral("Commande de la table")); };
  o.choix = [this](const QString& v) { choixMenu(v); };
  o.retour = [this] { retour(); };
  _barre = elementsVentes::construireBarre(this, o);
  _barre.titre->setText(_nomTable);
  // The menu is filled at each opening because its entries depend on _secteur, which is not yet
  // read while the screen is being built.
  connect(_barre.menu, &QMenu::aboutToShow, this, [this] { remplirMenu(); });
  const elementsVentes::Corps corps = elementsVentes::construireCorps(this, _barre.widget, 12);

  auto* bande = new QWidget(corps.widget);
  bande->setObjectName(QStringLiteral("bandeRechercheRired"));
  bande->setFixedHeight(60);
  auto* lb = disposition::ligne(bande, {});
  _searchController = elementsVentes::champRecherche(bande, QStringLiteral("rechercheRired"));
  _searchController->setMinimumHeight(40);
  lb->addWidget(_searchController, 1);
  auto* scanner = bouton::outil(QStringLiteral("▥"), QStringLiteral("Scanner un code-barres"), bande,
                                QStringLiteral("scannerRired"));
  scanner->setMinimumSize(48, 44);
  QFont fs = scanner->font();
  fs.setPointSizeF(fs.pointSizeF() * 1.8);
  scanner->setFont(fs);
  connect(scanner, &QToolButton::clicked, this,
          [this] { lancerTache(ouvrirScanner(), QStringLiteral("Scanner de la table")); });
  lb->addWidget(scanner);
  corps.lignes->addWidget(bande);

  const elementsVentes::PileListe pile = elementsVentes::pileListe(
      corps.widget, QStringLiteral("messageListeRired"), elementsVentes::Message::aLaLigne);
  _pile = pile.pile;
  _messageListe = pile.message;
  _liste = new QListView(_pile);
  _liste->setObjectName(QStringLiteral("listeProduitsRired"));
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setProperty("role", "transparent");
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The footer is 44 high and a product 100, so the view must ask the delegate for the size of
  // each row.
  _liste->setUniformItemSizes(false);
  _liste->setSelectionMode(QAbstractItemView::NoSelection);
  _liste->setMouseTracking(true);
  _modele = new ModeleLignes(
      QStringLiteral("cle"),
      [](const Row& l, int, int role) -> QVariant {
        // The display role gives the product's name as the row's plain text, although the delegate
        // paints the tile from the row itself. The footer gives an empty string there.
        if (role == Qt::DisplayRole)
          return l.contains(ventesRiredScreen::kFin) ? QString()
                                                     : l.value(QStringLiteral("produit")).toString();
        if (role == Qt::UserRole) return l.contains(ventesRiredScreen::kFin);
        if (role == Qt::UserRole + 1) return l;
        return {};
      },
      this);
  _liste->setModel(_modele);
  _liste->setItemDelegate(new ventesRiredScreen::Tuile(
      [this](qint64 id) { return chiffresPour(id); }, [this] { return _isLoadingMore; },
      [this](int rang) { return _glissement.decalageDe(rang); }, _liste));
  // Two filters are needed: mouse events reach the viewport, while key presses go to the list,
  // which holds the focus. eventFilter accepts both objects.
  _liste->viewport()->installEventFilter(this);
  _liste->installEventFilter(this);
  _pile->addWidget(_liste);
  corps.lignes->addWidget(_pile, 1);
  // Leaves room under the list for the total button, which is not in this layout but set at the
  // bottom by placerEnBas; without it the button could cover the last tile's buttons.
  corps.lignes->addSpacing(70);

  _valider = elementsVentes::boutonValider(this, QStringLiteral("validerTotalRired"));
  connect(_valider, &QPushButton::clicked, this, [this] { valider(); });
  elementsVentes::raccourcis(this, _searchController, _valider, [this] { retour(); });
  elementsVentes::clavierRecherche(this, _searchController, _valider, [this](bool quantite) {
    lancerTache(rechercherEtAjouter(quantite), QStringLiteral("Recherche de la table"));
  });
  dessinerTotaux();
  publier();
}

void VentesRiredScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // No layout follows the window for this button, so it has to be placed again at each change of
  // size.
  elementsVentes::placerEnBas(_valider, this);
}

void VentesRiredScreen::remplirMenu() {
  // As this runs at each opening, the entries of the previous one must go first or they would pile
  // up. The data set on an entry, not its label, is what choixMenu compares, so the two must be
  // changed together.
  _barre.menu->clear();
  if (estSecteur(_secteur, u"RESTAURANT")) {
    _barre.menu->addAction(QStringLiteral("Imprimer Commandes Cuisine"))
        ->setData(QStringLiteral("Commandes Cuisine"));
    _barre.menu->addAction(QStringLiteral("Imprimer Commandes Boisson"))
        ->setData(QStringLiteral("Commandes Boisson"));
    _barre.menu->addAction(QStringLiteral("Imprimer Commandes Divers"))
        ->setData(QStringLiteral("Commandes Divers"));
    _barre.menu->addAction(QStringLiteral("Addition"))->setData(QStringLiteral("Addition"));
  }
  _barre.menu->addAction(QStringLiteral("Importer les Ventes"))->setData(QStringLiteral("option1"));
  _barre.menu->addAction(QStringLiteral("Exporter les Ventes"))->setData(QStringLiteral("option2"));
}

void VentesRiredScreen::choixMenu(const QString& valeur) {
  // An unknown value falls through and does nothing. Import and export lead to the same screen and
  // differ in the tab it starts on, 1 for import and 0 for export.
  if (valeur == QLatin1String("Commandes Cuisine"))
    lancerTache(_printCommande(QStringLiteral("CUISINE"), QStringLiteral("CUISINE")),
                QStringLiteral("Ticket cuisine"));
  else if (valeur == QLatin1String("Commandes Boisson"))
    lancerTache(_printCommande(QStringLiteral("BOISSON"), QStringLiteral("BOISSON")),
                QStringLiteral("Ticket boisson"));
  else if (valeur == QLatin1String("Commandes Divers"))
    lancerTache(_printCommande(QStringLiteral("DIVERS"), QStringLiteral("DIVERS")),
                QStringLiteral("Ticket divers"));
  else if (valeur == QLatin1String("Addition"))
    lancerTache(_openPrintDialogAddition(), QStringLiteral("Addition de la table"));
  else if (valeur == QLatin1String("option1"))
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  else if (valeur == QLatin1String("option2"))
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
}

void VentesRiredScreen::retour() {
  // Goes back to the tables for the two activities that have them and to the reservations for the
  // others. The page is replaced, not pushed, so going back and forth does not stack screens.
  const bool tables = secteurParmi(_secteur, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"});
  Navigateur::de(this)->replace(tables ? QStringLiteral("TablesScreen")
                                       : QStringLiteral("ReservationsScreen"));
}

void VentesRiredScreen::valider() { lancerTache(ouvrirApercu(), QStringLiteral("Aperçu de la table")); }

// The table to the checkout, never with no line.
QCoro::Task<> VentesRiredScreen::ouvrirApercu() {
  // The user can leave while the coroutine is suspended, and this would then point to a destroyed
  // widget. The QPointer becomes null in that case, so it is tested after an await and before
  // members are touched; the other coroutines here do the same.
  QPointer<VentesRiredScreen> self(this);
  // Online, the badge's count is what decides. Offline, the database is asked again just before
  // the checkout, so the decision does not rest on a count shown earlier.
  int lignes = _salesCount;
  if (_internetOnly != QLatin1String("oui")) {
    // Every user's lines count here, not only the badge's.
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    lignes = tableRired::lignesOuvertes(*db, preference::texte(QStringLiteral("idm")),
                                        preference::texte(QStringLiteral("idsuc")), _idTable);
  }
  if (!elementsVentes::apercuPermis(this, lignes)) co_return;
  // push gets no argument here: the table goes through the "iu" preference, and the server and the
  // table's name through TransmissionRecu. All of it is set before the push so that it is in place
  // when the page is built.
  PreferencesStore::instance().setString(QStringLiteral("iu"), _idTable);
  TransmissionRecu::retenirTable(_serveur, _nomTable);
  Navigateur::de(this)->push(QStringLiteral("AppercuVentes"));
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VentesRiredScreen::publier() {
  // The rows are rebuilt whole from _produitsFiltres, on copies, so "cle" and the footer never
  // enter the product lists themselves.
  Rows lignes;
  lignes.reserve(_produitsFiltres.size() + 1);
  for (const Row& p : _produitsFiltres) {
    Row l = p;
    // The key joins id and name, for example "12_Riz", so a renamed product counts as another row
    // for the model.
    l.insert(QStringLiteral("cle"), p.value(QStringLiteral("id")).toString() + QLatin1Char('_') +
                                        p.value(QStringLiteral("produit")).toString());
    lignes << l;
  }
  // The footer is there only while a further page may exist. A search returns its results in one
  // go, and an empty list shows a message instead, so neither has one.
  if (_hasMoreData && !_isSearching && !_produitsFiltres.isEmpty())
    lignes << Row{{ventesRiredScreen::kFin, true}, {QStringLiteral("cle"), ventesRiredScreen::kFin}};
  _modele->remplacer(lignes);
  // Asked for even if the rows are the same as before, since the ordered figures and the loading
  // text are not part of them.
  _modele->redessiner();
  // The order of the tests matters. The waiting page shows only when there is nothing to display,
  // so a reload over existing tiles leaves them visible; the error comes before the empty list, so
  // that a failed read is not announced as a branch without products.
  if (_isLoading && _produitsFiltres.isEmpty()) {
    _pile->setCurrentIndex(0);
  } else if (_erreurFlux) {
    _messageListe->setText(QStringLiteral("Erreur lors de la récupération des produits"));
    _pile->setCurrentWidget(_messageListe);
  } else if (_produitsFiltres.isEmpty()) {
    _messageListe->setText(_isSearching ? QStringLiteral("Aucun produit ne correspond à votre recherche.")
                                        : QStringLiteral("Aucun produit trouvé."));
    _pile->setCurrentWidget(_messageListe);
  } else {
    _pile->setCurrentWidget(_liste);
  }
  dessinerTotaux();
}

void VentesRiredScreen::dessinerTotaux() {
  elementsVentes::afficherNombre(_barre.badge, _salesCount);
  QStringList lignes{QStringLiteral("Valider le total")};
  // Lines whose product names no currency are summed under an empty key and shown in the office
  // currency. With 12 under the empty key and 5 under "USD", the button gets its title, then 12 in
  // the office currency, then 5 in USD.
  const QString bureau = chiffresRestaurant::deviseBureau(preference::texte(QStringLiteral("devise")));
  for (auto it = _totalVentesParDevise.cbegin(); it != _totalVentesParDevise.cend(); ++it)
    lignes << montants::formatMontant(it.value(), it.key().isEmpty() ? bureau : it.key());
  _valider->setText(lignes.join(QLatin1Char('\n')));
  // The number of text lines has just changed, and the button's height with it, so it is placed
  // again.
  elementsVentes::placerEnBas(_valider, this);
}

// ---------------------------------------------------------------------------------------------
// Start-up and loading

QCoro::Task<> VentesRiredScreen::_demarrer() {
  QPointer<VentesRiredScreen> self(this);
  // The order counts: _internetOnly chooses the source of all later reads, and
  // chargerNomEntreprise fills _idm and _idSuc, which the online request for the ordered figures
  // sends. The products are therefore read last.
  co_await _loadSettings();
  if (!self) co_return;
  chargerNomEntreprise();
  co_await _initData();
  if (!self) co_return;
  co_await chargerDonneesInitiales();
  if (!self) co_return;
  // Set once the first list and its figures have been attempted, just before the signal. A failed
  // read also gets here, because chargerDonneesInitiales catches standard exceptions itself.
  _demarre = true;
  Q_EMIT demarrageTermine();
}

QCoro::Task<> VentesRiredScreen::_loadSettings() {
  _internetOnly = preference::texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  // Online mode returns before the local database is opened.
  if (_internetOnly == QLatin1String("oui")) co_return;
  co_await DatabaseService::instance().database();
}

void VentesRiredScreen::chargerNomEntreprise() {
  // The values are assigned by position, so this order must stay that of the tuple
  // preferencesEcran returns.
  std::tie(_idm, _secteur, _idSuc, _conditionnerSuppression, _dateDuJour) = tableRired::preferencesEcran();
  _barre.sousTitre->setText(_dateDuJour);
}

QCoro::Task<> VentesRiredScreen::_initData() {
  if (_internetOnly == QLatin1String("oui")) co_return;
  co_await DatabaseService::instance().database();
}

QCoro::Task<Rows> VentesRiredScreen::chargerPage(int numero) {
  // The firm and the branch are read from the preferences at each page, not from the members, so
  // the page matches what the preferences hold at that moment.
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  if (_internetOnly == QLatin1String("oui")) {
    const tableRired::Champs champs1{{QStringLiteral("idm"), idm},
                                     {QStringLiteral("id_suc"), idSuc},
                                     {QStringLiteral("page"), numero},
                                     {QStringLiteral("pageSize"), tableRired::kTaillePage}};
    const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_produits"), champs1);
    // The server's rows go through normaliser so that callers can read the same columns whichever
    // source answered.
    co_return tableRired::normaliser(tableRired::lignes(r));
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return tableRired::page(*db, idm, idSuc, numero);
}

QCoro::Task<> VentesRiredScreen::chargerDonneesInitiales() {
  QPointer<VentesRiredScreen> self(this);
  // Takes a new number, which makes the answer of a search or a page still under way out of date.
  const int demande = ++_demandeListe;
  _isLoading = true;
  publier();
  try {
    // Reads the page at _currentPage, which moves on only after a page with rows; an empty page
    // marks the end of the products.
    const Rows page = co_await chargerPage(_currentPage);
    if (!self) co_return;
    if (demande == _demandeListe) {
      if (page.isEmpty()) {
        _hasMoreData = false;
      } else {
        _produits += page;
        _produitsFiltres = _produits;
        ++_currentPage;
      }
    }
    co_await _relireChiffres();
    if (!self) co_return;
    _erreurFlux = false;
    // Lowered before this first publier, and the figures are read after it: the tiles appear at
    // once, and the ordered quantities follow when they arrive.
    _isLoading = false;
    publier();
    QList<qint64> ids;
    for (const Row& r : _produits) ids << r.value(QStringLiteral("id")).toLongLong();
    // A failure to read the figures is caught in the called method, so it does not turn into the
    // list's error below.
    co_await chargerStatsVentesPourIds(ids);
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement initial : ") + texteErreur(e);
    // Nothing could be read: say so rather than show an empty branch.
    _erreurFlux = _produits.isEmpty();
  }
  _isLoading = false;
  _isLoadingMore = false;
  publier();
}

QCoro::Task<> VentesRiredScreen::chargerPlusDeDonnees() {
  // One page at a time, or two tasks would read the same _currentPage and add its products twice.
  // During a search the scroll concerns the results, which have no next page.
  if (_isLoadingMore || !_hasMoreData || _isSearching) co_return;
  QPointer<VentesRiredScreen> self(this);
  _isLoadingMore = true;
  _modele->redessiner();
  // The number is read, not raised: a next page makes no other read out of date, but a search or
  // reload started meanwhile makes this one so. The page is then dropped without moving
  // _currentPage, so its products are asked for again later.
  const int demande = _demandeListe;
  try {
    const Rows page = co_await chargerPage(_currentPage);
    if (!self) co_return;
    if (demande == _demandeListe && !_isSearching) {
      if (page.isEmpty()) {
        _hasMoreData = false;
      } else {
        _produits += page;
        // Both lists can take the same page because, outside a search, the one on screen is the
        // full one.
        _produitsFiltres += page;
        ++_currentPage;
        publier();
        QList<qint64> ids;
        // Figures are asked for the new page alone; those of the earlier pages are already in
        // _ventesStats.
        for (const Row& r : page) ids << r.value(QStringLiteral("id")).toLongLong();
        co_await chargerStatsVentesPourIds(ids);
        if (!self) co_return;
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement supplémentaire : ") + texteErreur(e);
  }
  // Also reached after a failure. _currentPage and _hasMoreData are then unchanged, so the next
  // scroll near the end tries the same page again.
  _isLoadingMore = false;
  publier();
}

// Typing just arms the timer. After 500 ms the handler set in the constructor reads the field as
// it then stands.
void VentesRiredScreen::surRechercheModifiee() { _debounce->demarrer(horloge::delaiMs(500)); }

// The text is taken by value: callers pass _lastQuery, which can change while this coroutine is
// suspended.
QCoro::Task<> VentesRiredScreen::rechercherMaintenant(QString texte) {
  QPointer<VentesRiredScreen> self(this);
  // The number is raised even for an empty text. Otherwise an earlier search still waiting for its
  // answer could put its results over the full list restored below.
  const int demande = ++_demandeListe;
  if (texte.isEmpty()) {
    _isSearching = false;
    _isLoading = false;
    // Leaving a search reads nothing: the pages loaded so far were kept in _produits.
    _produitsFiltres = _produits;
    publier();
    co_return;
  }
  ++_recherches;
  _isSearching = true;
  _isLoading = true;
  publier();
  try {
    Rows resultat;
    if (_internetOnly == QLatin1String("oui")) {
      const tableRired::Champs champs2{{QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
                                       {QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"))},
                                       {QStringLiteral("query"), texte}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("search_produits"), champs2);
      resultat = tableRired::normaliser(tableRired::lignes(r));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      resultat = tableRired::rechercher(*db, preference::texte(QStringLiteral("idm")),
                                        preference::texte(QStringLiteral("idsuc")), texte);
    }
    // A newer read has taken over the list and its loading state, so this one leaves without
    // touching either.
    if (!self || demande != _demandeListe) co_return;
    _produitsFiltres = resultat;
    publier();
    QList<qint64> ids;
    for (const Row& r : resultat) ids << r.value(QStringLiteral("id")).toLongLong();
    co_await chargerStatsVentesPourIds(ids);
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur lors de la recherche : ") + texteErreur(e);
  }
  // The same test is needed after a failure, which skips the one above. When this is still the
  // latest search, the loading state ends and the tiles on screen before it stay.
  if (demande != _demandeListe) co_return;
  _isLoading = false;
  publier();
}

QCoro::Task<> VentesRiredScreen::rechercherEtAjouter(bool quantite) {
  QPointer<VentesRiredScreen> self(this);
  if (_searchController->text().trimmed().isEmpty()) co_return;
  // Enter does not wait for the typing pause.
  _debounce->arreter();
  _lastQuery = _searchController->text();
  // Foresees the number rechercherMaintenant is about to take, since a QCoro task runs at once up
  // to its first suspension. With the counter at 7 the search takes 8; if it reads 9 on return,
  // the list belongs to another read and nothing must be added from it.
  const int demande = _demandeListe + 1;
  co_await rechercherMaintenant(_lastQuery);
  // Exactly one result is required: with none there is nothing to add, and with several the user
  // has to choose a tile.
  if (!self || demande != _demandeListe || _produitsFiltres.size() != 1) co_return;
  const Row produit = _produitsFiltres.first();
  // With a quantity wanted the editor opens, and the search stays in the field.
  if (quantite) {
    ouvrirEditeurProduit(produit);
    co_return;
  }
  co_await toucherProduit(produit);
  if (!self) co_return;
  // Ready for the next code.
  _searchController->clear();
  // Clearing the field emits textChanged, which arms the timer again. It is stopped because the
  // full list is restored right here.
  _debounce->arreter();
  _lastQuery.clear();
  co_await rechercherMaintenant(QString());
}

// ---------------------------------------------------------------------------------------------
// Scanning

QCoro::Task<> VentesRiredScreen::ouvrirScanner() {
  QPointer<VentesRiredScreen> self(this);
  // The scanner opens again after each code, found or not, so several products can be scanned in a
  // row. Closing it without a code, or with an empty one, ends the loop.
  while (self) {
    const QVariant code =
        co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
    if (!self || !code.isValid() || code.toString().isEmpty()) co_return;
    const QString texte = code.toString();
    // This also arms the search pause, so a code that is not found stays in the field and the list
    // is then filtered by it.
    _searchController->setText(texte);
    _playClickSound10scan();
    const std::optional<Row> produit = co_await _rechercherProduit(texte);
    if (!self) co_return;
    if (produit) {
      co_await _enregistrerVente(*produit);
      if (!self) co_return;
      _searchController->clear();
    } else {
      message(QStringLiteral("Produit non trouvé !"), 4000);
    }
  }
}

QCoro::Task<std::optional<Row>> VentesRiredScreen::_rechercherProduit(QString code) {
  try {
    if (_internetOnly == QLatin1String("oui")) {
      const tableRired::Champs champs3{
          {QStringLiteral("idm"), _idm}, {QStringLiteral("id_suc"), _idSuc}, {QStringLiteral("query"), code}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("search_produits"), champs3);
      const Rows lignes = tableRired::normaliser(tableRired::lignes(r));
      if (lignes.isEmpty()) co_return std::nullopt;
      // The server searches by text and can return several products, so the one whose barcode is
      // exactly the code wins; failing that, the first is taken.
      for (const Row& l : lignes)
        if (StockService::bcStr(l.value(QStringLiteral("barcode"))) == code) co_return l;
      co_return lignes.first();
    }
    Executor* db = co_await DatabaseService::instance().database();
    co_return tableRired::produitParCode(*db, code, _idm, _idSuc);
  } catch (const std::exception& e) {
    // A failed read is logged and then ends like an unknown code, so the caller says the product
    // was not found and scanning goes on.
    qWarning().noquote() << QStringLiteral("Erreur de recherche du code : ") + texteErreur(e);
  }
  co_return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void VentesRiredScreen::_surSignalStock() {
  lancerTache(appliquerDeltaProduits(true), QStringLiteral("Signal de stock de la table"));
}

QCoro::Task<> VentesRiredScreen::appliquerDeltaProduits(bool force) {
  // Not a coroutine itself: it hands back the task of deltaProduits::tirer, and the rows that task
  // brings come in through patcherListes.
  return deltaProduits::tirer(
      this, _internetOnly == QLatin1String("oui"), force, preference::texte(QStringLiteral("idm")),
      preference::texte(QStringLiteral("idsuc")), &tableRired::lignesDelta, QStringLiteral("rired"),
      [this](const Rows& fraiches) { patcherListes(fraiches); });
}

void VentesRiredScreen::patcherListes(const Rows& fraiches) {
  // Both lists are patched because search results are separate copies of the rows. The screen is
  // published again only when patcher reports a change, so an idle refresh costs no redraw.
  if (deltaProduits::patcher(fraiches, {&_produits, &_produitsFiltres},
                             {[](const QVariant& v) { return v.toString(); }, true, true}))
    publier();
}

// ---------------------------------------------------------------------------------------------
// Figures of the order

QCoro::Task<> VentesRiredScreen::chargerStatsVentesPourIds(QList<qint64> ids) {
  QPointer<VentesRiredScreen> self(this);
  QList<qint64> distincts;
  // Zero, negative and repeated ids are left out: 5, 5, 0, 9 becomes 5, 9. With nothing left, no
  // request is made.
  for (const qint64 id : ids)
    if (id > 0 && !distincts.contains(id)) distincts << id;
  if (distincts.isEmpty()) co_return;
  try {
    QHash<qint64, StatsTable> stats;
    if (_internetOnly == QLatin1String("oui")) {
      QStringList texte;
      for (const qint64 id : distincts) texte << QString::number(id);
      const tableRired::Champs champs4{{QStringLiteral("idm"), _idm},
                                       {QStringLiteral("id_suc"), _idSuc},
                                       {QStringLiteral("table_iu"), _idTable},
                                       {QStringLiteral("ids"), texte.join(QLatin1Char(','))}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_ventes_stats_batch"), champs4);
      for (const Row& item : tableRired::lignes(r)) {
        bool ok = false;
        const qint64 id = item.value(QStringLiteral("id_produit")).toString().toLongLong(&ok);
        // An entry whose id is not a whole number is skipped; stored under 0 it would belong to no
        // product.
        if (!ok) continue;
        stats.insert(id, StatsTable{lecteurNombre::champ(item, QStringLiteral("totalCount")),
                                    lecteurNombre::champ(item, QStringLiteral("remise")),
                                    lecteurNombre::champ(item, QStringLiteral("totalMontant"))});
      }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      stats = tableRired::stats(*db, _idTable, distincts);
    }
    if (!self) co_return;
    // An id the answer leaves out has no line left: its tile goes back to not ordered.
    for (const qint64 id : distincts) _ventesStats.insert(id, stats.value(id));
    // Only a repaint is needed, as the figures are not in the model's rows.
    _modele->redessiner();
  } catch (const std::exception& e) {
    // After a failure the previous figures stay on the tiles instead of dropping to not ordered.
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur chargerStatsVentesPourIds: ") + texteErreur(e);
  }
}

ComptageVentes VentesRiredScreen::comptage() {
  // Bundles the owner, the read, what to do with the number and the prefix for errors. The read
  // looks the preferences up each time it runs, so the bundle can be built in the constructor,
  // before start-up has read them.
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            QPointer<VentesRiredScreen> self(this);
            const QString id = preference::texte(QStringLiteral("id")),
                          idm = preference::texte(QStringLiteral("idm")),
                          idSuc = preference::texte(QStringLiteral("idsuc"));
            // No value is returned rather than 0, so that missing preferences do not pass for a
            // table without lines.
            if (id.isEmpty() || idm.isEmpty() || idSuc.isEmpty()) {
              qInfo().noquote() << QStringLiteral(
                  "Paramètres manquants dans les préférences (id, idm ou idsuc).");
              co_return std::nullopt;
            }
            if (_internetOnly == QLatin1String("oui")) {
              const tableRired::Champs champs5{{QStringLiteral("idm"), idm},
                                               {QStringLiteral("id_suc"), idSuc},
                                               {QStringLiteral("table_iu"), _idTable}};
              const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_ventes_count"), champs5);
              if (!self) co_return std::nullopt;
              // A count that is absent or unreadable becomes 0, and decimals are cut off.
              co_return double(lecteurNombre::entierTronque(r.value(QStringLiteral("count"))).value_or(0));
            }
            Executor* db = co_await DatabaseService::instance().database();
            if (!self) co_return std::nullopt;
            const int n = tableRired::compte(*db, id, idm, idSuc, _idTable);
            co_await deleteZeroOrNegativeQte();
            if (!self) co_return std::nullopt;
            co_return n;
          },
          [this](double n) {
            _salesCount = int(n);
            dessinerTotaux();
          },
          QStringLiteral("Erreur lors du comptage des ventes : ")};
}

QCoro::Task<> VentesRiredScreen::chargerTotalVentes() {
  QPointer<VentesRiredScreen> self(this);
  try {
    QMap<QString, double> totaux;
    if (_internetOnly == QLatin1String("oui")) {
      const tableRired::Champs champs6{{QStringLiteral("idm"), _idm},
                                       {QStringLiteral("id_suc"), _idSuc},
                                       {QStringLiteral("table_iu"), _idTable}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_totals_by_devise"), champs6);
      // One entry per currency. If "totals" is missing the map is empty, and the button then shows
      // no amount.
      const QJsonObject t = r.value(QStringLiteral("totals")).toObject();
      for (auto it = t.begin(); it != t.end(); ++it)
        totaux.insert(it.key(), lecteurNombre::valeur(it.value().toVariant()).value_or(0));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      totaux = tableRired::totaux(*db, preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                                  preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), _idTable);
    }
    if (!self) co_return;
    // The whole map is replaced, so a currency whose lines are gone disappears, and the changes
    // made by appliquerEcartTotauxLocaux give way to the sums just read.
    _totalVentesParDevise = totaux;
    dessinerTotaux();
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur loadTotalVentes: ") + texteErreur(e);
  }
}

void VentesRiredScreen::appliquerEcartTotauxLocaux(std::optional<bool> compte, const QString& devise,
                                                   double plus, double moins) {
  // Adjusts the total without a new read: 12 with 5.8 added and 0 removed becomes 17.8, and a
  // currency not seen before starts from 0.
  _totalVentesParDevise[devise] = _totalVentesParDevise.value(devise) + plus - moins;
  // true adds a line, false removes one, and no value leaves the count alone, as when the quantity
  // of an existing line changes. The count stays within 0 and 999999.
  if (compte) _salesCount = std::clamp(_salesCount + (*compte ? 1 : -1), 0, 999999);
  dessinerTotaux();
}

// ---------------------------------------------------------------------------------------------
// Recording a line

ContexteCommande VentesRiredScreen::contexte() const {
  // A snapshot taken once per operation, so the checks, the line and its time agree even if a
  // preference changes during an await. Firm and branch come from start-up, the user and the stock
  // rules from the preferences now.
  ContexteCommande c;
  c.idm = _idm;
  c.idSuc = _idSuc;
  c.table = _idTable;
  c.serveur = _serveur;
  c.userId = preference::texte(QStringLiteral("id"));
  c.nom = preference::texte(QStringLiteral("nom"));
  c.email = preference::texte(QStringLiteral("email"));
  c.vendreSansStock = preference::texte(QStringLiteral("vendre_sans_stock"), QStringLiteral("no"));
  c.venteStockInsuffisant =
      preference::texte(QStringLiteral("vente_stock_insuffisant"), QStringLiteral("non"));
  c.enLigne = _internetOnly == QLatin1String("oui");
  c.quand = horloge::maintenant();
  return c;
}

QCoro::Task<> VentesRiredScreen::toucherProduit(Row produit) {
  // While a read is under way the tiles may be about to change, so a tap is ignored.
  if (_isLoading) co_return;
  // Only rows whose nature is "Produit" are held to their stock; others pass whatever "qte" says.
  if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
      preference::texte(QStringLiteral("vendre_sans_stock")) != QLatin1String("oui") &&
      !(lecteurNombre::champ(produit, QStringLiteral("qte")) > 0)) {
    message(QStringLiteral("Quantité insuffisante dans le stock pour ce produit"), 4000);
    co_return;
  }
  QPointer<VentesRiredScreen> self(this);
  co_await _enregistrerVente(produit);
  if (self) jouerSonClic();
}

QCoro::Task<> VentesRiredScreen::_enregistrerVente(Row produit) {
  // One save at a time: a second tap during the first is dropped, not queued.
  if (_isSaving) co_return;
  QPointer<VentesRiredScreen> self(this);
  _isSaving = true;
  _modele->redessiner();
  try {
    const ContexteCommande c = contexte();
    const qint64 id = lecteurNombre::entier(produit.value(QStringLiteral("id"))).value_or(0);
    // The line's identifier is kept per product until the save succeeds. After a failure the next
    // tap sends the same identifier again instead of creating a new one.
    QString iu = _iuEnAttente.value(id);
    if (iu.isEmpty()) {
      iu = newIu(c.userId);
      _iuEnAttente.insert(id, iu);
    }
    const double pv = lecteurNombre::champ(produit, QStringLiteral("pv"));
    const double taux = lecteurNombre::champ(produit, QStringLiteral("tva"));
    const double stock = lecteurNombre::champ(produit, QStringLiteral("qte"));
    const QString devise = produit.value(QStringLiteral("devise")).toString();
    const QString nature = produit.value(QStringLiteral("nature")).toString();
    const bool stocke = nature == QLatin1String("Produit");
    // Zero or negative stock stops the sale only for a stocked product, and only when neither of
    // the two preferences allows it.
    if (stocke && c.vendreSansStock != QLatin1String("oui") &&
        c.venteStockInsuffisant != QLatin1String("oui") && stock <= 0) {
      _showStockError();
      // This return skips the end of the method, so the flag is lowered here; left up, it would
      // block all later saves.
      _isSaving = false;
      _modele->redessiner();
      co_return;
    }
    // Read before the figures below are raised, since afterwards the count would be above zero
    // even for a new line.
    const bool dejaCommande = chiffresPour(id).totalCount > 0;
    if (c.enLigne) {
      const QString categorie = produit.value(QStringLiteral("id_categorie")).toString();
      // A product without a category gets "no" in its place.
      const Row ligne = CommandesRestaurant::ligneTable(
          produit, c, iu, categorie.isEmpty() ? QStringLiteral("no") : categorie);
      const QString json =
          QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(ligne)).toJson(QJsonDocument::Compact));
      // The firm named: the server writes a line only under the sender's.
      const tableRired::Champs champs7{{QStringLiteral("data"), json},
                                       {QStringLiteral("idm"), c.idm},
                                       {QStringLiteral("id_suc"), c.idSuc}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("add_vente"), champs7);
      if (!self) co_return;
      // The server's stock is taken over only when the answer carries it and the product is
      // stocked; otherwise the tile keeps the value it had.
      if (r.contains(QStringLiteral("new_stock")) && stocke)
        appliquerStock(id,
                       lecteurNombre::valeur(r.value(QStringLiteral("new_stock")).toVariant()).value_or(0));
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      const std::optional<double> recalcule = CommandesRestaurant::enregistrerTableLocal(produit, c, iu);
      double nouveau = stock;
      // The recomputed stock wins. Without one, 5 becomes 4, unless selling without stock is
      // allowed, in which case it stays 5. A product that is not stocked keeps its value.
      if (stocke)
        nouveau = recalcule ? *recalcule : (c.vendreSansStock == QLatin1String("oui") ? stock : stock - 1);
      appliquerStock(id, nouveau);
      const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
      if (!barcode.isEmpty()) co_await serviceProduitEnAttente().fonctionVerification(barcode);
      if (!self) co_return;
    }
    // The price with its tax, the rate being a percentage: 10 at 16 gives 10 + 10 * 16 / 100 =
    // 11.6.
    const double unite = pv + pv * taux / 100;
    // Looked up again here because the figures may have been reread during the awaits above.
    StatsTable s = chiffresPour(id);
    s.totalCount += 1;
    s.totalMontant += unite;
    _ventesStats.insert(id, s);
    // The number of lines grows only when the product was not yet on the table; the amount grows
    // in both cases.
    appliquerEcartTotauxLocaux(dejaCommande ? std::nullopt : std::optional<bool>(true), devise, unite, 0);
    // Done only now that the line is written, so that the next tap on this product starts with a
    // new identifier.
    _iuEnAttente.remove(id);
    publier();
    jouerSonClic();
  } catch (const std::exception& e) {
    if (!self) co_return;
    montrerMessageErreur(texteErreur(e));
  }
  if (!self) co_return;
  _isSaving = false;
  _modele->redessiner();
  Q_EMIT operationTerminee();
}

// Changes the row in both lists, since the search results are copies. The search in a list stops
// at the first row with this id, and an id found in neither changes nothing.
void VentesRiredScreen::appliquerStock(qint64 id, double stock) {
  for (Rows* liste : {&_produits, &_produitsFiltres})
    for (Row& r : *liste)
      if (r.value(QStringLiteral("id")).toLongLong() == id) {
        r.insert(QStringLiteral("qte"), stock);
        break;
      }
}

// ---------------------------------------------------------------------------------------------
// Messages and sounds

void VentesRiredScreen::message(const QString& texte, int dureeMs, bool erreur) {
  BarreMessage::montrer(this, texte, dureeMs, erreur ? theme::kRougeErreur : QColor());
}

void VentesRiredScreen::montrerMessageErreur(const QString& texte) {
  Avis::toast(QStringLiteral("Erreur : ") + texte, Avis::Longueur::Longue, theme::kRougeErreur, window());
}

void VentesRiredScreen::_showStockError() {
  const QString t = CommandesRestaurant::kStockInsuffisant;
  message(t, 4000);
  Avis::toast(t, Avis::Longueur::Longue, theme::kRougeErreur, window());
}

void VentesRiredScreen::jouer(const QString& son) {
  // A failing sound turns into a message and goes no further. _enregistrerVente plays one after
  // the line is written, and an exception there would be reported as a failed sale.
  try {
    LecteurSon::instance().jouer(son);
  } catch (const std::exception& e) {
    message(QStringLiteral("Erreur son : ") + texteErreur(e), 3000, true);
  }
}

void VentesRiredScreen::jouerSonClic() { jouer(sons::kClic); }
void VentesRiredScreen::jouerSonClic10() { jouer(sons::kTape); }
void VentesRiredScreen::_playClickSound10scan() { jouer(sons::kBip); }

// ---------------------------------------------------------------------------------------------
// Tiles

Row VentesRiredScreen::produitA(const QModelIndex& index) const {
  const Row l = _modele->ligne(index.row());
  // The footer gives an empty row, which callers test before they act on it.
  return l.contains(ventesRiredScreen::kFin) ? Row() : l;
}

EntreeEditeurRired VentesRiredScreen::entreeEditeur(const Row& produit) const {
  const auto n = [&](const char* cle) { return lecteurNombre::champ(produit, cle); };
  EntreeEditeurRired e;
  e.idProduit = lecteurNombre::entier(produit.value(QStringLiteral("id"))).value_or(0);
  const StatsTable s = chiffresPour(e.idProduit);
  e.nom = produit.value(QStringLiteral("produit")).toString();
  if (e.nom.isEmpty()) e.nom = QStringLiteral("Sans nom");
  e.nature = produit.value(QStringLiteral("nature")).toString();
  e.stock = n("qte");
  // Without a positive count on the table the editor starts at 0, and the discount below follows
  // the same rule.
  e.quantite = s.totalCount > 0 ? s.totalCount : 0;
  e.pv = n("pv");
  e.remise = s.totalCount > 0 ? s.remise : 0;
  // Only a missing or null wholesale price falls back to the unit price. One recorded as 0 is read
  // as it is.
  const QVariant gros = produit.value(QStringLiteral("prix_gros"));
  e.prixGros = gros.isValid() && !gros.isNull() ? n("prix_gros") : e.pv;
  e.remiseProduit = n("remise");
  e.qteParGros = n("qte_par_gros");
  return e;
}

void VentesRiredScreen::ouvrirEditeurProduit(const Row& produit) {
  try {
    jouerSonClic10();
    const EntreeEditeurRired e = entreeEditeur(produit);
    // With this preference at "oui" the entry goes through traiterFermeture first; otherwise the
    // editor opens directly.
    if (_conditionnerSuppression == QLatin1String("oui"))
      traiterFermeture(e);
    else
      lancerTache(montrerFenetreModification(e), QStringLiteral("Éditeur de la table"));
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("ERREUR lors du clic: ") + texteErreur(ex);
    qWarning().noquote() << QStringLiteral("Stack trace: ");
    message(QStringLiteral("Erreur: ") + texteErreur(ex), 3000, true);
  }
}

bool VentesRiredScreen::eventFilter(QObject* o, QEvent* e) {
  if (o != _liste->viewport() && o != _liste) return QWidget::eventFilter(o, e);
  if (e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    const QModelIndex i = _liste->currentIndex();
    // Return, Enter and Space on the current tile do what a tap on the card does. The key is
    // consumed even on the footer, where nothing is recorded.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && i.isValid()) {
      const Row p = produitA(i);
      if (!p.isEmpty()) lancerTache(toucherProduit(p), QStringLiteral("Tape sur une tuile"));
      return true;
    }
    // Other keys, the arrows among them, go on to the list for its own navigation.
    return false;
  }
  // The gesture is followed first and interpreted only once lacher reports a release; until then
  // the event continues on its way to the list.
  if (_glissement.suivre(_liste, e)) return false;
  const auto lache = _glissement.lacher(_liste, e);
  if (!lache) return QWidget::eventFilter(o, e);
  const QPoint fin = lache->fin;
  const QPoint d = lache->trajet;
  const Row produit = produitA(lache->index);
  // The same margins as in paint, so that the card and its button are tested where they are drawn.
  const QRect r = _liste->visualRect(lache->index).adjusted(4, 3, -4, -3);
  if (produit.isEmpty()) return false;
  // The move must be long enough and more sideways than vertical. A release at (45, 10) opens the
  // editor in either direction, while (45, 60) is left to the scrolling.
  if (std::abs(d.x()) >= ventesRiredScreen::kGlissement && std::abs(d.x()) > std::abs(d.y())) {
    // A swipe opens the editor; the tile stays where it is.
    ouvrirEditeurProduit(produit);
    return true;
  }
  // Too long for a tap without being a swipe: (30, 20) adds up to 50, so nothing is recorded. A
  // short move such as (5, 3) goes on to the tests below.
  if (d.manhattanLength() >= ventesRiredScreen::kGlissement) return false;
  // The button lies inside the card, so it is tested first; otherwise a press on it would add one
  // unit instead of opening the editor.
  if (ventesRiredScreen::rectBouton(r).contains(fin)) {
    ouvrirEditeurProduit(produit);
    return true;
  }
  if (r.contains(fin)) {
    lancerTache(toucherProduit(produit), QStringLiteral("Tape sur une tuile"));
    return true;
  }
  // A release in the margin between two cards does nothing.
  return false;
}
