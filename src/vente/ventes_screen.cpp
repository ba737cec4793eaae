#include "vente/ventes_screen.h"

#include <QDate>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "stock/stock_service.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/delta_produits.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/elements_ventes.h"
#include "vente/feuille_articles.h"
#include "vente/feuille_vente_par_total.h"

namespace {
using nombresVente::toDouble;

VentesScreen::Rapport& rapportVentes() {
  static VentesScreen::Rapport r;
  return r;
}
VentesScreen::Rapport& rapportClient() {
  static VentesScreen::Rapport r;
  return r;
}
VentesScreen::Rapport& rapportCategorie() {
  static VentesScreen::Rapport r;
  return r;
}

// The green disc of an accepted tap; touches go through it.
class CocheAjout : public QWidget {
 public:
  explicit CocheAjout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cocheAjout"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(76, 76);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor halo = theme::kVertSucces;
    halo.setAlpha(60);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(rect());
    QColor disque = theme::kVertSucces;
    disque.setAlpha(230);
    p.setBrush(disque);
    p.drawEllipse(QRectF(8, 8, 60, 60));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(25, 39), QPointF(34, 48), QPointF(52, 29)}));
  }
};

}  // namespace

void VentesScreen::setRapports(Rapport ventes, Rapport client, Rapport categorie) {
  rapportVentes() = std::move(ventes);
  rapportClient() = std::move(client);
  rapportCategorie() = std::move(categorie);
}

VentesScreen::VentesScreen(QWidget* parent)
    : QWidget(parent), _panier(std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences())) {
  setObjectName(QStringLiteral("VentesScreen"));
  setAutoFillBackground(true);
  construire();

  _minuterieRecherche = new Minuterie(this);
  connect(_minuterieRecherche, &Minuterie::ecoulee, this, [this] {
    if (_recherche->text() == _dernierTexte) return;
    _dernierTexte = _recherche->text();
    rechercherMaintenant(_dernierTexte);
  });
  connect(_recherche, &QLineEdit::textChanged, this, &VentesScreen::surRechercheModifiee);
  connect(_zoneListe.defil->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (v >= _zoneListe.defil->verticalScrollBar()->maximum() - 200 && !_chargementSuite && _resteAcharger &&
        !_enRecherche)
      chargerPlusDeDonnees();
  });

  lancerTache(chargerReglagesEtDonnees(), QStringLiteral("Ouverture des ventes"));
  _minuterieDelta = new QTimer(this);
  connect(_minuterieDelta, &QTimer::timeout, this,
          [this] { lancerTache(appliquerDeltaProduits(false), QStringLiteral("Délai des ventes")); });
  _minuterieDelta->start(horloge::delaiMs(45000));
  connect(&SignalStock::instance(), &SignalStock::change, this, [this] {
    lancerTache(appliquerDeltaProduits(true), QStringLiteral("Signal de stock des ventes"));
    lancerTache(relireFigures(), QStringLiteral("Figures du panier"));
  });
  // What other devices sold changes the figures; products they changed or added change the list
  // (the one searched for, when a search is under way).
  suiviReception::suivre(this, {QStringLiteral("ventes")}, [this] { return relireFigures(); });
  suiviReception::suivre(this, {QStringLiteral("produits")}, [this] {
    return _enRecherche ? rechercher(_dernierTexte) : chargerDonneesInitiales();
  });
}

void VentesScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Back from a screen opened over this one (the preview, the till), which may have saved the basket.
  if (!_chargement) lancerTache(relireFigures(), QStringLiteral("Figures du panier"));
}

// The basket's figures as stored, for every product listed.
QCoro::Task<> VentesScreen::relireFigures() {
  // A write under way moves the figures itself.
  if (_panier->occupe()) co_return;
  QPointer<VentesScreen> self(this);
  std::shared_ptr<PanierVentes> panier = _panier;
  QList<qint64> ids;
  for (const Rows* liste : {&_produits, &_produitsAffiches})
    for (const Row& r : *liste)
      if (const qint64 id = r.value(QStringLiteral("id")).toLongLong(); !ids.contains(id)) ids << id;
  co_await panier->chargerFigures(ids);
  if (self) emettre();
}

VentesScreen::~VentesScreen() = default;

// ---------------------------------------------------------------------------------------------
// Layout

