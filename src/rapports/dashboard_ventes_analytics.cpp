#include "rapports/dashboard_ventes_analytics.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/database_service.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/graphiques/graphique_anneau.h"
#include "ui/graphiques/graphique_series.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

QColor couleurTitreAnalytics() { return theme::estSombre() ? QColor(Qt::white) : theme::kBleuMarque; }
QColor couleurVertAnalytics() { return theme::estSombre() ? QColor(0x81, 0xC7, 0x84) : theme::kVertSucces; }

void viderAnalytics(QWidget* w) {
  qDeleteAll(w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  delete w->layout();
}

// A caption above a bold value, both in the tile's colour, on that colour at 10 %.
class TuileAnalytics : public QWidget {
 public:
  TuileAnalytics(QString legende, QString valeur, std::function<QColor()> couleur, QWidget* parent)
      : QWidget(parent),
        _legende(std::move(legende)),
        _valeur(std::move(valeur)),
        _couleur(std::move(couleur)) {
    setObjectName(QStringLiteral("tuile"));
    setAccessibleName(_legende + QLatin1Char(' ') + _valeur);
  }
  QString legende() const { return _legende; }
  QString valeur() const { return _valeur; }
  QSize sizeHint() const override {
    QFont g = font();
    g.setBold(true);
    const int w = std::max(fontMetrics().horizontalAdvance(_legende) * 9 / 10,
                           QFontMetrics(g).horizontalAdvance(_valeur));
    return {w + 20, fontMetrics().height() * 2 + 12};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fond = _couleur();
    fond.setAlphaF(0.10);
    QPainterPath c;
    c.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(c, fond);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    p.setFont(f);
    p.setPen(_couleur());
    const int h = height() / 2;
    p.drawText(QRect(10, 4, width() - 20, h - 2), Qt::AlignLeft | Qt::AlignVCenter, _legende);
    f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(10, h, width() - 20, h - 4), Qt::AlignLeft | Qt::AlignVCenter, _valeur);
  }

 private:
  QString _legende, _valeur;
  std::function<QColor()> _couleur;
};

// A 12 by 12 square of a series colour.
class PastilleAnalytics : public QWidget {
 public:
  PastilleAnalytics(QColor c, QWidget* parent) : QWidget(parent), _c(c) { setFixedSize(12, 12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), _c);
  }

 private:
  QColor _c;
};

QWidget* entreeLegendeAnalytics(const QColor& c, const QString& texte, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* h = disposition::ligne(w, {}, 6);
  h->addWidget(new PastilleAnalytics(c, w));
  h->addWidget(libelle::simple(texte, w));
  return w;
}

QString partAnalytics(double v, double total) {
  return QString::number(total > 0 ? std::lround(v / total * 100) : 0) + QLatin1Char('%');
}

}  // namespace

