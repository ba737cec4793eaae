#include "stock/entrees_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "guide/fiche_aide.h"
#include "stock/envoi_periode.h"
#include "stock/mouvement_stock_sheet.h"
#include "stock/rapport_operations_dialog.h"
#include "stock/stock_service.h"
#include "sync/envoi_manuel.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/clavier.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
EntreesScreen::ChargeurSuccursales& chargeurES() {
  static EntreesScreen::ChargeurSuccursales c;
  return c;
}

QString aujourdhuiES() { return horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd")); }

QString deuxES(double x) { return QString::number(x, 'f', 2); }

QString idES(const Row& p) { return p.value(QStringLiteral("id")).toString(); }

QLabel* texteES(const QString& t, QWidget* parent, const char* role = nullptr) {
  auto* l = new QLabel(t, parent);
  l->setTextFormat(Qt::PlainText);
  if (role) l->setProperty("role", role);
  return l;
}
}  // namespace

void EntreesScreen::definirChargeurSuccursales(ChargeurSuccursales c) { chargeurES() = std::move(c); }

EntreesScreen::EntreesScreen(QWidget* parent)
    : QWidget(parent), _portee(std::make_shared<rapportOperations::Portee>()) {
  setObjectName(QStringLiteral("EntreesScreen"));
  _reglages = ReglagesMouvement::lire();
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  auto* barre = new QWidget(this);
  barre->setAttribute(Qt::WA_StyledBackground);
  barre->setProperty("role", "barre");
  auto* hb = new QHBoxLayout(barre);
  hb->setContentsMargins(8, 8, 12, 8);
  auto* retour = new QToolButton(barre);
  retour->setObjectName(QStringLiteral("retour"));
  retour->setProperty("role", "retour");
  retour->setText(QStringLiteral("←"));
  retour->setToolTip(QStringLiteral("Retour"));
  connect(retour, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
  auto* titres = new QVBoxLayout;
  titres->setSpacing(0);
  auto* titre = texteES(QStringLiteral("Stock"), barre, "titre");
  _compte = texteES(QStringLiteral("0 Produits"), barre);
  _compte->setObjectName(QStringLiteral("compteEntrees"));
  titres->addWidget(titre);
  titres->addWidget(_compte);
  auto* logo = new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(32, 32), barre);
  auto* menu = new QToolButton(barre);
  menu->setObjectName(QStringLiteral("menuEntrees"));
  menu->setProperty("role", "icone");
  menu->setText(QStringLiteral("⋮"));
  menu->setToolTip(QStringLiteral("Menu"));
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuOperations"));
  itemCommentCaMarche(m);
  m->addSeparator();
  const QList<QPair<QString, QString>> entrees{
      {QStringLiteral("Importer les Opérations Stock"), QStringLiteral("Importer")},
      {QStringLiteral("Exporter les Opérations Stock"), QStringLiteral("Exporter")},
      {QStringLiteral("Exporter selon une période"), QStringLiteral("ExporterVentesPeriode")},
      {QStringLiteral("Historique des Opérations Stock"), QStringLiteral("Historique")},
      {QStringLiteral("Rapport des Opérations Stock"), QStringLiteral("Rapport")}};
  for (const auto& [texte, valeur] : entrees) m->addAction(texte)->setData(valeur);
  connect(m, &QMenu::triggered, this, [this](QAction* a) { ouvrirMenu(a->data().toString()); });
  menu->setMenu(m);
  // The desktop's pull-to-refresh: a button in the bar, and F5.
  auto* recharger = new QToolButton(barre);
  recharger->setObjectName(QStringLiteral("recharger"));
  recharger->setProperty("role", "icone");
  recharger->setText(QStringLiteral("⟳"));
  recharger->setToolTip(QStringLiteral("Rafraîchir (F5)"));
  recharger->setShortcut(QKeySequence(Qt::Key_F5));
  connect(recharger, &QToolButton::clicked, this,
          [this] { lancerTache(_resetAndReload(), QStringLiteral("rafraîchir stock")); });
  hb->addWidget(retour);
  hb->addLayout(titres, 1);
  hb->addWidget(recharger);
  hb->addWidget(logo);
  hb->addWidget(menu);
  racine->addWidget(barre);

  auto* bandeau = new QHBoxLayout;
  bandeau->setContentsMargins(12, 10, 12, 6);
  _champRecherche = new QLineEdit(this);
  _champRecherche->setObjectName(QStringLiteral("recherche"));
  _champRecherche->setPlaceholderText(QStringLiteral("Rechercher un produit..."));
  _champRecherche->setClearButtonEnabled(true);
  bandeau->addWidget(_champRecherche);
  racine->addLayout(bandeau);
  _minuterieRecherche = new QTimer(this);
  _minuterieRecherche->setSingleShot(true);
  connect(_champRecherche, &QLineEdit::textChanged, this, &EntreesScreen::_onSearchChanged);
  connect(_minuterieRecherche, &QTimer::timeout, this, [this] {
    const QString t = _champRecherche->text().trimmed().toLower();
    if (t == _recherche) return;
    _recherche = t;
    lancerTache(_resetAndReload(), QStringLiteral("recherche stock"));
  });

  _corps = new QStackedWidget(this);
  auto* attente = new QWidget(_corps);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  auto* vide = new QWidget(_corps);
  vide->setObjectName(QStringLiteral("aucunProduit"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  auto* icone = texteES(QStringLiteral("📦"), vide, "titre");
  icone->setAlignment(Qt::AlignCenter);
  lv->addWidget(icone);
  auto* aucun = texteES(QStringLiteral("Aucun produit trouvé."), vide, "discret");
  aucun->setAlignment(Qt::AlignCenter);
  lv->addWidget(aucun);
  auto* rafraichirBouton = new QPushButton(QStringLiteral("Rafraîchir"), vide);
  rafraichirBouton->setObjectName(QStringLiteral("rafraichir"));
  rafraichirBouton->setProperty("role", "secondaire");
  connect(rafraichirBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_resetAndReload(), QStringLiteral("rafraîchir stock")); });
  lv->addWidget(rafraichirBouton, 0, Qt::AlignCenter);
  lv->addStretch();

  _table = new QTableWidget(0, 7, _corps);
  _table->setObjectName(QStringLiteral("tableEntrees"));
  _table->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("Produit"), QStringLiteral("Code-barres"),
       _reglages.admin() ? QStringLiteral("Prix d'achat") : QStringLiteral("Prix de vente"),
       QStringLiteral("En stock"), QStringLiteral("Entré ce jour"), QStringLiteral("Action")});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->horizontalHeader()->setMinimumSectionSize(40);
  _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  _table->setColumnWidth(0, 44);
  _table->setColumnWidth(2, 150);
  _table->setColumnWidth(3, 140);
  _table->setColumnWidth(4, 110);
  _table->setColumnWidth(5, 120);
  _table->setColumnWidth(6, 110);
  _table->setMinimumWidth(0);
  _table->verticalHeader()->setDefaultSectionSize(44);
  connect(_table, &QTableWidget::cellClicked, this, [this](int r, int) {
    if (r >= 0 && r < _produits.size()) _showAddQuantityModal(_produits.at(r));
  });
  connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &EntreesScreen::_onScroll);

  _defilCartes = new QScrollArea(_corps);
  _defilCartes->setObjectName(QStringLiteral("cartesEntrees"));
  _defilCartes->setWidgetResizable(true);
  _defilCartes->setFrameShape(QFrame::NoFrame);
  auto* hoteCartes = new QWidget(_defilCartes);
  hoteCartes->setProperty("role", "transparent");
  _cartes = new QVBoxLayout(hoteCartes);
  _cartes->setContentsMargins(12, 4, 12, 12);
  _cartes->setSpacing(8);
  _defilCartes->setWidget(hoteCartes);
  connect(_defilCartes->verticalScrollBar(), &QScrollBar::valueChanged, this, &EntreesScreen::_onScroll);

  _corps->addWidget(attente);
  _corps->addWidget(vide);
  _corps->addWidget(_table);
  _corps->addWidget(_defilCartes);
  racine->addWidget(_corps, 1);

  _voile = creerVoileOccupe(this);
  _voile->hide();

  clavier::premierFocus(this, _champRecherche);
  clavier::retour(this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
  _signal = connect(&SignalStock::instance(), &SignalStock::change, this, &EntreesScreen::_surSignalStock);
  rafraichir();
  lancerTache(_loadSettings(), QStringLiteral("écran stock"));
}