// The menu's entries, with the report entries only for those allowed to see them.
void VentesScreen::entreeVenteParTotal() {
  _barre.menu->clear();
  const bool rapports = _reglages.voirRapportVente == QLatin1String("oui");
  const struct {
    const char* valeur;
    const char* libelle;
    bool montre;
  } entrees[] = {
      {"Desktop", "Ventes avec Code barre", true},
      {"option1", "Importer les ventes", true},
      {"option2", "Exporter les ventes", true},
      {"Ventes avec Codes-barres", "Ventes avec Codes-barres", true},
      {"Historique des Ventes", "Historique des Ventes - Recettes", rapports},
      {"Rapport des Ventes", "Rapport des Ventes - Recettes", rapports},
      {"rapport_client", "Rapport des Ventes par Client", rapports},
      {"Factures", "Factures", true},
      {"refresh", "Rafraîchir", true},
      {"category", "Ventes par Catégorie", true},
  };
  for (const auto& e : entrees)
    if (e.montre) _barre.menu->addAction(QString::fromUtf8(e.libelle))->setData(QString::fromUtf8(e.valeur));
  const bool actif = _venteParTotal == QLatin1String("oui");
  QAction* bascule = _barre.menu->addAction(actif ? QStringLiteral("Vente par total : activée")
                                                  : QStringLiteral("Vente par total : désactivée"));
  bascule->setData(QStringLiteral("toggle_vente_par_total"));
  bascule->setCheckable(true);
  bascule->setChecked(actif);
  _barre.menu->addAction(QStringLiteral("Chercher une facture"))->setData(QStringLiteral("chercher_facture"));
}

void VentesScreen::construire() {
  elementsVentes::OptionsBarre o;
  o.nom = QStringLiteral("Ventes");
  o.nomBadge = QStringLiteral("badgePanier");
  o.panier = [this] { lancerTache(afficherArticlesVentes(), QStringLiteral("Panier des ventes")); };
  o.choix = [this](const QString& valeur) { choixMenu(valeur); };
  _barre = elementsVentes::construireBarre(this, o);
  connect(_barre.menu, &QMenu::aboutToShow, this, [this] {
    _reglages.voirRapportVente = preference::texte("voir_rapport_vente");
    entreeVenteParTotal();
  });
  const elementsVentes::Corps corps = elementsVentes::construireCorps(this, _barre.widget, 12);

  auto* ligneRecherche = new QHBoxLayout;
  _recherche = elementsVentes::champRecherche(corps.widget, QStringLiteral("rechercheVentes"));
  ligneRecherche->addWidget(_recherche, 1);
  auto* effacer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Effacer"), corps.widget,
                                QStringLiteral("effacerRechercheVentes"));
  effacer->hide();
  connect(_recherche, &QLineEdit::textChanged, effacer,
          [effacer](const QString& t) { effacer->setVisible(!t.isEmpty()); });
  connect(effacer, &QToolButton::clicked, this, [this] {
    _minuterieRecherche->arreter();
    const QSignalBlocker bloque(_recherche);
    _recherche->clear();
    _dernierTexte.clear();
    rechercherMaintenant(QString());
  });
  ligneRecherche->addWidget(effacer);
  ligneRecherche->addWidget(elementsVentes::boutonCamera(this, corps.widget, QStringLiteral("cameraVentes"),
                                                         QStringLiteral("Ventes avec Code barre"),
                                                         QStringLiteral("CaisseScreen")));
  corps.lignes->addLayout(ligneRecherche);

  const elementsVentes::PileListe pile = elementsVentes::pileListe(
      corps.widget, QStringLiteral("messageListeVentes"), elementsVentes::Message::aLaLigne);
  _pile = pile.pile;
  _message = pile.message;
  _zoneListe = elementsVentes::construireListe(_pile, QStringLiteral("listeVentes"), 96);
  corps.lignes->addWidget(_pile, 1);

  _valider = elementsVentes::boutonValider(this, QStringLiteral("validerTotal"));
  _valider->setProperty("forme", "pilule");
  connect(_valider, &QPushButton::clicked, this, [this] { ouvrirApercu(); });
  elementsVentes::raccourcis(this, _recherche, _valider);
  elementsVentes::clavierRecherche(this, _recherche, _valider, [this](bool quantite) {
    lancerTache(rechercherEtAjouter(quantite), QStringLiteral("Recherche des ventes"));
  });
  dessinerFigures();
  dessinerListe();
}

void VentesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutonTotal();
}