// Children side by side, wrapping: filters take the width their card's rule gives, other items
// their natural width.
class RangeeFiltres : public QWidget {
 public:
  RangeeFiltres(int ecart, bool filtres, QWidget* parent)
      : QWidget(parent), _ecart(ecart), _filtres(filtres) {
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
  }
  void ajouter(QWidget* w) {
    w->setParent(this);
    _items << w;
    w->show();
    placer(width());
    updateGeometry();
  }
  static int largeurFiltre(int dispo) {
    if (dispo < 340) return dispo;
    if (dispo < 560) return (dispo - 10) / 2;
    return 148;
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return const_cast<RangeeFiltres*>(this)->calculer(w, false); }
  QSize sizeHint() const override { return {300, heightForWidth(width() > 0 ? width() : 300)}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override { placer(width()); }

 private:
  void placer(int w) { calculer(w, true); }
  int calculer(int w, bool poser) {
    int x = 0, y = 0, hLigne = 0;
    for (QWidget* item : std::as_const(_items)) {
      if (item->isHidden() && !poser) continue;
      const int iw = _filtres ? largeurFiltre(w) : std::min(w, item->sizeHint().width());
      const int ih = item->sizeHint().height();
      if (x > 0 && x + iw > w) {
        x = 0;
        y += hLigne + _ecart;
        hLigne = 0;
      }
      if (poser) item->setGeometry(x, y, iw, ih);
      x += iw + _ecart;
      hLigne = std::max(hLigne, ih);
    }
    return y + hLigne;
  }
  QList<QWidget*> _items;
  int _ecart;
  bool _filtres;
};

namespace {

// The chosen product, or nothing when the sheet is dismissed.
QCoro::Task<std::optional<ProduitChoix>> selecteurProduitAnalytics(QPointer<QWidget> ecran,
                                                                   analytics::Source source) {
  QWidget* fenetre = ecran->window();
  QPointer<QDialog> d = new QDialog(fenetre);
  d->setObjectName(QStringLiteral("selecteurProduit"));
  d->setWindowTitle(QStringLiteral("Choisir un produit"));
  d->setProperty("role", QStringLiteral("feuille"));
  d->setModal(true);
  d->resize(std::min(fenetre->width(), 640), fenetre->height() * 3 / 4);
  auto* l = disposition::colonne(d, {16, 8, 16, 12});
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(40, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* titre = libelle::simple(QStringLiteral("Choisir un produit"), d, "titre");
  l->addWidget(titre);
  auto* recherche =
      saisie::champ(d, QStringLiteral("recherche"), QStringLiteral("Rechercher (nom ou code-barres)…"));
  l->addWidget(recherche);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("produits"));
  liste->setWordWrap(true);
  // The next page comes 200 px before the end: the bar must count pixels, not items (the style's
  // default), or every page is fetched at once.
  liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  l->addWidget(liste, 1);

  struct Etat {
    QList<ProduitChoix> produits;
    QString recherche;
    int offset = 0;
    bool loading = false;
    bool plus = true;
    int generation = 0;
    std::optional<ProduitChoix> choix;
  };
  auto etat = std::make_shared<Etat>();
  auto dessiner = [liste, etat] {
    const int defilement = liste->verticalScrollBar()->value();
    liste->clear();
    auto* tous = new QListWidgetItem(QStringLiteral("Tous les produits"), liste);
    QFont f = liste->font();
    f.setBold(true);
    tous->setFont(f);
    tous->setData(Qt::UserRole, -1);
    for (int i = 0; i < etat->produits.size(); ++i) {
      auto* it = new QListWidgetItem(etat->produits[i].produit + QLatin1Char('\n') +
                                         QStringLiteral("Code: ") + etat->produits[i].barcode,
                                     liste);
      it->setData(Qt::UserRole, i);
    }
    auto* fin = new QListWidgetItem(etat->loading ? QStringLiteral("…") : QString(), liste);
    fin->setFlags(Qt::NoItemFlags);
    fin->setSizeHint(QSize(10, 40));
    liste->verticalScrollBar()->setValue(defilement);
  };
  // One page; a reset (a new search) always starts over, and a page of an older search is dropped.
  auto loadMore = std::make_shared<std::function<void(bool)>>();
  *loadMore = [d, etat, source, dessiner](bool reset) {
    if (!reset && etat->loading) return;
    if (reset) {
      etat->offset = 0;
      etat->plus = true;
      etat->produits.clear();
      ++etat->generation;
    }
    if (!etat->plus) return;
    etat->loading = true;
    dessiner();
    auto page = [](QPointer<QDialog> d, std::shared_ptr<Etat> etat, analytics::Source source,
                   std::function<void()> dessiner, int generation) -> QCoro::Task<> {
      QList<ProduitChoix> lignes;
      try {
        lignes = co_await source.produits(etat->recherche, etat->offset);
      } catch (const std::exception&) {
        lignes.clear();
      }
      if (!d || generation != etat->generation) co_return;
      etat->produits << lignes;
      etat->offset += int(lignes.size());
      etat->plus = lignes.size() == analytics::kPageProduits;
      etat->loading = false;
      dessiner();
    };
    lancerTache(page(d, etat, source, dessiner, etat->generation), QStringLiteral("selecteurProduit"));
  };
  auto presDeLaFin = [liste, etat, loadMore] {
    QScrollBar* b = liste->verticalScrollBar();
    if (etat->plus && !etat->loading && b->maximum() > 0 && b->maximum() - b->value() < 200)
      (*loadMore)(false);
  };
  auto* attente = new QTimer(d);
  attente->setSingleShot(true);
  attente->setInterval(300);
  QObject::connect(recherche, &QLineEdit::textChanged, d, [attente] { attente->start(); });
  QObject::connect(attente, &QTimer::timeout, d, [etat, recherche, loadMore] {
    etat->recherche = recherche->text();
    (*loadMore)(true);
  });
  QObject::connect(liste->verticalScrollBar(), &QScrollBar::valueChanged, d, presDeLaFin);
  QObject::connect(liste->verticalScrollBar(), &QScrollBar::rangeChanged, d, presDeLaFin);
  QObject::connect(liste, &QListWidget::itemClicked, d, [d, etat](QListWidgetItem* it) {
    const QVariant i = it->data(Qt::UserRole);
    if (!i.isValid()) return;
    etat->choix =
        i.toInt() < 0 ? ProduitChoix{{}, QStringLiteral("Tous les produits")} : etat->produits[i.toInt()];
    d->accept();
  });
  clavier::premierFocus(d, recherche);
  poserVoile(d);
  QPointer<QObject> jeton = new QObject(d);
  QObject* const dialogue = d;
  auto ferme = std::make_shared<bool>(false);
  QObject::connect(d, &QDialog::finished, d, [jeton, ferme, attente] {
    attente->stop();
    *ferme = true;
    delete jeton.data();
  });
  d->open();
  d->move(fenetre->mapToGlobal(QPoint((fenetre->width() - d->width()) / 2, fenetre->height() - d->height())));
  recherche->setFocus();
  (*loadMore)(true);
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  if (!*ferme) co_return std::nullopt;
  dialogue->deleteLater();
  co_return etat->choix;
}

}  // namespace

DashboardVentesAnalytics::DashboardVentesAnalytics(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardVentesAnalytics"));
  const PreferencesStore& p = PreferencesStore::instance();
  _source.idm = p.getString(QStringLiteral("idm")).value_or(QString());
  _source.enLigne = p.getString(QStringLiteral("internet_only")).value_or(QString()) == QLatin1String("oui");
  _ecole = estSecteurEcole(p.getString(QStringLiteral("secteur")).value_or(QString()));
  _t.filtre.idSuc = p.getString(QStringLiteral("idsuc")).value_or(QString());
  _t.nomSuc = preference::nomSuccursale();
  _p.nomSuc = _o.nomSuc = QString::fromUtf8(succursales::kToutes);
  _p.filtre.mois = _o.filtre.mois = QDate::currentDate().month();
  _o.filtre.limite = 5;
  _construire();
  lancerTache(_init(), QStringLiteral("DashboardVentesAnalytics::_init"));
  // The sales the firm's other devices sent, pulled in the background: the home's cards read them
  // again on this signal, the charts with them.
  connect(&SignalStock::instance(), &SignalStock::change, this, [this] {
    if (!_ready) return;  // the first load is still to come
    lancerTache(_loadTrend(), QStringLiteral("DashboardVentesAnalytics::_loadTrend"));
    lancerTache(_loadPie(), QStringLiteral("DashboardVentesAnalytics::_loadPie"));
    lancerTache(_loadTop(), QStringLiteral("DashboardVentesAnalytics::_loadTop"));
  });
  suiviReception::suivre(
      this, {QStringLiteral("ventes"), QStringLiteral("categories"), QStringLiteral("journaliers")}, [this] {
        if (!_ready) return;
        lancerTache(_loadTrend(), QStringLiteral("DashboardVentesAnalytics::_loadTrend"));
        lancerTache(_loadPie(), QStringLiteral("DashboardVentesAnalytics::_loadPie"));
        lancerTache(_loadTop(), QStringLiteral("DashboardVentesAnalytics::_loadTop"));
      });
}

DashboardVentesAnalytics::~DashboardVentesAnalytics() = default;

QStringList DashboardVentesAnalytics::moisLongs() {
  return {QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
          QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
          QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
          QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
}

QStringList DashboardVentesAnalytics::moisCourts() {
  return {QStringLiteral("Jan"), QStringLiteral("Fév"),  QStringLiteral("Mar"),  QStringLiteral("Avr"),
          QStringLiteral("Mai"), QStringLiteral("Juin"), QStringLiteral("Juil"), QStringLiteral("Aoû"),
          QStringLiteral("Sep"), QStringLiteral("Oct"),  QStringLiteral("Nov"),  QStringLiteral("Déc")};
}

QFrame* DashboardVentesAnalytics::carte(const QString& objet, const QString& icone, const QString& titre) {
  auto* c = carte::cadre(this, objet);
  c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* ombre = new QGraphicsDropShadowEffect(c);
  ombre->setBlurRadius(12);
  ombre->setOffset(0, 2);
  ombre->setColor(QColor(0, 0, 0, 40));
  c->setGraphicsEffect(ombre);
  auto* l = disposition::colonne(c, {14, 14, 14, 14}, 10);
  auto* tete = new QHBoxLayout;
  tete->addWidget(libelle::simple(icone, c, "sous-titre"));
  auto* t = libelle::simple(titre, c, "sous-titre");
  t->setObjectName(QStringLiteral("titreCarte"));
  t->setWordWrap(true);
  tete->addWidget(t, 1);
  l->addLayout(tete);
  return c;
}

void DashboardVentesAnalytics::_construire() {
  _grille = new QGridLayout(this);
  _grille->setContentsMargins(0, 0, 0, 0);
  _grille->setSpacing(12);
  _attente = new Anneau(28, this);
  _attente->setObjectName(QStringLiteral("attenteAnalytics"));
  _grille->addWidget(_attente, 0, 0, Qt::AlignCenter);

  _carteTendance =
      carte(QStringLiteral("carteTendance"), QString(QChar(0x2197)),
            _ecole ? QStringLiteral("Tendance des entrées caisse") : QStringLiteral("Tendance des ventes"));
  _carteCategories = carte(QStringLiteral("carteCategories"), QString(QChar(0x25D4)),
                           QStringLiteral("Ventes par catégorie"));
  _carteTop = carte(QStringLiteral("carteTop"), QString(QChar(0x2605)),
                    QStringLiteral("Top des produits les plus vendus"));
  const struct {
    QFrame* carte;
    RangeeFiltres** filtres;
    QWidget** corps;
  } cartes[] = {{_carteTendance, &_filtresTendance, &_corpsTendance},
                {_carteCategories, &_filtresCategories, &_corpsCategories},
                {_carteTop, &_filtresTop, &_corpsTop}};
  for (const auto& c : cartes) {
    *c.filtres = new RangeeFiltres(10, true, c.carte);
    c.carte->layout()->addWidget(*c.filtres);
    *c.corps = new QWidget(c.carte);
    c.carte->layout()->addWidget(*c.corps);
    c.carte->hide();
  }
  _graphique = new GraphiqueSeries(_carteTendance);
  _graphique->setObjectName(QStringLiteral("graphiqueTendance"));
  _graphique->setFixedHeight(260);
  _graphique->setFormat([](double v) { return montants::formatMontantDocument(v); });
  _graphique->hide();
  _champTop = new QLineEdit(QStringLiteral("5"));
  _champTop->setObjectName(QStringLiteral("topNombre"));
  _champTop->setMaxLength(3);
  _champTop->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), _champTop));
  _champTop->setInputMethodHints(Qt::ImhDigitsOnly);
  connect(_champTop, &QLineEdit::editingFinished, this, [this] { _appliquerTopN(); });
}