EntreesScreen::~EntreesScreen() { disconnect(_signal); }

bool EntreesScreen::vueTable() const { return width() >= kLargeurTable; }

void EntreesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
  ajusterLargeurTable();
  if ((e->oldSize().width() >= kLargeurTable) != (e->size().width() >= kLargeurTable)) rafraichir();
}

void EntreesScreen::ajusterLargeurTable() {
  QHeaderView* h = _table->horizontalHeader();
  if (width() >= kLargeurMinTable) {
    h->setSectionResizeMode(1, QHeaderView::Stretch);
    return;
  }
  int autres = 0;
  for (int c = 0; c < _table->columnCount(); ++c)
    if (c != 1) autres += _table->columnWidth(c);
  h->setSectionResizeMode(1, QHeaderView::Interactive);
  _table->setColumnWidth(1, kLargeurMinTable - autres - 2 * _table->frameWidth());
}

QCoro::Task<> EntreesScreen::_loadSettings() {
  QPointer<EntreesScreen> self(this);
  auto& p = PreferencesStore::instance();
  _portee->id = _reglages.idsuc;
  _portee->nom = p.texte(QStringLiteral("nomsuccursale"));
  if (!_reglages.enLigne()) {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      mouvementStock::preparerSchema(*db);
    } catch (const std::exception& e) {
      qInfo().noquote() << texteErreur(e);
    }
  }
  lancerTache(_getProductCount(), QStringLiteral("compte stock"));
  lancerTache(fetchFournisseur(), QStringLiteral("fournisseurs"));
  if (_reglages.enLigne()) lancerTache(_fetchSuccursales(), QStringLiteral("succursales"));
  lancerTache(_loadEntreesAujourdhui({}), QStringLiteral("entrées du jour"));
  co_await _loadFirstPage();
  if (self) _charge = true;
}