void VentesScreen::placerBoutonTotal() {
  _valider->adjustSize();
  const int l = std::min(width() - 32, std::max(280, _valider->sizeHint().width() + 40));
  const int h = _valider->sizeHint().height() + 8;
  _valider->setGeometry((width() - l) / 2, height() - h - 14, l, h);
  _valider->raise();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VentesScreen::emettre() {
  dessinerListe();
  dessinerFigures();
  Q_EMIT redessine();
}

void VentesScreen::dessinerFigures() {
  const int n = _panier->nbLignesPanier();
  elementsVentes::afficherNombre(_barre.badge, n);
  QStringList lignes{QStringLiteral("Valider le total")};
  const auto& totaux = _panier->totauxParDevise();
  for (auto it = totaux.cbegin(); it != totaux.cend(); ++it)
    lignes << montants::formatMontant(it.value(), it.key());
  _valider->setText(lignes.join(QLatin1Char('\n')));
  placerBoutonTotal();
}

void VentesScreen::dessinerListe() {
  elementsVentes::viderListe(_zoneListe.lignes);
  if (_erreurFlux) {
    _message->setText(QStringLiteral("Erreur lors de la récupération des produits"));
    _pile->setCurrentWidget(_message);
    return;
  }
  if (_produitsAffiches.isEmpty()) {
    if (_chargement) {
      _pile->setCurrentIndex(0);
    } else {
      _message->setText(_enRecherche ? QStringLiteral("Aucun produit ne correspond à votre recherche.")
                                     : QStringLiteral("Aucun produit trouvé."));
      _pile->setCurrentWidget(_message);
    }
    return;
  }
  for (const Row& p : _produitsAffiches) _zoneListe.lignes->addWidget(construireElementProduit(p));
  if (_resteAcharger && !_enRecherche) {
    auto* fin = new QWidget(_zoneListe.tuiles);
    fin->setObjectName(QStringLiteral("finListeVentes"));
    auto* lf = new QHBoxLayout(fin);
    lf->addStretch(1);
    if (_chargementSuite) lf->addWidget(new Anneau(18, fin));
    lf->addWidget(libelle::simple(
        _chargementSuite ? QStringLiteral("Chargement...") : QStringLiteral("Plus de données"), fin,
        "discret"));
    lf->addStretch(1);
    _zoneListe.lignes->addWidget(fin);
  }
  _zoneListe.lignes->addStretch(1);
  _pile->setCurrentWidget(_zoneListe.defil);
}

QWidget* VentesScreen::construireElementProduit(const Row& produit) {
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const FiguresVente f = _panier->chiffresPour(id);
  const bool dansPanier = f.totalCount > 0;
  const bool occupe = _panier->occupe();
  auto* tuile = new QFrame(_zoneListe.tuiles);
  tuile->setObjectName(QStringLiteral("tuile_%1").arg(id));
  tuile->setProperty("dansPanier", dansPanier);
  if (dansPanier) {
    tuile->setProperty("role", "etat");
    tuile->setProperty("genre", "attention");
  } else {
    tuile->setProperty("role", "carte");
  }
  QHBoxLayout* l = elementsVentes::rangeeTuile(tuile);

  QToolButton* ajouter = elementsVentes::boutonAjouter(tuile, id);
  if (occupe) ajouter->setText(QStringLiteral("…"));
  ajouter->setEnabled(!occupe);
  connect(ajouter, &QToolButton::clicked, this, [this, produit] { toucherProduit(produit); });
  l->addWidget(ajouter);

  auto* milieu = disposition::colonne(2);
  milieu->addWidget(elementsVentes::nomProduit(produit.value(QStringLiteral("produit")).toString(), tuile));
  const QString bc = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  milieu->addWidget(libelle::simple(bc.isEmpty() ? QStringLiteral("Sans code-barres") : bc, tuile, "petit"));
  if (_reglages.colonneEmplacement == QLatin1String("oui")) {
    auto* empl = libelle::simple(
        QStringLiteral("Empl: ") + produit.value(QStringLiteral("emplacement")).toString(), tuile, "discret");
    QFont fe = empl->font();
    fe.setItalic(true);
    empl->setFont(fe);
    milieu->addWidget(empl);
  }
  if (produit.value(QStringLiteral("nature")).toString() != QLatin1String("Service")) {
    const double stock = toDouble(produit.value(QStringLiteral("qte")));
    auto* s = libelle::simple(QStringLiteral("Stock: ") + montants::formatQuantiteFr(stock), tuile,
                              stock > 0 ? "accent" : "erreur");
    s->setObjectName(QStringLiteral("stock_%1").arg(id));
    if (stock <= 0) {
      police::gras(s);
    }
    milieu->addWidget(s);
  }
  if (dansPanier) {
    auto* vendu =
        libelle::simple(QStringLiteral("Vendu: ") + montants::formatQuantiteFr(f.totalCount), tuile, "badge");
    vendu->setObjectName(QStringLiteral("vendu_%1").arg(id));
    vendu->setProperty("teinte", "stock");
    milieu->addWidget(vendu, 0, Qt::AlignLeft);
  }
  l->addLayout(milieu, 1);

  auto* droite = new QVBoxLayout;
  auto* prix = libelle::simple(montants::formatMontant(toDouble(produit.value(QStringLiteral("pv"))),
                                                       produit.value(QStringLiteral("devise")).toString()),
                               tuile, "encadre");
  prix->setAlignment(Qt::AlignCenter);
  droite->addWidget(prix);
  auto* modifier = bouton::simple(dansPanier ? QStringLiteral("Modifier") : QStringLiteral("Vendre"), tuile,
                                  "secondaire", QStringLiteral("modifier_%1").arg(id));
  modifier->setEnabled(!occupe);
  connect(modifier, &QPushButton::clicked, this, [this, produit] {
    try {
      jouerSonClic10();
      lancerTache(montrerFenetreModification(produit), QStringLiteral("Éditeur de ligne"));
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("ERREUR lors du clic sur le bouton: ") + texteErreur(e);
      BarreMessage::montrer(this, QStringLiteral("Erreur: ") + texteErreur(e), 3000, theme::kRougeErreur);
    }
  });
  droite->addWidget(modifier);
  l->addLayout(droite);
  return tuile;
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<> VentesScreen::chargerReglagesEtDonnees() {
  QPointer<VentesScreen> self(this);
  const QString internetOnly = preference::texte("internet_only", QStringLiteral("non"));
  qInfo().noquote() << QStringLiteral("🌐 VentesScreen - internet_only = ") + internetOnly;
  _reglages = elementsVentes::lireReglages();
  _venteParTotal = preference::texte("vente_par_total");
  elementsVentes::afficherTitres(_barre, _reglages);
  entreeVenteParTotal();

  // The server terminal's preference wins when both are set.
  const QString cible = preference::estOui("reseau_local_serveur") ? QStringLiteral("VentesServeurScreen")
                        : preference::estOui("reseau_local")       ? QStringLiteral("VentesClientScreen")
                                                                   : QString();
  if (!cible.isEmpty()) {
    // Leaves this turn of the event loop first: the navigator may still be pushing this page.
    QTimer::singleShot(0, this, [this, cible] {
      if (auto* nav = Navigateur::de(this)) nav->replace(cible);
    });
    co_return;
  }
  if (!_panier->reglages().enLigne) {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
  }
  co_await chargerDonneesInitiales();
}

QCoro::Task<> VentesScreen::chargerDonneesInitiales() {
  QPointer<VentesScreen> self(this);
  const int demande = ++_demandeListe;
  _page = 0;
  _resteAcharger = true;
  _chargement = true;
  _erreurFlux = false;
  _produits.clear();
  _produitsAffiches.clear();
  _panier->viderStats();
  emettre();
  std::shared_ptr<PanierVentes> panier = _panier;
  try {
    const PanierVentes::Page page = co_await panier->premierePage();
    if (!self || demande != _demandeListe) co_return;
    _resteAcharger = page.resteAcharger;
    QList<qint64> ids;
    if (page.lignes.isEmpty()) {
      _resteAcharger = false;
    } else {
      _produits = page.lignes;
      _produitsAffiches = _produits;
      _page = 1;
      emettre();
      for (const Row& r : _produits) ids << r.value(QStringLiteral("id")).toLongLong();
    }
    co_await panier->chargerFigures(ids);
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur loadInitialData: ") + texteErreur(e);
    BarreMessage::montrer(
        this,
        (panier->reglages().enLigne ? QStringLiteral("Impossible de charger les produits : ")
                                    : QStringLiteral("Erreur de chargement local : ")) +
            texteErreur(e),
        5000, theme::kRougeErreur);
  }
  if (demande == _demandeListe) {
    _chargement = false;
    _chargementSuite = false;
  }
  emettre();
}

void VentesScreen::chargerPlusDeDonnees() {
  if (_chargementSuite || !_resteAcharger || _enRecherche) return;
  lancerTache(chargerSuite(), QStringLiteral("Page suivante des ventes"));
}

QCoro::Task<> VentesScreen::chargerSuite() {
  QPointer<VentesScreen> self(this);
  _chargementSuite = true;
  emettre();
  std::shared_ptr<PanierVentes> panier = _panier;
  const int demande = _demandeListe;
  try {
    const Rows lignes = co_await panier->page(_page);
    if (!self) co_return;
    if (demande == _demandeListe) {
      if (lignes.isEmpty()) {
        _resteAcharger = false;
      } else {
        _produits += lignes;
        _produitsAffiches = _produits;
        ++_page;
        QList<qint64> ids;
        for (const Row& r : lignes) ids << r.value(QStringLiteral("id")).toLongLong();
        emettre();
        co_await panier->chargerStatsVentesPourIds(ids);
        if (!self) co_return;
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur loadMoreData: ") + texteErreur(e);
  }
  _chargementSuite = false;
  emettre();
}

void VentesScreen::surRechercheModifiee() { _minuterieRecherche->demarrer(horloge::delaiMs(500)); }

void VentesScreen::rechercherMaintenant(const QString& texte) {
  if (texte.isEmpty()) {
    ++_demandeListe;
    _enRecherche = false;
    _chargement = false;
    _produitsAffiches = _produits;
    emettre();
    return;
  }
  lancerTache(rechercher(texte), QStringLiteral("Recherche des ventes"));
}

QCoro::Task<> VentesScreen::rechercher(QString texte) {
  QPointer<VentesScreen> self(this);
  const int demande = ++_demandeListe;
  ++_recherches;
  _enRecherche = true;
  _chargement = true;
  emettre();
  std::shared_ptr<PanierVentes> panier = _panier;
  try {
    const Rows lignes = co_await panier->rechercher(texte);
    if (!self || demande != _demandeListe) co_return;
    _produitsAffiches = lignes;
    emettre();
    QList<qint64> ids;
    for (const Row& r : lignes) ids << r.value(QStringLiteral("id")).toLongLong();
    co_await panier->chargerStatsVentesPourIds(ids);
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur search: ") + texteErreur(e);
    if (demande == _demandeListe)
      BarreMessage::montrer(this, QStringLiteral("Erreur de recherche : ") + texteErreur(e), 5000,
                            theme::kRougeErreur);
  }
  if (demande != _demandeListe) co_return;
  _chargement = false;
  emettre();
}

void VentesScreen::rafraichirDonnees() {
  _minuterieRecherche->arreter();
  {
    const QSignalBlocker bloque(_recherche);
    _recherche->clear();
  }
  _dernierTexte.clear();
  _enRecherche = false;
  QPointer<VentesScreen> self(this);
  auto tache = [](QPointer<VentesScreen> s) -> QCoro::Task<> {
    co_await s->chargerDonneesInitiales();
    if (s) BarreMessage::montrer(s, QStringLiteral("Liste rafraîchie"), 1000);
  };
  lancerTache(tache(self), QStringLiteral("Rafraîchissement des ventes"));
}

QCoro::Task<> VentesScreen::appliquerDeltaProduits(bool force) {
  return deltaProduits::tirer(this, _panier->reglages().enLigne, force, _panier->reglages().idm,
                              _panier->reglages().idSuc, &PanierVentes::lignesDelta, QStringLiteral("ventes"),
                              [this](const Rows& fraiches) { patcherListes(fraiches); });
}

void VentesScreen::patcherListes(const Rows& fraiches) {
  if (deltaProduits::patcher(fraiches, {&_produits, &_produitsAffiches},
                             {[](const QVariant& v) { return StockService::bcStr(v); }, false, false}))
    emettre();
}

// ---------------------------------------------------------------------------------------------
// Adding

void VentesScreen::toucherProduit(const Row& produit) {
  if (_panier->occupe() || _chargement) return;
  if (preference::estOui("vente_par_total")) {
    ouvrirVenteParTotal(produit);
    return;
  }
  const QString nature = produit.value(QStringLiteral("nature")).toString();
  const QString refus = PanierVentes::refusTape(produit);
  if (!refus.isEmpty()) {
    BarreMessage::montrer(this, refus, 4000, theme::kOrangeAvertissement);
    return;
  }
  // A sawmill sells its cut goods at the server terminal's calculator, not by the tap.
  if (nature != QLatin1String("Produit") && nature != QLatin1String("Service") &&
      _reglages.scillageBois == QLatin1String("oui"))
    return;
  animerClicIcone();
  lancerTache(_enregistrerVente(produit, std::nullopt), QStringLiteral("Ajout au panier"));
}

QCoro::Task<> VentesScreen::rechercherEtAjouter(bool editer) {
  QPointer<VentesScreen> self(this);
  const QString texte = _recherche->text().trimmed();
  if (texte.isEmpty()) co_return;
  _minuterieRecherche->arreter();
  _dernierTexte = _recherche->text();
  const int demande = _demandeListe + 1;
  co_await rechercher(_dernierTexte);
  if (!self || demande != _demandeListe || _produitsAffiches.size() != 1) co_return;
  const Row produit = _produitsAffiches.first();
  if (editer) {
    co_await montrerFenetreModification(produit);
    co_return;
  }
  toucherProduit(produit);
  // Ready for the next code.
  {
    const QSignalBlocker bloque(_recherche);
    _recherche->clear();
  }
  _dernierTexte.clear();
  rechercherMaintenant(QString());
}

void VentesScreen::ouvrirApercu() {
  if (!elementsVentes::apercuPermis(this, _panier->nbLignesPanier())) return;
  Navigateur::de(this)->push(QStringLiteral("AppercuVentes"));
}

void VentesScreen::ouvrirVenteParTotal(const Row& produit) {
  FeuilleVenteParTotal::Produit p;
  p.nom = produit.value(QStringLiteral("produit")).toString();
  p.prixUnitaire = toDouble(produit.value(QStringLiteral("pv")));
  p.remiseUnitaire = toDouble(produit.value(QStringLiteral("remise")));
  p.tva = toDouble(produit.value(QStringLiteral("tva")));
  p.stock = toDouble(produit.value(QStringLiteral("qte")));
  p.nature = produit.value(QStringLiteral("nature")).toString();
  p.devise = produit.value(QStringLiteral("devise")).toString();
  p.manquePermis = preference::estOui("vendre_sans_stock") || preference::estOui("vente_stock_insuffisant");
  auto* feuille = new FeuilleVenteParTotal(p, this);
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  connect(feuille, &QDialog::finished, this, [this, feuille, produit] {
    const std::optional<double> q = feuille->quantite();
    if (!q || *q <= 0) return;
    animerClicIcone();
    lancerTache(_enregistrerVente(produit, q), QStringLiteral("Ajout au panier par montant"));
  });
  feuille->ouvrir(window());
}

QCoro::Task<> VentesScreen::_enregistrerVente(Row produit, std::optional<double> quantite) {
  QPointer<VentesScreen> self(this);
  std::shared_ptr<PanierVentes> panier = _panier;
  if (panier->occupe()) co_return;
  auto ecriture = panier->ajouter(produit, quantite);
  emettre();  // the tiles show that a write runs
  try {
    const EcritureVente e = co_await std::move(ecriture);
    if (!self) co_return;
    if (e.nouveauStock) appliquerStock(produit.value(QStringLiteral("id")).toLongLong(), *e.nouveauStock);
    if (e.fait) jouerSonClic();
  } catch (const std::exception& e) {
    if (!self) co_return;
    montrerMessageErreur(QStringLiteral("Exception: ") + texteErreur(e));
  }
  emettre();
}

void VentesScreen::appliquerStock(qint64 idProduit, double stock) {
  for (Rows* liste : {&_produits, &_produitsAffiches})
    for (Row& r : *liste)
      if (r.value(QStringLiteral("id")).toLongLong() == idProduit) r.insert(QStringLiteral("qte"), stock);
}

void VentesScreen::montrerMessageErreur(const QString& message) {
  qInfo().noquote() << QStringLiteral("VENTES ERREUR: ") + message;
  if (isVisible())
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + message, 5000, theme::kRougeErreur);
}

void VentesScreen::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kClic);
  } catch (const std::exception&) {
    // No audio output: the sale goes on silently.
  }
}