void DashboardVentesAnalytics::_majFiltres() {
  const QStringList mois = moisLongs();
  QStringList numeros;
  for (int i = 1; i <= 12; ++i) numeros << QString::number(i);
  QStringList devises{QString()};
  devises << _devises;
  auto annee = [this](Carte& c, QCoro::Task<> (DashboardVentesAnalytics::*charger)(), const QString& objet) {
    return _dropdown(objet, QStringLiteral("Année"), _annees, {}, [this, &c, charger](const QString& v) {
      c.filtre.annee = v;
      lancerTache((this->*charger)(), QStringLiteral("analytics"));
    });
  };
  auto devise = [this, devises](Carte& c, QCoro::Task<> (DashboardVentesAnalytics::*charger)(),
                                const QString& objet) {
    return _dropdown(objet, QStringLiteral("Devise"), devises, {}, [this, &c, charger](const QString& v) {
      c.filtre.devise = v;
      lancerTache((this->*charger)(), QStringLiteral("analytics"));
    });
  };
  auto moisFiltre = [this, numeros, mois](Carte& c, QCoro::Task<> (DashboardVentesAnalytics::*charger)(),
                                          const QString& objet) {
    auto* w = _dropdown(objet, QStringLiteral("Mois"), numeros, mois, [this, &c, charger](const QString& v) {
      bool ok = false;
      const int m = v.toInt(&ok);
      c.filtre.mois = ok ? m : 1;
      lancerTache((this->*charger)(), QStringLiteral("analytics"));
    });
    return w;
  };
  auto suc = [this](const QString& objet, QCoro::Task<> (DashboardVentesAnalytics::*choisir)()) {
    return _pickerField(objet, QStringLiteral("Succursale"), QString(QChar(0x2302)),
                        [this, choisir] { lancerTache((this->*choisir)(), QStringLiteral("analytics")); });
  };

  _filtresTendance->ajouter(
      annee(_t, &DashboardVentesAnalytics::_loadTrend, QStringLiteral("tendanceAnnee")));
  _filtresTendance->ajouter(
      _pickerField(QStringLiteral("tendanceProduit"), QStringLiteral("Produit"), QString(QChar(0x2315)),
                   [this] { lancerTache(_showProductPicker(), QStringLiteral("analytics")); }));
  _filtresTendance->ajouter(suc(QStringLiteral("tendanceSuccursale"), &DashboardVentesAnalytics::_chooseSuc));
  _filtresTendance->ajouter(
      devise(_t, &DashboardVentesAnalytics::_loadTrend, QStringLiteral("tendanceDevise")));
  _filtresTendance->ajouter(
      _dropdown(QStringLiteral("tendanceGraphique"), QStringLiteral("Graphique"),
                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                 QStringLiteral("4")},
                {QStringLiteral("Courbe"), QStringLiteral("Ligne"), QStringLiteral("Aire"),
                 QStringLiteral("Barres"), QStringLiteral("Pointillé")},
                [this](const QString& v) {
                  bool ok = false;
                  const int t = v.toInt(&ok);
                  _type = ok ? t : 2;
                  _redessinerTendance();
                }));

  _filtresCategories->ajouter(
      annee(_p, &DashboardVentesAnalytics::_loadPie, QStringLiteral("categoriesAnnee")));
  _filtresCategories->ajouter(
      moisFiltre(_p, &DashboardVentesAnalytics::_loadPie, QStringLiteral("categoriesMois")));
  _filtresCategories->ajouter(
      devise(_p, &DashboardVentesAnalytics::_loadPie, QStringLiteral("categoriesDevise")));
  _filtresCategories->ajouter(
      suc(QStringLiteral("categoriesSuccursale"), &DashboardVentesAnalytics::_choosePieSuc));

  _filtresTop->ajouter(annee(_o, &DashboardVentesAnalytics::_loadTop, QStringLiteral("topAnnee")));
  _filtresTop->ajouter(moisFiltre(_o, &DashboardVentesAnalytics::_loadTop, QStringLiteral("topMois")));
  auto* nombre = new QWidget;
  auto* ln = disposition::colonne(nombre, {}, 2);
  ln->addWidget(libelle::simple(QStringLiteral("Top (nombre)"), nombre, "petit"));
  auto* rn = disposition::ligne(4);
  _champTop->setParent(nombre);
  rn->addWidget(_champTop, 1);
  auto* appliquer = bouton::outil(QString(QChar(0x2713)), QStringLiteral("Appliquer"), nombre,
                                  QStringLiteral("appliquerTop"));
  appliquer->setAccessibleName(QStringLiteral("Appliquer"));
  connect(appliquer, &QToolButton::clicked, this, [this] { _appliquerTopN(); });
  rn->addWidget(appliquer);
  ln->addLayout(rn);
  _filtresTop->ajouter(nombre);
  _filtresTop->ajouter(devise(_o, &DashboardVentesAnalytics::_loadTop, QStringLiteral("topDevise")));
  _filtresTop->ajouter(suc(QStringLiteral("topSuccursale"), &DashboardVentesAnalytics::_chooseTopSuc));
}