QCoro::Task<Rows> EntreesScreen::_fetchProduitsPage(int offset) {
  const ReglagesMouvement r = _reglages;
  const QString recherche = _recherche;
  Rows page;
  if (r.enLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                                  {QStringLiteral("id_suc"), r.idsuc},
                                  {QStringLiteral("limit"), QString::number(kTaillePage)},
                                  {QStringLiteral("offset"), QString::number(offset)},
                                  {QStringLiteral("search"), recherche}};
    const auto a = co_await mouvementStock::apiCall(QStringLiteral("get_produits"), champs);
    if (!a || a->value(QStringLiteral("data")).typeId() != QMetaType::QVariantList) co_return page;
    for (const QVariant& v : a->value(QStringLiteral("data")).toList()) {
      Row p = v.toMap();
      p.insert(QStringLiteral("barcode"), StockService::bcStr(p.value(QStringLiteral("barcode"))));
      page << p;
    }
    co_return page;
  }
  Executor* db = co_await DatabaseService::instance().database();
  QString sql = QStringLiteral(
      "SELECT * FROM produits WHERE idm = ? AND id_suc = ? AND status = '0' AND "
      "(nature IS NULL OR nature <> 'Service')");
  QVariantList args{r.idm, r.idsuc};
  if (!recherche.isEmpty()) {
    sql += QStringLiteral(" AND (lower(produit) LIKE ? OR lower(barcode) LIKE ?)");
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    args << motif << motif;
  }
  sql += QStringLiteral(" ORDER BY produit ASC LIMIT ? OFFSET ?");
  args << kTaillePage << offset;
  co_return db->rawQuery(sql, args);
}

