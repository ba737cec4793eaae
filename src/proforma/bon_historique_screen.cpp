#include "proforma/bon_historique_screen.h"

#include <QBoxLayout>
#include <QDate>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "proforma/bon_elements.h"
#include "proforma/elements_proforma.h"
#include "ui/avis.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace bonHistoriqueScreen {
namespace {
constexpr int kHauteurCarte = 104;
constexpr int kIcone = 34;

QRect rectCarte(const QRect& cellule) { return cellule.adjusted(10, 5, -10, -5); }
QRect icone(const QRect& cellule, int rang) {
  const QRect c = rectCarte(cellule);
  const int y = c.center().y() - kIcone - 2 + rang * (kIcone + 4);
  return {c.right() - 12 - kIcone, y, kIcone, kIcone};
}

// The stored date as "yyyy-MM-dd"; a text that is no date is shown as it is.
QString date(const QString& stockee) {
  const QDate d = QDate::fromString(stockee.left(10), formatsDate::kJourStocke);
  return d.isValid() ? d.toString(formatsDate::kJourStocke) : stockee;
}

void dessinerCorbeille(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double w = r.width(), x = r.left(), y = r.top();
  p.drawLine(QPointF(x + w * 0.22, y + w * 0.28), QPointF(x + w * 0.78, y + w * 0.28));
  p.drawLine(QPointF(x + w * 0.42, y + w * 0.2), QPointF(x + w * 0.58, y + w * 0.2));
  QPainterPath corps;
  corps.moveTo(x + w * 0.28, y + w * 0.32);
  corps.lineTo(x + w * 0.32, y + w * 0.8);
  corps.lineTo(x + w * 0.68, y + w * 0.8);
  corps.lineTo(x + w * 0.72, y + w * 0.32);
  p.drawPath(corps);
  p.drawLine(QPointF(x + w * 0.44, y + w * 0.42), QPointF(x + w * 0.45, y + w * 0.7));
  p.drawLine(QPointF(x + w * 0.56, y + w * 0.42), QPointF(x + w * 0.55, y + w * 0.7));
}

void dessinerImprimante(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double w = r.width(), x = r.left(), y = r.top();
  p.drawRect(QRectF(x + w * 0.32, y + w * 0.18, w * 0.36, w * 0.18));
  p.drawRoundedRect(QRectF(x + w * 0.18, y + w * 0.36, w * 0.64, w * 0.3), 2, 2);
  p.drawRect(QRectF(x + w * 0.32, y + w * 0.56, w * 0.36, w * 0.26));
}

class Delegue : public QStyledItemDelegate {
 public:
  Delegue(ModeleHistoriqueBons* modele, QObject* parent) : QStyledItemDelegate(parent), _modele(modele) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {std::max(0, o.rect.width() - 2), bonHistoriqueScreen::kHauteurCarte};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const EntreeHistoriqueBon* e = _modele->entree(i.row());
    if (!e) return;
    const auto& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = rectCarte(o.rect);
    elementsBon::peindreCarte(p, carte, o.state & QStyle::State_MouseOver, QPen(c.separateur, 1));

    const QRect texte(carte.left() + 14, carte.top() + 8, carte.width() - bonHistoriqueScreen::kIcone - 40,
                      carte.height() - 16);
    QFont gras = o.font;
    gras.setBold(true);
    const QFontMetrics mg(gras), mf(o.font);
    int y = texte.top();
    const auto ligne = [&](const QString& t, const QFont& f, const QColor& couleur) {
      const QFontMetrics m(f);
      p->setFont(f);
      p->setPen(couleur);
      p->drawText(QRect(texte.left(), y, texte.width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  m.elidedText(t, Qt::ElideRight, texte.width()));
      y += m.height() + 3;
    };
    ligne(e->num, gras, c.texte);
    ligne(e->fournisseur, gras, c.discret);
    ligne(QStringLiteral("Date: ") + bonHistoriqueScreen::date(e->date_operation), o.font, c.texte);
    ligne(QStringLiteral("Total: ") +
              montants::parDevise(e->totaux, montants::kEntreDevises, montants::formatFr(0)),
          o.font, c.texte);
    bonHistoriqueScreen::dessinerCorbeille(*p, bonHistoriqueScreen::icone(o.rect, 0), c.erreur);
    dessinerImprimante(*p, bonHistoriqueScreen::icone(o.rect, 1), c.lien);
    p->restore();
  }

 private:
  ModeleHistoriqueBons* _modele;
};
}  // namespace
}  // namespace bonHistoriqueScreen

// ---------------------------------------------------------------------------------------------

QVariant ModeleHistoriqueBons::data(const QModelIndex& index, int role) const {
  const EntreeHistoriqueBon* e = entree(index.row());
  if (!e) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return e->num + QLatin1Char(' ') + e->fournisseur;
  return {};
}

// ---------------------------------------------------------------------------------------------

