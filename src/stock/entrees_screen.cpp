#include "stock/entrees_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "guide/fiche_aide.h"
#include "stock/envoi_periode.h"
#include "stock/mouvement_stock_sheet.h"
#include "stock/rapport_operations_dialog.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace entreesScreen {
namespace {
EntreesScreen::ChargeurSuccursales& chargeur() {
  static EntreesScreen::ChargeurSuccursales c;
  return c;
}

QString aujourdhui() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }

QString identifiant(const Row& p) { return p.value(QStringLiteral("id")).toString(); }

// The table's last column: the "Entrée" button, drawn; a click on the row opens the form.
class BoutonEntree : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 6) return QStyledItemDelegate::paint(p, option, index);
    const theme::Couleurs& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(option.rect.adjusted(6, 4, -6, -4)).adjusted(1, 1, -1, -1);
    QPainterPath chemin;
    chemin.addRoundedRect(r, 8, 8);
    p->setPen(QPen(c.lien, 2));
    p->drawPath(chemin);
    QFont f = option.font;
    f.setBold(true);
    p->setFont(f);
    p->drawText(r, Qt::AlignCenter, index.data().toString());
    p->restore();
  }
};

// A product's card under the table's width: name, code and what entered today; price and stock.
class CarteEntree : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int kEcart = 8;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int lignes = index.data(EntreesScreen::EntreRole).toDouble() > 0 ? 3 : 2;
    const int h = std::max(72, 20 + lignes * QFontMetrics(option.font).height() + (lignes - 1) * 2);
    return {0, h + kEcart};  // the view gives each card its own width
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const theme::Couleurs& c = theme::couleurs();
    const bool entre = index.data(EntreesScreen::EntreRole).toDouble() > 0;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = option.rect.adjusted(12, kEcart / 2, -12, -kEcart / 2);
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(carte).adjusted(1, 1, -1, -1), entre ? 12 : 8, entre ? 12 : 8);
    p->fillPath(chemin, (option.state & QStyle::State_MouseOver) ? c.survol : (entre ? c.survol : c.bouton));
    p->setPen(QPen((option.state & QStyle::State_HasFocus) ? c.anneau : c.bordureChamp, 2));
    p->drawPath(chemin);
    const QRect dedans = carte.adjusted(14, 10, -14, -10);
    const QFontMetrics fm(option.font);
    const QString prix = index.data(EntreesScreen::PrixRole).toString();
    const QString stock = index.data(EntreesScreen::StockRole).toString();
    const int largeurDroite = std::max(fm.horizontalAdvance(prix), fm.horizontalAdvance(stock));
    const int largeurGauche = dedans.width() - largeurDroite - 12;
    const auto ligne = [&](int rang, const QString& t, const QColor& couleur, bool gras, bool droite) {
      QFont f = option.font;
      f.setBold(gras);
      p->setFont(f);
      p->setPen(couleur);
      const QRect r =
          droite ? QRect(dedans.right() - largeurDroite, dedans.top() + rang * (fm.height() + 2),
                         largeurDroite + 1, fm.height())
                 : QRect(dedans.left(), dedans.top() + rang * (fm.height() + 2), largeurGauche, fm.height());
      p->drawText(r, (droite ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                  droite ? t : QFontMetrics(f).elidedText(t, Qt::ElideRight, largeurGauche));
    };
    ligne(0, index.siblingAtColumn(1).data().toString(), c.texte, true, false);
    ligne(1, index.data(EntreesScreen::CodeRole).toString(), c.discret, false, false);
    if (entre)
      ligne(2,
            QStringLiteral("Quantité entrée : ") +
                montants::formatQuantiteFr(index.data(EntreesScreen::EntreRole).toDouble()),
            c.succes, false, false);
    ligne(0, prix, c.texte, false, true);
    ligne(1, stock, c.lien, false, true);
    p->restore();
  }
};
}  // namespace
}  // namespace entreesScreen

void EntreesScreen::definirChargeurSuccursales(ChargeurSuccursales c) {
  entreesScreen::chargeur() = std::move(c);
}