QCoro::Task<> EntreesScreen::_loadFirstPage() {
  QPointer<EntreesScreen> self(this);
  const int demande = ++_demandePage;
  _chargementPage = true;
  _plusDePages = true;
  if (_produits.isEmpty()) rafraichir();
  try {
    const Rows page = co_await _fetchProduitsPage(0);
    if (!self || demande != _demandePage) co_return;
    _produits = page;
    _plusDePages = page.size() == kTaillePage;
    ++_rechargements;
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur _loadFirstPage : ") + texteErreur(e);
    if (!self) co_return;
  }
  if (demande != _demandePage) co_return;
  _chargementPage = false;
  rafraichir();
}

QCoro::Task<> EntreesScreen::_resetAndReload() {
  _produits.clear();
  _plusDePages = true;
  _chargementPage = true;
  rafraichir();
  co_await _loadFirstPage();
}

QCoro::Task<> EntreesScreen::_loadMoreProduits() {
  QPointer<EntreesScreen> self(this);
  if (_chargementSuite || !_plusDePages) co_return;
  _chargementSuite = true;
  const int demande = _demandePage;
  try {
    const Rows page = co_await _fetchProduitsPage(int(_produits.size()));
    if (!self) co_return;
    _chargementSuite = false;
    if (demande != _demandePage) co_return;
    _produits += page;
    _plusDePages = page.size() == kTaillePage;
    rafraichir();
    if (!page.isEmpty()) {
      QStringList ids;
      for (const Row& p : page) ids << idES(p);
      co_await _loadEntreesAujourdhui(ids);
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur _loadMoreProduits : ") + texteErreur(e);
    if (self) _chargementSuite = false;
  }
}

QCoro::Task<> EntreesScreen::_loadEntreesAujourdhui(QStringList idsProduits) {
  QPointer<EntreesScreen> self(this);
  const ReglagesMouvement r = _reglages;
  try {
    QVariantList lignes;
    if (r.enLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                                    {QStringLiteral("id_suc"), r.idsuc},
                                    {QStringLiteral("date"), aujourdhuiES()}};
      const auto a = co_await mouvementStock::apiCall(QStringLiteral("get_entrees_jour"), champs);
      if (a) lignes = a->value(QStringLiteral("data")).toList();
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      QString sql = QStringLiteral(
          "SELECT id_produit, SUM(qte) AS totalQte FROM entre_sorties WHERE date_operation = ? "
          "AND operation IN ('Entree', 'Retour') AND CAST(status AS TEXT) = '0' AND idm = ? AND "
          "id_suc = ?");
      QVariantList args{aujourdhuiES(), r.idm, r.idsuc};
      if (!idsProduits.isEmpty()) {
        sql += QStringLiteral(" AND id_produit IN (") +
               QStringList(idsProduits.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (const QString& id : idsProduits) args << id;
      }
      sql += QStringLiteral(" GROUP BY id_produit");
      for (const Row& l : db->rawQuery(sql, args)) lignes << l;
    }
    if (!self) co_return;
    QHash<QString, double> totaux;
    for (const QVariant& v : lignes) {
      const QVariantMap l = v.toMap();
      const QVariant id = l.value(QStringLiteral("id_produit"));
      if (!id.isValid() || id.isNull() || id.toString().isEmpty()) continue;
      QString cle = id.toString();
      if (const auto n = lecteurNombre::nombreNatif(id)) cle = StockService::bcStr(*n);
      totaux.insert(cle, StockService::_toDouble(l.value(QStringLiteral("totalQte"))));
    }
    if (idsProduits.isEmpty())
      _entreesJour = totaux;
    else
      for (auto it = totaux.cbegin(); it != totaux.cend(); ++it) _entreesJour.insert(it.key(), it.value());
    rafraichir();
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur _loadEntreesAujourdhui : ") + texteErreur(e);
  }
}

QCoro::Task<> EntreesScreen::_getProductCount() {
  QPointer<EntreesScreen> self(this);
  const auto n = co_await mouvementStock::getProductCount(_reglages);
  if (!self || !n) co_return;
  _compteur = *n;
  _compte->setText(QLocale(QLocale::French).toString(_compteur) + QStringLiteral(" Produits"));
}

QCoro::Task<> EntreesScreen::fetchFournisseur() {
  QPointer<EntreesScreen> self(this);
  const ReglagesMouvement r = _reglages;
  Rows liste;
  try {
    if (r.enLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm}, {QStringLiteral("id_suc"), r.idsuc}};
      const auto a = co_await mouvementStock::apiCall(QStringLiteral("get_fournisseurs"), champs);
      if (a)
        for (const QVariant& v : a->value(QStringLiteral("data")).toList()) liste << v.toMap();
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      liste = db->rawQuery(
          QStringLiteral("SELECT * FROM fournisseurs WHERE idm = ? AND CAST(status AS TEXT) = '0'"), {r.idm});
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur fetchFournisseur : ") + texteErreur(e);
    liste.clear();
  }
  if (self) _fournisseurs = liste;
}