HistoriqueBonScreen::HistoriqueBonScreen(QWidget* parent) : QWidget(parent), _modele(this) {
  setObjectName(QStringLiteral("HistoriqueBonScreen"));
  auto* l = disposition::colonne(this, {}, 0);
  BarreProforma b = elementsProforma::barre(this, QStringLiteral("HistoriqueBon"),
                                            QStringLiteral("Historique des Bons"), true, false);
  connect(b.retour, &QToolButton::clicked, this, [this] { Navigateur::de(this)->back(); });
  l->addWidget(b.barre);
  auto* zone = surface::fondPeint(this, "barre");
  auto* lz = disposition::ligne(zone, {12, 0, 12, 10});
  _recherche = elementsBon::champRecherche(zone, QStringLiteral("rechercheHistoriqueBon"),
                                           QStringLiteral("Rechercher par numéro ou date"));
  lz->addWidget(_recherche);
  l->addWidget(zone);

  _pile = new QStackedWidget(this);
  auto* vide = libelle::simple(QStringLiteral("Aucun bon trouvé"), _pile, "discret");
  vide->setObjectName(QStringLiteral("videHistoriqueBon"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _liste = new QListView(_pile);
  _liste->setObjectName(QStringLiteral("listeHistoriqueBon"));
  _liste->setModel(&_modele);
  _liste->setItemDelegate(new bonHistoriqueScreen::Delegue(&_modele, _liste));
  _liste->setUniformItemSizes(true);
  _liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _liste->setSelectionMode(QAbstractItemView::NoSelection);
  _liste->setMouseTracking(true);
  _liste->viewport()->setAttribute(Qt::WA_Hover);
  _liste->viewport()->installEventFilter(this);
  _pile->addWidget(_liste);
  l->addWidget(_pile, 1);

  connect(_recherche, &QLineEdit::textChanged, this, &HistoriqueBonScreen::filtrerBons);
  clavier::premierFocus(this, _recherche);
  clavier::retour(this, [this] { Navigateur::de(this)->back(); });
  afficher({});
  lancerTache(_loadBons(), QStringLiteral("Bons : historique"));
  suiviReception::suivre(this, {QStringLiteral("bons_commandes"), QStringLiteral("produits")},
                         [this] { return _loadBons(); });
}

HistoriqueBonScreen::~HistoriqueBonScreen() = default;

void HistoriqueBonScreen::afficher(QList<EntreeHistoriqueBon> liste) {
  _affichees = std::move(liste);
  _modele.definir(_affichees);
  _pile->setCurrentIndex(_affichees.isEmpty() ? 0 : 1);
}

QCoro::Task<> HistoriqueBonScreen::_loadBons() {
  QPointer<HistoriqueBonScreen> self(this);
  auto& prefs = PreferencesStore::instance();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    QList<EntreeHistoriqueBon> entrees = bonsCommandes::_loadBons(*db, prefs.texte(QStringLiteral("idm")),
                                                                  prefs.texte(QStringLiteral("idsuc")));
    _entrees = entrees;
    afficher(std::move(entrees));
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur lors du chargement des bons : ") + texteErreur(e),
                   Avis::kDureeLongueMs, window());
  }
  if (self) Q_EMIT charge();
}

void HistoriqueBonScreen::filtrerBons() { afficher(bonsCommandes::filtrer(_entrees, _recherche->text())); }

QCoro::Task<> HistoriqueBonScreen::_deleteBon(QString num) {
  QPointer<HistoriqueBonScreen> self(this);
  auto& prefs = PreferencesStore::instance();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    bonsCommandes::_deleteBon(*db, num, prefs.texte(QStringLiteral("idm")),
                              prefs.texte(QStringLiteral("idsuc")));
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  co_await _loadBons();
}

void HistoriqueBonScreen::ouvrirImpression(const QString& num, const QString& fournisseur) {
  if (num.isEmpty()) {
    Avis::erreur(QStringLiteral("Le numéro de facture est vide."), Avis::kDureeLongueMs, window());
    return;
  }
  Navigateur::de(this)->push(QStringLiteral("ImprimerBonEncoreScreen"),
                             {{QStringLiteral("num"), num}, {QStringLiteral("fournisseur"), fournisseur}});
}

QRect HistoriqueBonScreen::zoneSupprimer(int rang) const {
  return bonHistoriqueScreen::icone(_liste->visualRect(_modele.index(rang)), 0);
}

QRect HistoriqueBonScreen::zoneImprimer(int rang) const {
  return bonHistoriqueScreen::icone(_liste->visualRect(_modele.index(rang)), 1);
}

bool HistoriqueBonScreen::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == _liste->viewport() && evenement->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(evenement);
    const QPoint pos = m->position().toPoint();
    const QModelIndex i = _liste->indexAt(pos);
    const EntreeHistoriqueBon* e = _modele.entree(i.row());
    if (m->button() != Qt::LeftButton || !e) return false;
    const EntreeHistoriqueBon copie = *e;  // the reload below replaces the model's entries
    if (zoneSupprimer(i.row()).adjusted(-4, -2, 4, 2).contains(pos))
      lancerTache(_deleteBon(copie.num), QStringLiteral("Bons : suppression"));
    else if (zoneImprimer(i.row()).adjusted(-4, -2, 4, 2).contains(pos))
      ouvrirImpression(copie.num, copie.fournisseur);
    return true;
  }
  return QWidget::eventFilter(objet, evenement);
}