void VentesScreen::jouerSonClic10() {
  try {
    LecteurSon::instance().jouer(sons::kTape);
  } catch (const std::exception&) {
    // No audio output: the sale goes on silently.
  }
}

void VentesScreen::animerClicIcone() {
  auto* coche = new CocheAjout(this);
  coche->move((width() - coche->width()) / 2, (height() - coche->height()) / 2);
  coche->show();
  coche->raise();
  QTimer::singleShot(500, coche, &QObject::deleteLater);
}

// ---------------------------------------------------------------------------------------------
// Menu

void VentesScreen::choixMenu(const QString& valeur) {
  Navigateur* nav = Navigateur::de(this);
  if (valeur == QLatin1String("Desktop"))
    nav->replaceAll(QStringLiteral("CaisseScreen"));
  else if (valeur == QLatin1String("option1"))
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  else if (valeur == QLatin1String("option2"))
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  else if (valeur == QLatin1String("Ventes avec Codes-barres"))
    nav->push(QStringLiteral("CaisseScreen"));
  else if (valeur == QLatin1String("Historique des Ventes"))
    nav->push(QStringLiteral("HistoriqueVentes"));
  else if (valeur == QLatin1String("Rapport des Ventes")) {
    if (rapportVentes()) rapportVentes()(this);
  } else if (valeur == QLatin1String("rapport_client")) {
    if (rapportClient()) rapportClient()(this);
  } else if (valeur == QLatin1String("Factures"))
    nav->push(QStringLiteral("HistoriqueFactureScreen"));
  else if (valeur == QLatin1String("refresh"))
    rafraichirDonnees();
  else if (valeur == QLatin1String("category")) {
    if (rapportCategorie()) rapportCategorie()(this);
  } else if (valeur == QLatin1String("toggle_vente_par_total"))
    basculerVenteParTotal();
  else if (valeur == QLatin1String("chercher_facture"))
    nav->push(QStringLiteral("ChercherFactureScreen"));
}