QCoro::Task<> EntreesScreen::_fetchSuccursales() {
  QPointer<EntreesScreen> self(this);
  if (!chargeurES()) co_return;
  try {
    const Rows l = co_await chargeurES()(_reglages.idm);
    if (self) _succursales = l;
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur _fetchSuccursales: ") + texteErreur(e);
  }
}

void EntreesScreen::_onSearchChanged() {
  _minuterieRecherche->stop();
  _minuterieRecherche->start(horloge::delaiMs(400));
}

int EntreesScreen::positionDefilement() const {
  return vueTable() ? _table->verticalScrollBar()->value() : _defilCartes->verticalScrollBar()->value();
}

void EntreesScreen::_onScroll() {
  if (!_plusDePages || _chargementSuite) return;
  QScrollBar* b = vueTable() ? _table->verticalScrollBar() : _defilCartes->verticalScrollBar();
  if (b->value() >= b->maximum() - 300) lancerTache(_loadMoreProduits(), QStringLiteral("page stock"));
}

void EntreesScreen::_surSignalStock() {
  if (_chargementSuite || !_champRecherche->text().trimmed().isEmpty() || positionDefilement() > 200) return;
  const QDateTime maintenant = horloge::maintenant();
  if (_dernierSignal.secsTo(maintenant) <= 9) return;
  _dernierSignal = maintenant;
  lancerTache(_loadFirstPage(), QStringLiteral("signal stock"));
}

void EntreesScreen::setOccupe(bool occupe) {
  _occupe = occupe;
  _voile->setGeometry(rect());
  _voile->setVisible(occupe);
  if (occupe) _voile->raise();
}

QCoro::Task<> EntreesScreen::envoiEntrees() {
  QPointer<EntreesScreen> self(this);
  setOccupe(true);
  const ResultatEnvoiManuel r = co_await mouvementStock::envoiEntrees();
  if (!self) co_return;
  if (r.envoye()) Avis::succes(QStringLiteral("Export réussi"), 3000, window());
  setOccupe(false);
}

ContexteMouvement EntreesScreen::contexte() {
  ContexteMouvement c;
  c.reglages = _reglages;
  c.fournisseurs = _fournisseurs;
  c.succursales = _succursales;
  c.ecran = this;
  QPointer<EntreesScreen> self(this);
  c.apresEcriture = [self](const Row& produit, const ResultatMouvement& r) {
    if (self) self->apresEcriture(produit, r);
  };
  c.envoi = [self]() -> QCoro::Task<> {
    if (self) co_await self->envoiEntrees();
  };
  return c;
}