EntreesScreen::EntreesScreen(QWidget* parent)
    : QWidget(parent), _portee(std::make_shared<rapportOperations::Portee>()) {
  setObjectName(QStringLiteral("EntreesScreen"));
  _reglages = ReglagesMouvement::lire();
  auto* racine = disposition::colonne(this, {}, 0);

  const BarreRetour br = barreRetour(this, QStringLiteral("retour"), [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
  QWidget* barre = br.barre;
  QHBoxLayout* hb = br.ligne;
  auto* titres = disposition::colonne(0);
  auto* titre = libelle::simple(QStringLiteral("Stock"), barre, "titre");
  _compte = libelle::simple(QStringLiteral("0 Produits"), barre);
  _compte->setObjectName(QStringLiteral("compteEntrees"));
  titres->addWidget(titre);
  titres->addWidget(_compte);
  auto* logo = new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(32, 32), barre);
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre,
                             QStringLiteral("menuEntrees"), "icone");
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
  auto* recharger = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Rafraîchir (F5)"), barre,
                                  QStringLiteral("recharger"), "icone");
  recharger->setShortcut(QKeySequence(Qt::Key_F5));
  connect(recharger, &QToolButton::clicked, this,
          [this] { lancerTache(_resetAndReload(), QStringLiteral("rafraîchir stock")); });
  hb->addLayout(titres, 1);
  hb->addWidget(recharger);
  hb->addWidget(logo);
  hb->addWidget(menu);
  racine->addWidget(barre);

  auto* bandeau = disposition::ligne(nullptr, {12, 10, 12, 6});
  _champRecherche =
      saisie::champ(this, QStringLiteral("recherche"), QStringLiteral("Rechercher un produit..."));
  _champRecherche->setClearButtonEnabled(true);
  bandeau->addWidget(_champRecherche);
  racine->addLayout(bandeau);
  _minuterieRecherche = new QTimer(this);
  _minuterieRecherche->setSingleShot(true);
  connect(_champRecherche, &QLineEdit::textChanged, this, &EntreesScreen::surRechercheModifiee);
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
  auto* icone = libelle::simple(QStringLiteral("📦"), vide, "titre");
  icone->setAlignment(Qt::AlignCenter);
  lv->addWidget(icone);
  auto* aucun = libelle::simple(QStringLiteral("Aucun produit trouvé."), vide, "discret");
  aucun->setAlignment(Qt::AlignCenter);
  lv->addWidget(aucun);
  auto* rafraichirBouton =
      bouton::simple(QStringLiteral("Rafraîchir"), vide, "secondaire", QStringLiteral("rafraichir"));
  connect(rafraichirBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_resetAndReload(), QStringLiteral("rafraîchir stock")); });
  lv->addWidget(rafraichirBouton, 0, Qt::AlignCenter);
  lv->addStretch();

  _modele = new ModeleLignes(
      QStringLiteral("id"), [this](const Row& p, int colonne, int role) { return donnees(p, colonne, role); },
      this,
      {QString(), QStringLiteral("Produit"), QStringLiteral("Code-barres"),
       _reglages.admin() ? QStringLiteral("Prix d'achat") : QStringLiteral("Prix de vente"),
       QStringLiteral("En stock"), QStringLiteral("Entré ce jour"), QStringLiteral("Action")});
  _table = new QTableView(_corps);
  _table->setObjectName(QStringLiteral("tableEntrees"));
  _table->setModel(_modele);
  _table->setItemDelegate(new entreesScreen::BoutonEntree(_table));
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
  connect(_table, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) _showAddQuantityModal(_modele->ligne(i.row()));
  });
  connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &EntreesScreen::_onScroll);

  auto* hoteCartes = new QWidget(_corps);
  auto* lc = disposition::colonne(hoteCartes, {}, 0);
  _cartes = new QListView(hoteCartes);
  _cartes->setObjectName(QStringLiteral("cartesEntrees"));
  _cartes->setProperty("role", "transparent");
  _cartes->setFrameShape(QFrame::NoFrame);
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _cartes->setModel(_modele);
  _cartes->setItemDelegate(new entreesScreen::CarteEntree(_cartes));
  connect(_cartes, &QListView::clicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) _showAddQuantityModal(_modele->ligne(i.row()));
  });
  connect(_cartes->verticalScrollBar(), &QScrollBar::valueChanged, this, &EntreesScreen::_onScroll);
  _suite = new Anneau(24, hoteCartes);
  lc->addWidget(_cartes, 1);
  lc->addWidget(_suite, 0, Qt::AlignHCenter);

  _corps->addWidget(attente);
  _corps->addWidget(vide);
  _corps->addWidget(_table);
  _corps->addWidget(hoteCartes);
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
  suiviReception::suivre(
      this, {QStringLiteral("entre_sorties"), QStringLiteral("fournisseurs"), QStringLiteral("produits")},
      [this] {
        lancerTache(fetchFournisseur(), QStringLiteral("fournisseurs"));
        lancerTache(_loadEntreesAujourdhui({}), QStringLiteral("entrées du jour"));
        return _resetAndReload();
      });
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
  for (int c = 0; c < _modele->columnCount(); ++c)
    if (c != 1) autres += _table->columnWidth(c);
  h->setSectionResizeMode(1, QHeaderView::Interactive);
  _table->setColumnWidth(1, kLargeurMinTable - autres - 2 * _table->frameWidth());
}