void VentesScreen::basculerVenteParTotal() {
  const bool actif = _venteParTotal != QLatin1String("oui");
  _venteParTotal = actif ? QStringLiteral("oui") : QStringLiteral("non");
  PreferencesStore::instance().setString(QStringLiteral("vente_par_total"), _venteParTotal);
  entreeVenteParTotal();
  if (actif)
    BarreMessage::montrer(
        this, QStringLiteral("Vente par total activée : touchez un produit puis saisissez le montant."), 4000,
        theme::kVertSucces);
  else
    BarreMessage::montrer(
        this, QStringLiteral("Vente par total désactivée : touchez un produit pour l'ajouter directement."),
        4000);
}

// ---------------------------------------------------------------------------------------------
// Line editor

QCoro::Task<> VentesScreen::montrerFenetreModification(Row produit) {
  QPointer<VentesScreen> self(this);
  if (_panier->occupe()) co_return;
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const bool autorise = co_await AdminGuard::autoriser(
      this, QStringLiteral("modifier la quantité, le prix ou la remise d'une ligne du panier"));
  if (!self || !autorise) co_return;
  const bool prixModifiable = preference::estOui("modifier_vente");
  const bool sansStock =
      preference::estOui("vendre_sans_stock") || preference::estOui("vente_stock_insuffisant");
  const QString nature = produit.value(QStringLiteral("nature")).toString();
  const double stock = toDouble(produit.value(QStringLiteral("qte")));
  QString barcode;
  for (const Row& r : _produits)
    if (r.value(QStringLiteral("id")).toLongLong() == id)
      barcode = StockService::bcStr(r.value(QStringLiteral("barcode")));
  std::shared_ptr<PanierVentes> panier = _panier;
  const QList<LotRestant> lots = co_await panier->lotsPourEditeur(barcode, nature, stock);
  if (!self) co_return;

  const FiguresVente f = panier->chiffresPour(id);
  DialogueModifierProduit::Entrees e;
  const QString nom = produit.value(QStringLiteral("produit")).toString();
  e.produit = nom.isEmpty() ? QStringLiteral("Sans nom") : nom;
  e.qte = f.totalCount;
  e.remise = f.Remise;
  e.remiseProduit = toDouble(produit.value(QStringLiteral("remise")));
  e.pv = toDouble(produit.value(QStringLiteral("pv")));
  e.prixGros =
      produit.contains(QStringLiteral("prix_gros")) && !produit.value(QStringLiteral("prix_gros")).isNull()
          ? toDouble(produit.value(QStringLiteral("prix_gros")))
          : e.pv;
  e.stock = stock;
  e.nature = nature;
  e.qteParGros = toDouble(produit.value(QStringLiteral("qte_par_gros")));
  e.prixModifiable = prixModifiable;
  e.venteSansStock = sansStock;
  e.lots = lots;
  EditionLigne base;
  base.idProduit = id;
  base.nature = nature;
  base.stock = stock;
  base.qteParGros = e.qteParGros;
  const DialogueModifierProduit::OnValiderAvecLot enregistrer =
      [self, base](double q, double remise, double prix, bool gros, const QString& lot, const QString& date) {
        if (!self) return;
        EditionLigne ed = base;
        ed.quantite = q;
        ed.remise = remise;
        ed.prix = prix;
        ed.gros = gros;
        if (!lot.isEmpty()) ed.lotForce = lot;
        ed.lotForceDate = date;
        lancerTache(self->enregistrerProduitModifie(ed), QStringLiteral("Modification du panier"));
      };
  // No lot chosen: the basket's own rule picks it.
  const DialogueModifierProduit::OnValider surValider = [enregistrer](double q, double remise, double prix,
                                                                      bool gros) {
    enregistrer(q, remise, prix, gros, {}, {});
  };
  DialogueModifierProduit::OnValiderAvecLot avecLot;
  if (!lots.isEmpty()) avecLot = enregistrer;
  auto* d = new DialogueModifierProduit(e, surValider, avecLot, this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  poserVoile(d);
  d->open();
}

QCoro::Task<> VentesScreen::enregistrerProduitModifie(EditionLigne e) {
  QPointer<VentesScreen> self(this);
  std::shared_ptr<PanierVentes> panier = _panier;
  if (panier->occupe()) co_return;
  auto ecriture = panier->enregistrerProduitModifie(e);
  emettre();
  try {
    const EcritureVente r = co_await std::move(ecriture);
    if (!self) co_return;
    if (r.nouveauStock) appliquerStock(e.idProduit, *r.nouveauStock);
    if (r.fait) jouerSonClic();
  } catch (const std::exception& ex) {
    if (!self) co_return;
    montrerMessageErreur(QStringLiteral("Exception: ") + texteErreur(ex));
  }
  emettre();
}

// ---------------------------------------------------------------------------------------------
// Basket sheet

namespace {
void remplirTableArticles(QTableWidget* table, QVBoxLayout* pied, QWidget* feuille, const Rows& lignes,
                          const std::function<void(const Row&)>& supprimer,
                          const std::function<void(const Row&)>& chercher) {
  table->setRowCount(int(lignes.size()));
  for (int i = 0; i < lignes.size(); ++i) {
    const Row& l = lignes[i];
    auto* x = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), table,
                            QStringLiteral("supprimerLigne_%1").arg(l.value(QStringLiteral("id")).toString()),
                            "icone");
    QObject::connect(x, &QToolButton::clicked, table, [supprimer, l] { supprimer(l); });
    table->setCellWidget(i, 0, x);
    auto* article =
        bouton::simple(l.value(QStringLiteral("produit")).toString(), table, "lien",
                       QStringLiteral("article_%1").arg(l.value(QStringLiteral("id")).toString()));
    QObject::connect(article, &QPushButton::clicked, table, [chercher, l] { chercher(l); });
    table->setCellWidget(i, 1, article);
    const double qte = toDouble(l.value(QStringLiteral("qte"))), pv = toDouble(l.value(QStringLiteral("pv")));
    // A wholesale line's price is per package: its own total is the line's price.
    const double total = l.value(QStringLiteral("unite_vente")).toString() == QLatin1String("gros")
                             ? toDouble(l.value(QStringLiteral("tot_pv")))
                             : qte * pv;
    const QStringList cellules{montants::formatQuantiteFr(qte), montants::formatFr(pv),
                               montants::formatFr(total)};
    for (int c = 0; c < 3; ++c) {
      auto* it = new QTableWidgetItem(cellules[c]);
      it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(i, c + 2, it);
    }
  }
  while (QLayoutItem* it = pied->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setObjectName(QString());
      w->deleteLater();
    }
    delete it;
  }
  auto* titre = libelle::simple(QStringLiteral("TOTAL GÉNÉRAL"), feuille, "sous-titre");
  pied->addWidget(titre);
  QList<QPair<QString, double>> totaux;
  for (const Row& l : lignes) {
    const QString d = l.value(QStringLiteral("devise")).toString();
    const double net = toDouble(l.value(QStringLiteral("tot_pv"))) +
                       toDouble(l.value(QStringLiteral("tva"))) - toDouble(l.value(QStringLiteral("remise")));
    auto it = std::find_if(totaux.begin(), totaux.end(), [&](const auto& p) { return p.first == d; });
    if (it == totaux.end())
      totaux.append({d, net});
    else
      it->second += net;
  }
  if (totaux.isEmpty()) {
    auto* zero = libelle::simple(QStringLiteral("0.00"), feuille);
    zero->setObjectName(QStringLiteral("totalGeneral_vide"));
    zero->setAlignment(Qt::AlignRight);
    pied->addWidget(zero);
  }
  for (const auto& [devise, total] : totaux) {
    auto* ligne = new QWidget(feuille);
    ligne->setObjectName(QStringLiteral("totalGeneral_") +
                         (devise.isEmpty() ? QStringLiteral("aucune") : devise));
    auto* lh = disposition::ligne(ligne, {});
    lh->addWidget(libelle::simple(devise.isEmpty() ? QStringLiteral("—") : devise, ligne));
    lh->addStretch(1);
    lh->addWidget(libelle::simple(montants::formatFr(total), ligne));
    pied->addWidget(ligne);
  }
}
}  // namespace