QWidget* DashboardVentesAnalytics::_dropdown(const QString& objet, const QString& label, QStringList items,
                                             QStringList libelles,
                                             std::function<void(const QString&)> change) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {}, 2);
  l->addWidget(libelle::simple(label, w, "petit"));
  auto* c = new QComboBox(w);
  c->setObjectName(objet);
  c->setAccessibleName(label);
  for (int i = 0; i < items.size(); ++i)
    c->addItem(i < libelles.size() ? libelles[i] : (items[i].isEmpty() ? QStringLiteral("Toutes") : items[i]),
               items[i]);
  l->addWidget(c);
  connect(c, &QComboBox::activated, this, [c, change](int i) { change(c->itemData(i).toString()); });
  return w;
}

QPushButton* DashboardVentesAnalytics::_pickerField(const QString& objet, const QString& label,
                                                    const QString& icone, std::function<void()> tap) {
  auto* b = new QPushButton;
  b->setObjectName(objet);
  b->setAccessibleName(label);
  b->setMinimumHeight(44);
  auto* l = disposition::colonne(b, {10, 2, 10, 4}, 0);
  l->addWidget(libelle::simple(label, b, "petit"));
  auto* texte = libelle::simple({}, b);
  texte->setObjectName(QStringLiteral("texte"));
  texte->setProperty("icone", icone);
  texte->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(texte);
  for (auto* x : b->findChildren<QLabel*>()) x->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(b, &QPushButton::clicked, this, std::move(tap));
  return b;
}