QCoro::Task<> EntreesScreen::_loadSettings() {
  QPointer<EntreesScreen> self(this);
  _portee->id = _reglages.idsuc;
  _portee->nom = preference::nomSuccursale();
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
    qWarning().noquote() << QStringLiteral("Erreur _loadFirstPage : ") + texteErreur(e);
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

QCoro::Task<> EntreesScreen::chargerSuiteProduits() {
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
      for (const Row& p : page) ids << entreesScreen::identifiant(p);
      co_await _loadEntreesAujourdhui(ids);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargerSuiteProduits : ") + texteErreur(e);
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
                                    {QStringLiteral("date"), entreesScreen::aujourdhui()}};
      const auto a = co_await mouvementStock::apiCall(QStringLiteral("get_entrees_jour"), champs);
      if (a) lignes = a->value(QStringLiteral("data")).toList();
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      QString sql = QStringLiteral(
          "SELECT id_produit, SUM(qte) AS totalQte FROM entre_sorties WHERE date_operation = ? "
          "AND operation IN ('Entree', 'Retour') AND CAST(status AS TEXT) = '0' AND idm = ? AND "
          "id_suc = ?");
      QVariantList args{entreesScreen::aujourdhui(), r.idm, r.idsuc};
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
      totaux.insert(cle, lecteurNombre::valeur(l.value(QStringLiteral("totalQte"))).value_or(0));
    }
    if (idsProduits.isEmpty())
      _entreesJour = totaux;
    else
      for (auto it = totaux.cbegin(); it != totaux.cend(); ++it) _entreesJour.insert(it.key(), it.value());
    rafraichir();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur _loadEntreesAujourdhui : ") + texteErreur(e);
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
    qWarning().noquote() << QStringLiteral("Erreur fetchFournisseur : ") + texteErreur(e);
    liste.clear();
  }
  if (self) _fournisseurs = liste;
}

QCoro::Task<> EntreesScreen::_fetchSuccursales() {
  QPointer<EntreesScreen> self(this);
  if (!entreesScreen::chargeur()) co_return;
  try {
    const Rows l = co_await entreesScreen::chargeur()(_reglages.idm);
    if (self) _succursales = l;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur _fetchSuccursales: ") + texteErreur(e);
  }
}

void EntreesScreen::surRechercheModifiee() {
  _minuterieRecherche->stop();
  _minuterieRecherche->start(horloge::delaiMs(400));
}

int EntreesScreen::positionDefilement() const {
  return vueTable() ? _table->verticalScrollBar()->value() : _cartes->verticalScrollBar()->value();
}

void EntreesScreen::_onScroll() {
  if (!_plusDePages || _chargementSuite) return;
  QScrollBar* b = vueTable() ? _table->verticalScrollBar() : _cartes->verticalScrollBar();
  if (b->value() >= b->maximum() - 300) lancerTache(chargerSuiteProduits(), QStringLiteral("page stock"));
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
  // The save's own dialog tells the outcome: the push that follows it is silent.
  co_await mouvementStock::envoiEntrees();
  if (!self) co_return;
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
  const QString id = entreesScreen::identifiant(produit);
  for (Row& p : _produits)
    if (entreesScreen::identifiant(p) == id) {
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
    RapportOperationsDialog::choisirPlageDates(_reglages, _portee, this);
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
  // In place: the rows a new page shares with the shown ones keep the scroll; what entered today
  // may have changed beside them.
  _modele->remplacer(_produits);
  _modele->redessiner();
  _suite->setVisible(_plusDePages);
  _corps->setCurrentIndex(vueTable() ? 2 : 3);
}

QVariant EntreesScreen::donnees(const Row& p, int colonne, int role) const {
  const double entre = _entreesJour.value(entreesScreen::identifiant(p));
  const bool admin = _reglages.admin();
  const double prix =
      lecteurNombre::valeur(p.value(admin ? QStringLiteral("pa") : QStringLiteral("pv"))).value_or(0);
  const QString devise = p.value(QStringLiteral("devise")).toString();
  const QString bc = StockService::bcStr(p.value(QStringLiteral("barcode")));
  const double stock = lecteurNombre::valeur(p.value(QStringLiteral("qte"))).value_or(0);
  switch (role) {
    case Qt::DisplayRole:
      switch (colonne) {
        case 0:
          return QStringLiteral("▦");
        case 1:
          return p.value(QStringLiteral("produit")).toString();
        case 2:
          return bc.isEmpty() ? QStringLiteral("—") : bc;
        case 3:
          return (montants::formatMontant(prix, devise)).trimmed();
        case 4:
          return montants::formatQuantiteFr(stock);
        case 5:
          return entre > 0 ? montants::formatQuantiteFr(entre) : QStringLiteral("—");
        default:
          return QStringLiteral("Entrée");
      }
    case Qt::TextAlignmentRole:
      return colonne >= 3 && colonne <= 5 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::BackgroundRole:
      return entre > 0 && colonne < 6 ? QVariant(QBrush(theme::couleurs().survol)) : QVariant();
    case Qt::ForegroundRole:
      return entre > 0 && colonne == 5 ? QVariant(QBrush(theme::couleurs().succes)) : QVariant();
    case Qt::FontRole: {
      if (entre <= 0 || colonne != 5) return {};
      QFont f;
      f.setBold(true);
      return f;
    }
    case EntreRole:
      return entre;
    case PrixRole:
      return (admin ? QStringLiteral("P.A: ") : QStringLiteral("P.V: ")) +
             montants::formatMontant(prix, devise);
    case StockRole:
      return QStringLiteral("En stock: ") + montants::formatQuantiteFr(stock);
    case CodeRole:
      return bc.isEmpty() ? QStringLiteral("Sans code-barres") : bc;
    default:
      return {};
  }
}

FicheAide EntreesScreen::_construireFiche() const { return envoiPeriode::construireFiche(_reglages); }