void EntreesScreen::_showAddQuantityModal(const Row& produit) {
  MouvementStockSheet::ouvrir(contexte(), produit, this);
}

void EntreesScreen::apresEcriture(const Row& produit, const ResultatMouvement& r) {
  const QString id = idES(produit);
  for (Row& p : _produits)
    if (idES(p) == id) {
      p.insert(QStringLiteral("qte"), r.nouveauStock);
      p.insert(QStringLiteral("pa"), r.pa);
      p.insert(QStringLiteral("pv"), r.pv);
    }
  if (r.operation == QLatin1String("Entree") || r.operation == QLatin1String("Retour"))
    _entreesJour[id] = _entreesJour.value(id) + r.unites;
  lancerTache(_getProductCount(), QStringLiteral("compte stock"));
  rafraichir();
}

void EntreesScreen::ouvrirMenu(const QString& valeur) {
  auto* nav = Navigateur::de(this);
  if (valeur == QLatin1String(kValeurCommentCaMarche)) {
    afficherCommentCaMarche(this, _construireFiche());
  } else if (valeur == QLatin1String("Importer") || valeur == QLatin1String("Exporter")) {
    if (nav)
      nav->push(QStringLiteral("SyncStatsScreen"),
                {{QStringLiteral("initialTab"), valeur == QLatin1String("Importer") ? 1 : 0}});
  } else if (valeur == QLatin1String("ExporterVentesPeriode")) {
    QPointer<EntreesScreen> self(this);
    lancerTache(envoiPeriode::envoiVentesPeriode(this,
                                                 [self](bool o) {
                                                   if (self) self->setOccupe(o);
                                                 }),
                QStringLiteral("envoi période"));
  } else if (valeur == QLatin1String("Historique")) {
    if (nav) nav->push(QStringLiteral("HistoriqueEntrees"));
  } else if (valeur == QLatin1String("Rapport")) {
    RapportOperationsDialog::_selectDateRange(_reglages, _portee, this);
  }
}

void EntreesScreen::rafraichir() {
  if (_chargementPage && _produits.isEmpty()) {
    _corps->setCurrentIndex(0);
    return;
  }
  if (_produits.isEmpty()) {
    _corps->setCurrentIndex(1);
    return;
  }
  if (vueTable()) {
    remplirTable();
    _corps->setCurrentIndex(2);
  } else {
    remplirCartes();
    _corps->setCurrentIndex(3);
  }
}

void EntreesScreen::remplirTable() {
  const int position = _table->verticalScrollBar()->value();
  _table->setRowCount(int(_produits.size()));
  const QColor vert = theme::couleurs().succes;
  for (int i = 0; i < _produits.size(); ++i) {
    const Row& p = _produits.at(i);
    const double entre = _entreesJour.value(idES(p));
    const QString bc = StockService::bcStr(p.value(QStringLiteral("barcode")));
    const QString prix =
        QString::number(
            StockService::_toDouble(p.value(_reglages.admin() ? QStringLiteral("pa") : QStringLiteral("pv"))),
            'g', 15) +
        QLatin1Char(' ') + p.value(QStringLiteral("devise")).toString();
    const QStringList cellules{QStringLiteral("▦"),
                               p.value(QStringLiteral("produit")).toString(),
                               bc.isEmpty() ? QStringLiteral("—") : bc,
                               prix.trimmed(),
                               deuxES(StockService::_toDouble(p.value(QStringLiteral("qte")))),
                               entre > 0 ? deuxES(entre) : QStringLiteral("—")};
    for (int c = 0; c < cellules.size(); ++c) {
      auto* item = new QTableWidgetItem(cellules.at(c));
      if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (entre > 0) {
        item->setBackground(theme::couleurs().survol);
        if (c == 5) {
          item->setForeground(vert);
          QFont f = item->font();
          f.setBold(true);
          item->setFont(f);
        }
      }
      _table->setItem(i, c, item);
    }
    auto* bouton = new QPushButton(QStringLiteral("Entrée"));
    bouton->setObjectName(QStringLiteral("entree_") + idES(p));
    bouton->setProperty("role", "secondaire");
    connect(bouton, &QPushButton::clicked, this, [this, i] {
      if (i < _produits.size()) _showAddQuantityModal(_produits.at(i));
    });
    auto* hote = new QWidget;
    auto* hl = new QHBoxLayout(hote);
    hl->setContentsMargins(6, 4, 6, 4);
    hl->addWidget(bouton);
    _table->setCellWidget(i, 6, hote);
  }
  _table->verticalScrollBar()->setValue(position);
}