QCoro::Task<> DashboardVentesAnalytics::_init() {
  QPointer<DashboardVentesAnalytics> self(this);
  auto annees = _loadYears();
  auto devises = _loadDevises();
  co_await annees;
  if (!self) co_return;
  co_await devises;
  if (!self) co_return;
  const QString courante = QString::number(QDate::currentDate().year());
  const QString defaut = _annees.contains(courante) ? courante : _annees.first();
  _t.filtre.annee = _p.filtre.annee = _o.filtre.annee = defaut;
  _majFiltres();
  _ready = true;
  _attente->hide();
  _disposer();
  _redessinerTendance();
  _redessinerCategories();
  _redessinerTop();
  auto a = _loadTrend();
  auto b = _loadPie();
  auto c = _loadTop();
  co_await a;
  co_await b;
  co_await c;
}

QCoro::Task<> DashboardVentesAnalytics::_loadYears() {
  QPointer<DashboardVentesAnalytics> self(this);
  const analytics::Source source = _source;
  QStringList l;
  try {
    const QStringList annees = co_await source.annees();
    for (const QString& y : annees)
      if (y.size() == 4) l << y;
  } catch (const std::exception&) {
    l.clear();
  }
  if (!self) co_return;
  if (l.isEmpty()) l << QString::number(QDate::currentDate().year());
  _annees = l;
}

QCoro::Task<> DashboardVentesAnalytics::_loadDevises() {
  QPointer<DashboardVentesAnalytics> self(this);
  const analytics::Source source = _source;
  QStringList l;
  try {
    const QStringList devises = co_await source.devises();
    for (const QString& d : devises)
      if (!d.isEmpty()) l << d;
  } catch (const std::exception&) {
    l.clear();
  }
  if (!self) co_return;
  _devises = l;
}

QCoro::Task<> DashboardVentesAnalytics::_loadTrend() {
  QPointer<DashboardVentesAnalytics> self(this);
  const int demande = ++_t.demande;
  _t.loading = true;
  _redessinerTendance();
  QList<LigneTendance> rows;
  try {
    const analytics::Source source = _source;
    rows = co_await source.tendance(_t.filtre);
  } catch (const std::exception&) {
    rows.clear();
  }
  if (!self || demande != _t.demande) co_return;
  _tRows = rows;
  _t.loading = false;
  _redessinerTendance();
}

QCoro::Task<> DashboardVentesAnalytics::_loadPie() {
  QPointer<DashboardVentesAnalytics> self(this);
  const int demande = ++_p.demande;
  _p.loading = true;
  _redessinerCategories();
  QList<LigneCategorie> rows;
  try {
    const analytics::Source source = _source;
    rows = co_await source.categories(_p.filtre);
  } catch (const std::exception&) {
    rows.clear();
  }
  if (!self || demande != _p.demande) co_return;
  _pRows = rows;
  _p.loading = false;
  _redessinerCategories();
}

QCoro::Task<> DashboardVentesAnalytics::_loadTop() {
  QPointer<DashboardVentesAnalytics> self(this);
  const int demande = ++_o.demande;
  _o.loading = true;
  _redessinerTop();
  QList<LigneTop> rows;
  try {
    const analytics::Source source = _source;
    rows = co_await source.top(_o.filtre);
  } catch (const std::exception&) {
    rows.clear();
  }
  if (!self || demande != _o.demande) co_return;
  _oRows = rows;
  _o.loading = false;
  _redessinerTop();
}

void DashboardVentesAnalytics::_appliquerTopN() {
  bool ok = false;
  int n = _champTop->text().trimmed().toInt(&ok);
  if (!ok) n = _o.filtre.limite;
  n = std::clamp(n, 1, 100);
  if (_champTop->text() != QString::number(n)) _champTop->setText(QString::number(n));
  if (n == _o.filtre.limite) return;
  _o.filtre.limite = n;
  lancerTache(_loadTop(), QStringLiteral("DashboardVentesAnalytics::_loadTop"));
}

QCoro::Task<std::optional<std::pair<QString, QString>>> DashboardVentesAnalytics::choisirSuccursale() {
  const auto choix =
      co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _source.idm, _source.enLigne);
  if (!choix) co_return std::nullopt;
  co_return std::make_pair(choix->id, choix->nom);
}

QCoro::Task<> DashboardVentesAnalytics::_chooseSuc() {
  QPointer<DashboardVentesAnalytics> self(this);
  const auto c = co_await choisirSuccursale();
  if (!self || !c) co_return;
  _t.filtre.idSuc = c->first;
  _t.nomSuc = c->second;
  co_await _loadTrend();
}

QCoro::Task<> DashboardVentesAnalytics::_choosePieSuc() {
  QPointer<DashboardVentesAnalytics> self(this);
  const auto c = co_await choisirSuccursale();
  if (!self || !c) co_return;
  _p.filtre.idSuc = c->first;
  _p.nomSuc = c->second;
  co_await _loadPie();
}