QCoro::Task<> VentesScreen::afficherArticlesVentes() {
  QPointer<VentesScreen> self(this);
  std::shared_ptr<PanierVentes> panier = _panier;
  Rows lignes;
  try {
    lignes = co_await panier->lignesPanier();
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur afficherArticlesVentes : ") + texteErreur(e);
    BarreMessage::montrer(this, QStringLiteral("Erreur lors du chargement du panier : ") + texteErreur(e),
                          5000, theme::kRougeErreur);
    co_return;
  }
  if (!self || !isVisible()) co_return;

  const feuilleArticles::Cadre cadre = feuilleArticles::cadre(this, 0);
  QDialog* feuille = cadre.feuille;
  QVBoxLayout* l = cadre.colonne;
  QTableWidget* table = cadre.table;
  l->addWidget(table, 1);
  auto* pied = carte::cadre(feuille);
  auto* lp = new QVBoxLayout(pied);
  l->addWidget(pied);

  auto liste = std::make_shared<Rows>(lignes);
  auto redessiner = std::make_shared<std::function<void()>>();
  QPointer<QDialog> f(feuille);
  // The sheet holds the only strong reference: the rebuild dies with it.
  std::weak_ptr<std::function<void()>> faible = redessiner;
  *redessiner = [self, f, table, lp, liste, faible] {
    if (!self || !f) return;
    remplirTableArticles(
        table, lp, f, *liste,
        [self, liste, faible](const Row& ligne) {
          auto tache = [](QPointer<VentesScreen> s, Row ligne, std::shared_ptr<Rows> liste,
                          std::weak_ptr<std::function<void()>> faible) -> QCoro::Task<> {
            if (!s) co_return;
            const bool retire = co_await s->supprimerArticle(ligne);
            if (!retire) co_return;
            const QVariant id = ligne.value(QStringLiteral("id"));
            liste->removeIf([&](const Row& r) { return r.value(QStringLiteral("id")) == id; });
            if (auto r = faible.lock()) (*r)();
          };
          lancerTache(tache(self, ligne, liste, faible), QStringLiteral("Retrait du panier"));
        },
        [self, f](const Row& ligne) {
          if (!self) return;
          self->_recherche->setText(ligne.value(QStringLiteral("barcode")).toString());
          if (f) f->close();
        });
  };
  (*redessiner)();
  connect(feuille, &QObject::destroyed, feuille, [redessiner] {});
  feuilleArticles::lever(feuille, 720);
}

QCoro::Task<bool> VentesScreen::supprimerArticle(Row ligne) {
  QPointer<VentesScreen> self(this);
  const bool confirme = co_await feuilleArticles::accordSuppression(this, ligne, {}, false);
  if (!self || !confirme || _panier->occupe()) co_return false;

  std::shared_ptr<PanierVentes> panier = _panier;
  auto ecriture = panier->supprimerArticle(ligne);
  emettre();
  bool retire = false;
  try {
    const EcritureVente r = co_await std::move(ecriture);
    if (!self) co_return r.fait;
    if (r.nouveauStock)
      appliquerStock(ligne.value(QStringLiteral("id_produit")).toString().toLongLong(), *r.nouveauStock);
    retire = r.fait;
    if (retire) {
      jouerSonClic();
      Avis::info(QStringLiteral("Article supprimé"), 2000, window());
    }
  } catch (const std::exception& e) {
    if (!self) co_return false;
    montrerMessageErreur(QStringLiteral("Exception: ") + texteErreur(e));
  }
  emettre();
  co_return retire;
}
