#include "proforma/historique_proforma.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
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
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taches.h"
#include "proforma/bon_elements.h"
#include "proforma/elements_proforma.h"
#include "proforma/envoi_proformas.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/icones_action.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace proformaHistoriqueProforma {
namespace {
constexpr int kHauteurCarte = 104;
constexpr int kIcone = 34;

QRect rectCarte(const QRect& cellule) { return cellule.adjusted(10, 5, -10, -5); }

// "yyyy-MM-dd" when the stored date reads as one; otherwise the stored text, so the entry still shows.
QString date(const QString& stockee) {
  QDate d = QDate::fromString(stockee.left(10), Qt::ISODate);
  if (!d.isValid()) d = QDateTime::fromString(stockee, Qt::ISODate).date();
  return d.isValid() ? d.toString(formatsDate::kJourStocke) : stockee;
}

void imprimante(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double w = r.width(), h = r.height();
  p.drawRect(QRectF(r.left() + w * 0.32, r.top() + h * 0.18, w * 0.36, h * 0.2));
  p.drawRoundedRect(QRectF(r.left() + w * 0.18, r.top() + h * 0.38, w * 0.64, h * 0.3), 2, 2);
  p.drawRect(QRectF(r.left() + w * 0.32, r.top() + h * 0.56, w * 0.36, h * 0.26));
}
}  // namespace
}  // namespace proformaHistoriqueProforma