QCoro::Task<> DashboardVentesAnalytics::_chooseTopSuc() {
  QPointer<DashboardVentesAnalytics> self(this);
  const auto c = co_await choisirSuccursale();
  if (!self || !c) co_return;
  _o.filtre.idSuc = c->first;
  _o.nomSuc = c->second;
  co_await _loadTop();
}

QCoro::Task<> DashboardVentesAnalytics::_showProductPicker() {
  QPointer<DashboardVentesAnalytics> self(this);
  const auto choix = co_await selecteurProduitAnalytics(this, _source);
  if (!self || !choix) co_return;
  _t.filtre.barcode = choix->barcode;
  _nomProduit = choix->produit.isEmpty() ? QStringLiteral("Tous les produits") : choix->produit;
  co_await _loadTrend();
}

void DashboardVentesAnalytics::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if ((width() >= 900) != _large) {
    _disposer();
    _redessinerTendance();
  }
}

void DashboardVentesAnalytics::_disposer() {
  _large = width() >= 900;
  if (!_ready) return;
  for (QWidget* c : {static_cast<QWidget*>(_carteTendance), static_cast<QWidget*>(_carteCategories),
                     static_cast<QWidget*>(_carteTop)}) {
    _grille->removeWidget(c);
    c->show();
  }
  for (int i = 0; i < 4; ++i) _grille->setColumnStretch(i, 0);
  for (int i = 0; i < 4; ++i) _grille->setRowStretch(i, 0);
  if (_large) {
    _grille->addWidget(_carteTendance, 0, 0, 1, 3, Qt::AlignTop);
    _grille->addWidget(_carteCategories, 0, 3, 1, 1, Qt::AlignTop);
    _grille->addWidget(_carteTop, 1, 0, 1, 4);
    for (int i = 0; i < 4; ++i) _grille->setColumnStretch(i, 1);
    _grille->setRowStretch(2, 1);
  } else {
    _grille->addWidget(_carteTendance, 0, 0);
    _grille->addWidget(_carteCategories, 1, 0);
    _grille->addWidget(_carteTop, 2, 0);
    _grille->setRowStretch(3, 1);
  }
}

namespace {
void majPickerAnalytics(QWidget* racine, const QString& objet, const QString& texte) {
  if (auto* b = racine->findChild<QPushButton*>(objet)) {
    auto* l = b->findChild<QLabel*>(QStringLiteral("texte"));
    l->setText(l->property("icone").toString() + QLatin1Char(' ') + texte);
    l->setToolTip(texte);
  }
}

void majComboAnalytics(QWidget* racine, const QString& objet, const QString& valeur) {
  if (auto* c = racine->findChild<QComboBox*>(objet)) {
    const int i = c->findData(valeur);
    c->setCurrentIndex(i >= 0 ? i : 0);
  }
}

QWidget* zoneAnalytics(QWidget* parent, int hauteur, bool loading, bool vide, const QString& texteVide) {
  auto* zone = new QWidget(parent);
  zone->setFixedHeight(hauteur);
  auto* l = new QVBoxLayout(zone);
  if (loading) {
    l->addWidget(new Anneau(28, zone), 0, Qt::AlignCenter);
  } else if (vide) {
    auto* t = libelle::simple(texteVide, zone, "discret");
    t->setObjectName(QStringLiteral("vide"));
    l->addWidget(t, 0, Qt::AlignCenter);
  }
  return zone;
}
}  // namespace

void DashboardVentesAnalytics::_redessinerTendance() {
  if (!_ready) return;
  majComboAnalytics(this, QStringLiteral("tendanceAnnee"), _t.filtre.annee);
  majComboAnalytics(this, QStringLiteral("tendanceDevise"), _t.filtre.devise);
  majComboAnalytics(this, QStringLiteral("tendanceGraphique"), QString::number(_type));
  majPickerAnalytics(this, QStringLiteral("tendanceProduit"), _nomProduit);
  majPickerAnalytics(this, QStringLiteral("tendanceSuccursale"), _t.nomSuc);
  _graphique->setParent(_carteTendance);
  _graphique->hide();
  viderAnalytics(_corpsTendance);
  auto* l = disposition::colonne(_corpsTendance, {}, 10);
  const bool produit = !_t.filtre.barcode.isEmpty();

  // Totals: takings per currency in order of first appearance, then the quantity.
  QStringList ordre;
  QMap<QString, double> ca;
  double qte = 0;
  for (const LigneTendance& r : std::as_const(_tRows)) {
    if (!ordre.contains(r.devise)) ordre << r.devise;
    ca[r.devise] += r.ca;
    qte += r.qte;
  }
  auto* tuiles = new RangeeFiltres(8, false, _corpsTendance);
  tuiles->setObjectName(QStringLiteral("tuilesTendance"));
  for (const QString& d : ordre)
    tuiles->ajouter(new TuileAnalytics(QStringLiteral("CA ") + d,
                                       montants::formatMontantDocument(ca.value(d)), couleurVertAnalytics,
                                       tuiles));
  tuiles->ajouter(new TuileAnalytics(QStringLiteral("Quantité"), montants::formatQuantiteFr(qte),
                                     couleurTitreAnalytics, tuiles));
  l->addWidget(tuiles);

  // Series: the chosen currency, else the rows' currencies in text order, else one without code.
  QStringList series;
  if (!_t.filtre.devise.isEmpty()) {
    series << _t.filtre.devise;
  } else {
    for (const LigneTendance& r : std::as_const(_tRows))
      if (!series.contains(r.devise)) series << r.devise;
    series.sort();
    if (series.isEmpty()) series << QString();
  }
  if (_t.loading || _tRows.isEmpty()) {
    l->addWidget(zoneAnalytics(_corpsTendance, 260, _t.loading, true,
                               QStringLiteral("Aucune donnée pour ces critères.")));
  } else {
    graphiques::DonneesSeries d;
    d.type = static_cast<graphiques::TypeTrace>(std::clamp(_type, 0, 4));
    d.etiquettesX = _large ? moisLongs() : moisCourts();
    for (int i = 0; i < series.size(); ++i) {
      graphiques::Serie s{series[i], graphiques::couleurPalette(i), {}};
      for (int m = 1; m <= 12; ++m) {
        double v = 0;
        for (const LigneTendance& r : std::as_const(_tRows))
          if (r.m == m && r.devise == series[i]) {
            v = produit ? r.qte : r.ca;
            break;
          }
        s.valeurs << v;
      }
      d.series << s;
    }
    l->addWidget(_graphique);
    _graphique->show();
    if (!(_graphique->donnees().series.size() == d.series.size() && _graphique->donnees().type == d.type &&
          _graphique->donnees().etiquettesX == d.etiquettesX &&
          std::equal(
              d.series.cbegin(), d.series.cend(), _graphique->donnees().series.cbegin(),
              [](const auto& a, const auto& b) { return a.code == b.code && a.valeurs == b.valeurs; })))
      _graphique->setDonnees(d);
  }
  if (!(series.size() == 1 && series.first().isEmpty())) {
    auto* legende = new RangeeFiltres(12, false, _corpsTendance);
    legende->setObjectName(QStringLiteral("legendeTendance"));
    for (int i = 0; i < series.size(); ++i)
      legende->ajouter(entreeLegendeAnalytics(
          graphiques::couleurPalette(i), series[i].isEmpty() ? QString(QChar(0x2014)) : series[i], legende));
    l->addWidget(legende);
  }
}