QWidget* EntreesScreen::carte(const Row& p) {
  const double entre = _entreesJour.value(idES(p));
  auto* c = new QPushButton;
  c->setObjectName(QStringLiteral("carte_") + idES(p));
  c->setProperty("role", entre > 0 ? "panneau" : "carte");
  c->setMinimumHeight(72);
  auto* l = new QHBoxLayout(c);
  l->setContentsMargins(14, 10, 14, 10);
  auto* gauche = new QVBoxLayout;
  gauche->setSpacing(2);
  auto* nom = texteES(p.value(QStringLiteral("produit")).toString(), c);
  QFont gras = nom->font();
  gras.setBold(true);
  nom->setFont(gras);
  const QString bc = StockService::bcStr(p.value(QStringLiteral("barcode")));
  gauche->addWidget(nom);
  gauche->addWidget(texteES(bc.isEmpty() ? QStringLiteral("Sans code-barres") : bc, c, "discret"));
  if (entre > 0) {
    auto* q = texteES(QStringLiteral("Quantité entrée : ") + deuxES(entre), c, "succes");
    q->setObjectName(QStringLiteral("quantiteEntree"));
    gauche->addWidget(q);
  }
  auto* droite = new QVBoxLayout;
  droite->setSpacing(2);
  const bool admin = _reglages.admin();
  const double prix = StockService::_toDouble(p.value(admin ? QStringLiteral("pa") : QStringLiteral("pv")));
  auto* prixL =
      texteES((admin ? QStringLiteral("P.A: ") : QStringLiteral("P.V: ")) + QString::number(prix, 'g', 15) +
                  QLatin1Char(' ') + p.value(QStringLiteral("devise")).toString(),
              c);
  prixL->setObjectName(QStringLiteral("prixCarte"));
  prixL->setAlignment(Qt::AlignRight);
  auto* stock =
      texteES(QStringLiteral("En stock: ") + deuxES(StockService::_toDouble(p.value(QStringLiteral("qte")))),
              c, "accent");
  stock->setAlignment(Qt::AlignRight);
  droite->addWidget(prixL);
  droite->addWidget(stock);
  l->addLayout(gauche, 1);
  l->addLayout(droite);
  for (QLabel* lab : c->findChildren<QLabel*>()) lab->setAttribute(Qt::WA_TransparentForMouseEvents);
  const Row copie = p;
  connect(c, &QPushButton::clicked, this, [this, copie] {
    for (const Row& q : _produits)
      if (idES(q) == idES(copie)) return _showAddQuantityModal(q);
  });
  return c;
}

void EntreesScreen::remplirCartes() {
  const int position = _defilCartes->verticalScrollBar()->value();
  while (QLayoutItem* it = _cartes->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  for (const Row& p : _produits) _cartes->addWidget(carte(p));
  if (_plusDePages) {
    auto* suite = new Anneau(24);
    _cartes->addWidget(suite, 0, Qt::AlignHCenter);
  }
  _cartes->addStretch();
  _defilCartes->verticalScrollBar()->setValue(position);
}

FicheAide EntreesScreen::_construireFiche() const { return envoiPeriode::construireFiche(_reglages); }