namespace {
class DelegueHistoriqueProforma : public QStyledItemDelegate {
 public:
  DelegueHistoriqueProforma(ModeleHistoriqueProforma* modele, QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {std::max(0, o.rect.width() - 2), proformaHistoriqueProforma::kHauteurCarte};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const EntreeHistoriqueProforma* e = _modele->entree(i.row());
    if (!e) return;
    const auto& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = proformaHistoriqueProforma::rectCarte(o.rect);
    const bool courant = (o.state & QStyle::State_HasFocus) && _modele->rowCount() > 0;
    elementsBon::peindreCarte(p, carte, o.state & QStyle::State_MouseOver,
                              QPen(courant ? c.anneau : c.separateur, courant ? 2 : 1));

    const QRect texte(carte.left() + 14, carte.top() + 8,
                      carte.width() - proformaHistoriqueProforma::kIcone - 40, carte.height() - 16);
    QFont gras = o.font;
    gras.setBold(true);
    const QFontMetrics mg(gras), mf(o.font);
    int y = texte.top();
    const auto ligne = [&](const QString& t, const QFont& police, const QFontMetrics& m,
                           const QColor& couleur) {
      p->setFont(police);
      p->setPen(couleur);
      p->drawText(QRect(texte.left(), y, texte.width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  m.elidedText(t, Qt::ElideRight, texte.width()));
      y += m.height() + 3;
    };
    QFont numero = gras;
    numero.setPointSizeF(gras.pointSizeF() + 1);
    ligne(e->facture, numero, QFontMetrics(numero), c.texte);
    ligne(e->client, gras, mg, c.discret);
    ligne(QStringLiteral("Date: ") + proformaHistoriqueProforma::date(e->dateOperation), o.font, mf, c.texte);
    ligne(QStringLiteral("Total: ") + e->totalTexte(), o.font, mf, c.texte);

    const QRect bin = HistoriqueProformaScreen::zoneSuppression(o.rect);
    p->save();
    p->translate(bin.topLeft());
    dessinerCorbeille(*p, bin.size(), c.erreur);
    p->restore();
    proformaHistoriqueProforma::imprimante(*p, HistoriqueProformaScreen::zoneImpression(o.rect),
                                           theme::accent());
    p->restore();
  }

 private:
  ModeleHistoriqueProforma* _modele;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Model

QVariant ModeleHistoriqueProforma::data(const QModelIndex& index, int role) const {
  const EntreeHistoriqueProforma* e = entree(index.row());
  if (!e) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return e->facture + QStringLiteral(" — ") + e->client;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Screen

HistoriqueProformaScreen::HistoriqueProformaScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoriqueProformaScreen"));
  auto* l = disposition::colonne(this, {}, 0);

  // The search field belongs to the title bar.
  auto* entete = surface::fondPeint(this, "barre");
  auto* le = disposition::colonne(entete, {0, 0, 0, 10}, 0);
  BarreProforma b = elementsProforma::barre(this, QStringLiteral("HistoriqueProforma"),
                                            QStringLiteral("Historique des Proformas"), true, false);
  b.barre->setParent(entete);
  le->addWidget(b.barre);
  _recherche = elementsBon::champRecherche(entete, QStringLiteral("rechercheHistoriqueProforma"),
                                           QStringLiteral("Rechercher par numéro, client ou date"));
  _recherche->setMinimumHeight(38);
  auto* lr = disposition::ligne(nullptr, {12, 0, 12, 0});
  lr->addWidget(_recherche);
  le->addLayout(lr);
  l->addWidget(entete);

  _pile = new QStackedWidget(this);
  auto* vide = libelle::simple(QStringLiteral("Aucun pro forma trouvé"), _pile, "discret");
  vide->setObjectName(QStringLiteral("videHistoriqueProforma"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _liste = new QListView;
  _liste->setObjectName(QStringLiteral("listeHistoriqueProforma"));
  _liste->setModel(&_modele);
  _liste->setItemDelegate(new DelegueHistoriqueProforma(&_modele, _liste));
  _liste->setUniformItemSizes(true);
  _liste->setMouseTracking(true);
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setProperty("role", "transparent");
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _liste->setSelectionMode(QAbstractItemView::NoSelection);
  _liste->viewport()->installEventFilter(this);
  _liste->installEventFilter(this);
  _pile->addWidget(new ListeResponsive(_liste, _pile));
  l->addWidget(_pile, 1);

  connect(b.retour, &QToolButton::clicked, this, [this] { Navigateur::de(this)->back(); });
  connect(_recherche, &QLineEdit::textChanged, this, [this] { filtrerBons(); });
  clavier::premierFocus(this, _recherche);
  clavier::retour(this);

  lancerTache(ouvrir(), QStringLiteral("Historique pro forma : ouverture"));
  suiviReception::suivre(this, {QStringLiteral("proforma")}, [this] { return _loadBons(); });
}

HistoriqueProformaScreen::~HistoriqueProformaScreen() = default;

QRect HistoriqueProformaScreen::zoneSuppression(const QRect& cellule) {
  const QRect c = proformaHistoriqueProforma::rectCarte(cellule);
  return {c.right() - 12 - proformaHistoriqueProforma::kIcone,
          c.top() + c.height() / 2 - proformaHistoriqueProforma::kIcone - 2,
          proformaHistoriqueProforma::kIcone, proformaHistoriqueProforma::kIcone};
}

QRect HistoriqueProformaScreen::zoneImpression(const QRect& cellule) {
  const QRect c = proformaHistoriqueProforma::rectCarte(cellule);
  return {c.right() - 12 - proformaHistoriqueProforma::kIcone, c.top() + c.height() / 2 + 2,
          proformaHistoriqueProforma::kIcone, proformaHistoriqueProforma::kIcone};
}

void HistoriqueProformaScreen::_getOperationDetails() {
  _enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
}

QCoro::Task<> HistoriqueProformaScreen::ouvrir() {
  QPointer<HistoriqueProformaScreen> self(this);
  _getOperationDetails();
  if (!_enLigne) {
    try {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
    } catch (const std::exception& e) {
      if (!self) co_return;
      Avis::erreur(QStringLiteral("Erreur initialistion bdd ") + texteErreur(e), Avis::kDureeLongueMs, this);
    }
  }
  co_await _loadBons();
}

void HistoriqueProformaScreen::montrer(QList<EntreeHistoriqueProforma> entrees) {
  _affichees = std::move(entrees);
  _modele.remplacer(_affichees);
  _pile->setCurrentIndex(_affichees.isEmpty() ? 0 : 1);
}

QCoro::Task<> HistoriqueProformaScreen::_loadBons() {
  QPointer<HistoriqueProformaScreen> self(this);
  const int requete = ++_requete;
  try {
    QList<EntreeHistoriqueProforma> entrees = co_await historiqueProforma::_loadBons(
        _enLigne, preference::texte("idm"), preference::texte("idsuc"));
    // Only the latest request's answer is shown.
    if (!self || requete != _requete) co_return;
    _entrees = entrees;
    montrer(std::move(entrees));
  } catch (const std::exception& e) {
    if (!self || requete != _requete) co_return;
    Avis::erreur(QStringLiteral("Erreur lors du chargement des proformas : ") + texteErreur(e),
                 Avis::kDureeLongueMs, this);
  }
  ++_chargements;
  Q_EMIT etatChange();
}

void HistoriqueProformaScreen::filtrerBons() {
  montrer(historiqueProforma::filtrer(_entrees, _recherche->text()));
}

QCoro::Task<> HistoriqueProformaScreen::_deleteBon(QString facture) {
  QPointer<HistoriqueProformaScreen> self(this);
  const QString idm = preference::texte("idm"), idSuc = preference::texte("idsuc");
  if (_enLigne) {
    try {
      co_await historiqueProforma::supprimerEnLigne(facture, idm, idSuc);
    } catch (const std::exception& e) {
      if (self)
        Avis::erreur(QStringLiteral("Erreur suppression : ") + texteErreur(e), Avis::kDureeLongueMs, this);
    }
    // The list then shows what the server holds, whatever the outcome.
    if (self) co_await _loadBons();
    co_return;
  }
  try {
    co_await historiqueProforma::supprimerLocal(facture, idm, idSuc);
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur suppression : ") + texteErreur(e), Avis::kDureeLongueMs, this);
    co_return;
  }
  if (!self) co_return;
  lancerTache(_loadBons(), QStringLiteral("Historique pro forma : chargement"));
  lancerTache(envoiProformas(), QStringLiteral("Historique pro forma : envoi"));
}

QCoro::Task<> HistoriqueProformaScreen::envoiProformas() {
  QPointer<HistoriqueProformaScreen> self(this);
  const ResultatEnvoiManuel r = co_await envoiProformas::envoiProformas();
  if (!self) co_return;
  if (r.envoye())
    BarreMessage::montrer(this, QStringLiteral("Proformas synchronisées en ligne avec succès !"), 4000);
  ++_envois;
  Q_EMIT etatChange();
}

void HistoriqueProformaScreen::ouvrirImpression(const EntreeHistoriqueProforma& entree) {
  if (entree.facture.isEmpty()) {
    Avis::erreur(QStringLiteral("Le numéro de facture est vide."), Avis::kDureeLongueMs, this);
    return;
  }
  Navigateur::de(this)->push(
      QStringLiteral("ImprimerProformaEncoreScreen"),
      {{QStringLiteral("facture"), entree.facture}, {QStringLiteral("client"), entree.client}});
}

bool HistoriqueProformaScreen::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == _liste->viewport() && evenement->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(evenement);
    const QPoint pos = m->position().toPoint();
    const QModelIndex i = _liste->indexAt(pos);
    const EntreeHistoriqueProforma* e = _modele.entree(i.row());
    if (e && m->button() == Qt::LeftButton) {
      const QRect cellule = _liste->visualRect(i);
      const EntreeHistoriqueProforma copie = *e;
      if (zoneSuppression(cellule).adjusted(-4, -4, 4, 4).contains(pos)) {
        lancerTache(_deleteBon(copie.facture), QStringLiteral("Historique pro forma : suppression"));
        return true;
      }
      if (zoneImpression(cellule).adjusted(-4, -4, 4, 4).contains(pos)) {
        ouvrirImpression(copie);
        return true;
      }
    }
  }
  // From the keyboard, the card under the focus: Enter opens its duplicate, Delete deletes it.
  if (objet == _liste && evenement->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(evenement)->key();
    const EntreeHistoriqueProforma* e = _modele.entree(_liste->currentIndex().row());
    if (e && touche == Qt::Key_Delete) {
      lancerTache(_deleteBon(e->facture), QStringLiteral("Historique pro forma : suppression"));
      return true;
    }
    if (e && (touche == Qt::Key_Return || touche == Qt::Key_Enter)) {
      ouvrirImpression(EntreeHistoriqueProforma(*e));
      return true;
    }
  }
  return QWidget::eventFilter(objet, evenement);
}