void DashboardVentesAnalytics::_redessinerCategories() {
  if (!_ready) return;
  majComboAnalytics(this, QStringLiteral("categoriesAnnee"), _p.filtre.annee);
  majComboAnalytics(this, QStringLiteral("categoriesMois"), QString::number(_p.filtre.mois));
  majComboAnalytics(this, QStringLiteral("categoriesDevise"), _p.filtre.devise);
  majPickerAnalytics(this, QStringLiteral("categoriesSuccursale"), _p.nomSuc);
  viderAnalytics(_corpsCategories);
  auto* l = disposition::colonne(_corpsCategories, {});
  // Category totals per currency, largest first: takings of two currencies are never added, so
  // "Toutes" gives one ring per currency, each with its own shares.
  QMap<QString, QList<QPair<QString, double>>> parDevise;
  for (const LigneCategorie& r : std::as_const(_pRows)) {
    auto& totaux = parDevise[r.devise];
    auto it = std::find_if(totaux.begin(), totaux.end(), [&](const auto& t) { return t.first == r.cat; });
    if (it == totaux.end())
      totaux.append({r.cat, r.val});
    else
      it->second += r.val;
  }
  for (auto it = parDevise.begin(); it != parDevise.end();) {
    double total = 0;
    for (const auto& t : std::as_const(it.value())) total += t.second;
    it = total > 0 ? std::next(it) : parDevise.erase(it);
  }
  if (_p.loading || _pRows.isEmpty() || parDevise.isEmpty()) {
    l->addWidget(
        zoneAnalytics(_corpsCategories, 200, _p.loading, true, QStringLiteral("Aucune vente ce mois-ci.")));
    return;
  }
  const bool plusieurs = parDevise.size() > 1;
  for (auto it = parDevise.begin(); it != parDevise.end(); ++it) {
    QList<QPair<QString, double>>& totaux = it.value();
    std::stable_sort(totaux.begin(), totaux.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    double total = 0;
    for (const auto& t : std::as_const(totaux)) total += t.second;
    const QString devise = plusieurs ? it.key() : QString();
    if (plusieurs) {
      auto* devise = libelle::simple(it.key().isEmpty() ? QString(QChar(0x2014)) : it.key(), _corpsCategories,
                                     "sous-titre");
      devise->setObjectName(QStringLiteral("deviseCategories"));
      l->addWidget(devise);
    }
    auto* anneau = new GraphiqueAnneau(_corpsCategories);
    anneau->setObjectName(QStringLiteral("anneauCategories"));
    anneau->setFixedHeight(200);
    QList<graphiques::Part> parts;
    for (int i = 0; i < totaux.size(); ++i)
      parts << graphiques::Part{totaux[i].second, graphiques::couleurPalette(i)};
    anneau->setParts(parts);
    l->addWidget(anneau);
    auto* legende = new QWidget(_corpsCategories);
    legende->setObjectName(QStringLiteral("legendeCategories"));
    auto* ll = disposition::colonne(legende, {});
    for (int i = 0; i < std::min<qsizetype>(8, totaux.size()); ++i) {
      auto* ligne = new QHBoxLayout;
      ligne->addWidget(new PastilleAnalytics(graphiques::couleurPalette(i), legende));
      auto* nom = libelle::simple(totaux[i].first, legende);
      nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      nom->setToolTip(totaux[i].first);
      ligne->addWidget(nom, 1);
      auto* v =
          libelle::simple(montants::formatMontantDocument(totaux[i].second, devise) + QStringLiteral("  (") +
                              partAnalytics(totaux[i].second, total) + QLatin1Char(')'),
                          legende);
      v->setObjectName(QStringLiteral("valeurCategorie"));
      ligne->addWidget(v);
      ll->addLayout(ligne);
    }
    l->addWidget(legende);
  }
}

void DashboardVentesAnalytics::_redessinerTop() {
  if (!_ready) return;
  majComboAnalytics(this, QStringLiteral("topAnnee"), _o.filtre.annee);
  majComboAnalytics(this, QStringLiteral("topMois"), QString::number(_o.filtre.mois));
  majComboAnalytics(this, QStringLiteral("topDevise"), _o.filtre.devise);
  majPickerAnalytics(this, QStringLiteral("topSuccursale"), _o.nomSuc);
  viderAnalytics(_corpsTop);
  auto* l = disposition::colonne(_corpsTop, {}, 10);
  QMap<QString, double> qteParDevise, caParDevise;
  QList<QPair<QString, double>> produits;  // order of first appearance
  QMap<QString, QMap<QString, double>> caProduit;
  for (const LigneTop& r : std::as_const(_oRows)) {
    qteParDevise[r.devise] += r.qte;
    caParDevise[r.devise] += r.ca;
    auto it =
        std::find_if(produits.begin(), produits.end(), [&](const auto& p) { return p.first == r.prod; });
    if (it == produits.end())
      produits.append({r.prod, r.qte});
    else
      it->second += r.qte;
    caProduit[r.prod][r.devise] += r.ca;
  }
  if (!qteParDevise.isEmpty()) {
    auto* tuiles = new RangeeFiltres(8, false, _corpsTop);
    tuiles->setObjectName(QStringLiteral("tuilesTop"));
    for (auto it = qteParDevise.cbegin(); it != qteParDevise.cend(); ++it)
      tuiles->ajouter(
          new TuileAnalytics(it.key().isEmpty() ? QStringLiteral("Quantité vendue")
                                                : QStringLiteral("Quantité vendue (%1)").arg(it.key()),
                             montants::formatMontantDocument(it.value()), couleurTitreAnalytics, tuiles));
    for (auto it = caParDevise.cbegin(); it != caParDevise.cend(); ++it)
      tuiles->ajouter(
          new TuileAnalytics(it.key().isEmpty() ? QStringLiteral("Chiffre d'affaires")
                                                : QStringLiteral("Chiffre d'affaires ") + it.key(),
                             montants::formatMontantDocument(it.value()), couleurVertAnalytics, tuiles));
    l->addWidget(tuiles);
  }
  double total = 0;
  for (const auto& p : produits) total += p.second;
  if (_o.loading || _oRows.isEmpty() || total <= 0) {
    l->addWidget(zoneAnalytics(_corpsTop, 220, _o.loading, true, QStringLiteral("Aucune vente ce mois-ci.")));
    return;
  }
  auto* zone = new QWidget(_corpsTop);
  const bool cote = _carteTop->contentsRect().width() - 28 >= 560;
  QBoxLayout* lz = cote ? static_cast<QBoxLayout*>(new QHBoxLayout(zone)) : new QVBoxLayout(zone);
  lz->setContentsMargins(0, 0, 0, 0);
  lz->setSpacing(cote ? 14 : 10);
  auto* anneau = new GraphiqueAnneau(zone);
  anneau->setObjectName(QStringLiteral("anneauTop"));
  anneau->setFixedHeight(220);
  if (cote) anneau->setFixedWidth(240);
  QList<graphiques::Part> parts;
  for (int i = 0; i < produits.size(); ++i)
    parts << graphiques::Part{produits[i].second, graphiques::couleurPalette(i)};
  anneau->setParts(parts);
  lz->addWidget(anneau);
  auto* legende = new QWidget(zone);
  legende->setObjectName(QStringLiteral("legendeTop"));
  auto* ll = disposition::colonne(legende, {});
  for (int i = 0; i < produits.size(); ++i) {
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new PastilleAnalytics(graphiques::couleurPalette(i), legende), 0, Qt::AlignTop);
    auto* textes = disposition::colonne(0);
    auto* nom = libelle::simple(QString::number(i + 1) + QStringLiteral(". ") + produits[i].first, legende);
    nom->setObjectName(QStringLiteral("produitTop"));
    nom->setWordWrap(true);
    nom->setMaximumHeight(nom->fontMetrics().lineSpacing() * 2);
    textes->addWidget(nom);
    QStringList montants;
    const auto parDevise = caProduit.value(produits[i].first);
    for (auto it = parDevise.cbegin(); it != parDevise.cend(); ++it)
      montants << ::montants::formatMontantDocument(it.value(), it.key());
    auto* ca =
        libelle::simple(QStringLiteral("CA : ") + montants.join(QStringLiteral("  -  ")), legende, "discret");
    ca->setObjectName(QStringLiteral("caTop"));
    ca->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textes->addWidget(ca);
    ligne->addLayout(textes, 1);
    auto* q = libelle::simple(montants::formatMontantDocument(produits[i].second) + QStringLiteral("  (") +
                                  partAnalytics(produits[i].second, total) + QLatin1Char(')'),
                              legende);
    q->setObjectName(QStringLiteral("qteTop"));
    ligne->addWidget(q, 0, Qt::AlignTop);
    ll->addLayout(ligne);
  }
  ll->addStretch();
  lz->addWidget(legende, 1);
  l->addWidget(zone);
}
