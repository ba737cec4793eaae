/*
 * Shows one bed's care lines as painted cards and sends mouse, keyboard and context-menu gestures
 * to a single dispatcher that takes a row and a button number. Loading fills both _soinsCharges
 * and the list model, and the search narrows only the model, so the loaded rows stay whole. The
 * stay's figures live in _du and _chiffres, which are computed together and again whenever the
 * menu is built. Printing runs through one coroutine that turns refusals and errors into notices,
 * while sending raises a busy veil through a callback. Both can outlast the page, so they reach it
 * through a QPointer.
 */
#include "secteurs/hopital/traitement_patient.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/documents_sejour.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/liste_peinte_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton_ajouter.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace traitementPatient {
namespace {
constexpr int kMarge = 12;
constexpr int kEcart = 8;
constexpr int kBouton = 34;
const QColor kBleu(0x15, 0x65, 0xC0);

// The card's lines under its bold title, as shown.
QStringList lignesCarte(const Row& s) {
  // There are seven lines and DelegueSoins::sizeHint reserves room for exactly 7, so the two
  // change together. Hours are stored one to a line and joined here: "08:00", newline, "14:00"
  // reads "08:00 - 14:00".
  return {
      QStringLiteral("Posologie: ") + enTexte::champ(s, "frequence"),
      QStringLiteral("Heures : ") +
          enTexte::champ(s, "heures").split(QLatin1Char('\n')).join(QStringLiteral(" - ")),
      QStringLiteral("Dosage: ") + enTexte::champ(s, "dosage"),
      QStringLiteral("Date début: ") + enTexte::champ(s, "date_debut"),
      QStringLiteral("Date fin: ") + enTexte::champ(s, "date_fin"),
      QStringLiteral("Coût: ") + montants::formatMontantDocument(s.value(QStringLiteral("cout")).toDouble()),
      enTexte::champ(s, "medecin")};
}

// The strokes are given in a 24 by 24 box and scaled to r. The cards pass a 20 px square, so the
// pen of 2 comes out about 1.7 px wide. save and restore keep the scale from reaching the next
// button.
void glyphePoubelle(QPainter& p, const QRectF& r) {
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 24, r.height() / 24);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(5, 7), QPointF(19, 7));
  p.drawLine(QPointF(10, 4), QPointF(14, 4));
  QPainterPath c;
  c.moveTo(7, 7);
  c.lineTo(8, 20);
  c.lineTo(16, 20);
  c.lineTo(17, 7);
  p.drawPath(c);
  p.restore();
}

void glypheCrayon(QPainter& p, const QRectF& r) {
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 24, r.height() / 24);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath c;
  c.moveTo(5, 19);
  c.lineTo(6, 15);
  c.lineTo(16, 5);
  c.lineTo(19, 8);
  c.lineTo(9, 18);
  c.closeSubpath();
  p.drawPath(c);
  p.restore();
}

void glypheCoche(QPainter& p, const QRectF& r) {
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 24, r.height() / 24);
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
  p.restore();
}
// The busy flag's function is made by the caller: a lambda built inside a coroutine's co_await
// outlives its captures here.
QCoro::Task<> envoyer(const EnvoiHopital* e, QPointer<QWidget> ecran, std::function<void(bool)> occupe) {
  co_await envoisHopital::envoyer(*e, ecran, std::move(occupe));
}

// A widget entry of a menu acts like the others: a click triggers it and closes the menu.
class ClicMenu : public QObject {
 public:
  ClicMenu(QWidget* cadre, QAction* action, QMenu* menu) : QObject(cadre), _action(action), _menu(menu) {
    cadre->installEventFilter(this);
    cadre->setCursor(Qt::PointingHandCursor);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    // The action's handler may lead to the menu being deleted, so the pointer is tested again
    // before closing it.
    QPointer<QMenu> m(_menu);
    _action->trigger();
    if (m) m->close();
    return true;
  }

 private:
  QAction* _action;
  QMenu* _menu;
};

// A list whose last card can scroll clear of the floating button.
class VueSoins : public QListView {
 public:
  using QAbstractScrollArea::setViewportMargins;
  using QListView::QListView;
};
}  // namespace
}  // namespace traitementPatient

// The care lines as painted cards: no widget per line, so a long plan opens at once.
class DelegueSoins : public QStyledItemDelegate {
 public:
  DelegueSoins(Traitementpatient* ecran, ModeleLignes* m) : QStyledItemDelegate(ecran), _e(ecran), _m(m) {}

  // Delete, edit, administer, one above the other at the card's right.
  static QRect bouton(const QRect& carte, int n) {
    // The stack is 3 x 34 + 2 x 8 = 118 high and centred: in a card 200 high starting at 0, the
    // tops fall at 41, 83 and 125. paint, editorEvent and rectBouton all take the places from
    // here, so what is drawn and what is clicked agree.
    const int total = 3 * traitementPatient::kBouton + 2 * traitementPatient::kEcart;
    const int y = carte.top() + (carte.height() - total) / 2 +
                  n * (traitementPatient::kBouton + traitementPatient::kEcart);
    return {carte.right() - traitementPatient::kMarge - traitementPatient::kBouton, y,
            traitementPatient::kBouton, traitementPatient::kBouton};
  }

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    QFont gras = o.font;
    gras.setBold(true);
    const int h = 2 * traitementPatient::kMarge + QFontMetrics(gras).height() * 2 +
                  7 * (QFontMetrics(o.font).height() + 2);
    // The buttons set the minimum: 3 x 34 + 2 x 8 + 2 x 12 = 142, and 8 more for the gap under the
    // card makes 150 even when the text is short.
    return {0, qMax(h, 3 * traitementPatient::kBouton + 2 * traitementPatient::kEcart +
                           2 * traitementPatient::kMarge) +
                   traitementPatient::kEcart};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const theme::Couleurs& th = theme::couleurs();
    const Row s = _m->ligne(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // editorEvent and rectBouton do not call fond: they work the card out as the item's rectangle
    // less 1 px at the right and the gap at the bottom. A change to the card's shape in fond has
    // to be followed there, or clicks miss the painted buttons.
    const QRect carte = listePeinteHopital::fond(p, o, traitementPatient::kEcart);

    const int x = carte.left() + traitementPatient::kMarge;
    // The three buttons share one left edge, so button 0 is enough to end the text column 8 px
    // before them; longer texts are elided at that width.
    const int largeur = bouton(carte, 0).left() - traitementPatient::kEcart - x;
    QFont gras = o.font;
    gras.setBold(true);
    const QFontMetrics fmg(gras), fm(o.font);
    int y = carte.top() + traitementPatient::kMarge;
    p->setFont(gras);
    p->setPen(th.texte);
    p->drawText(QRect(x, y, largeur, fmg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fmg.elidedText(enTexte::champ(s, "description"), Qt::ElideRight, largeur));
    y += fmg.height() + 2;
    p->setFont(o.font);
    for (const QString& l : traitementPatient::lignesCarte(s)) {
      p->setPen(th.texte);
      p->drawText(QRect(x, y, largeur, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(l, Qt::ElideRight, largeur));
      y += fm.height() + 2;
    }
    // The status is worked out against today's date at each paint instead of being kept with the
    // row, so a repaint after midnight already uses the new day.
    const QString statut = sejourHopital::statutSoin(s, horloge::maintenant().date());
    const bool fait = statut == sejourHopital::kAdministre;
    const QString debut = QStringLiteral("Statut: ");
    p->drawText(QRect(x, y, largeur, fmg.height()), Qt::AlignLeft | Qt::AlignVCenter, debut);
    p->setFont(gras);
    p->setPen(fait ? th.succes : th.erreur);
    p->drawText(QRect(x + fm.horizontalAdvance(debut), y, largeur, fmg.height()),
                Qt::AlignLeft | Qt::AlignVCenter, statut);

    // Indexed like the buttons: 0 delete, 1 edit, 2 administer. The glyphs below and actionCarte
    // rely on the same numbers.
    const QColor fonds[] = {theme::kRougeErreur, traitementPatient::kBleu, theme::kVertSucces};
    for (int n = 0; n < 3; ++n) {
      const QRectF b = bouton(carte, n);
      p->setPen(Qt::NoPen);
      p->setBrush(fonds[n]);
      p->drawRoundedRect(b, 8, 8);
      const QRectF g = b.adjusted(7, 7, -7, -7);
      if (n == 0) traitementPatient::glyphePoubelle(*p, g);
      if (n == 1) traitementPatient::glypheCrayon(*p, g);
      if (n == 2) traitementPatient::glypheCoche(*p, g);
    }
    p->restore();
  }

  // The buttons are only painted, so a left release is tested against their three rectangles. A
  // hit returns true and the event stops there; a release elsewhere on the card goes on to the
  // base class.
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() == QEvent::MouseButtonRelease) {
      const auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) {
        const QRect carte = o.rect.adjusted(0, 0, -1, -traitementPatient::kEcart);
        for (int n = 0; n < 3; ++n)
          if (bouton(carte, n).contains(me->position().toPoint())) {
            _e->actionCarte(i.row(), n);
            return true;
          }
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

 private:
  Traitementpatient* _e;
  ModeleLignes* _m;
};

Traitementpatient::Traitementpatient(QString codeLit, QString codeChambre, double tarifJournalier,
                                     QString idPatient, QString nomPatient, QString iuHospital,
                                     QWidget* parent)
    : QWidget(parent), _lit{std::move(codeLit),   std::move(codeChambre), tarifJournalier,
                            std::move(idPatient), std::move(nomPatient),  std::move(iuHospital)} {
  setObjectName(QStringLiteral("Traitementpatient"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, _lit.nomPatient, &droite));
  _menu = boutonMenu(this, QStringLiteral("menu"));
  droite->addWidget(_menu);
  connect(_menu, &QToolButton::clicked, this, [this] {
    QMenu* m = construireMenu();
    // The x offset is the button's width less the menu's, which lines up their right edges: a
    // button 40 wide and a menu 200 wide give -160, so the menu opens leftwards.
    m->popup(_menu->mapToGlobal(QPoint(_menu->width() - m->sizeHint().width(), _menu->height())));
  });
  auto* code = libelle::simple(_lit.codeLit, this, "discret", QStringLiteral("codeLit"));
  code->setContentsMargins(56, 0, 0, 0);
  racine->addWidget(code);

  _recherche = listePeinteHopital::recherche(this, racine,
                                             QMargins(traitementPatient::kEcart, traitementPatient::kEcart,
                                                      traitementPatient::kEcart, traitementPatient::kEcart));

  _modele = listePeinteHopital::modele(QStringLiteral("description"), this);
  auto* vue = new traitementPatient::VueSoins(this);
  vue->setViewportMargins(traitementPatient::kEcart, 0, traitementPatient::kEcart, 90);
  _liste = vue;
  _liste->setObjectName(QStringLiteral("listeSoins"));
  listePeinteHopital::regler(_liste, _modele, new DelegueSoins(this, _modele), this);
  connect(_liste, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex i = _liste->indexAt(pos);
    if (!i.isValid()) return;
    auto* m = new QMenu(this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    const int rang = i.row();
    m->addAction(QStringLiteral("Supprimer"), this, [this, rang] { actionCarte(rang, 0); });
    m->addAction(QStringLiteral("Modifier"), this, [this, rang] { actionCarte(rang, 1); });
    m->addAction(QStringLiteral("Administrer"), this, [this, rang] { actionCarte(rang, 2); });
    m->popup(_liste->viewport()->mapToGlobal(pos));
  });
  racine->addWidget(_liste, 1);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter Traitement"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { montrerFenetre(); });
  _voile = creerVoileOccupe(this);
  _voile->setObjectName(QStringLiteral("enCours"));

  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);

  // The three opening steps, then the search follows the field.
  _loadSoins();
  // The page may be closed while the database opens, so it is tested after the wait. The lambda
  // captures nothing and takes the page as a parameter, because a coroutine keeps its parameters,
  // whereas captures would vanish with the temporary lambda.
  lancerTache(
      [](QPointer<Traitementpatient> self) -> QCoro::Task<> {
        co_await DatabaseService::instance().database();
        if (!self) co_return;
        self->infoPatient();
      }(this),
      QStringLiteral("Dossier du patient"));
  connect(_recherche, &QLineEdit::textChanged, this, &Traitementpatient::_filterSoins);
  suiviReception::suivre(
      this, {QStringLiteral("consultations"), QStringLiteral("patients"), QStringLiteral("soins")}, [this] {
        _loadSoins();
        infoPatient();
      });
}

Traitementpatient::~Traitementpatient() = default;

QRect Traitementpatient::rectBouton(int rang, int bouton) const {
  const QRect carte =
      _liste->visualRect(_modele->index(rang, 0)).adjusted(0, 0, -1, -traitementPatient::kEcart);
  return DelegueSoins::bouton(carte, bouton);
}

const Rows& Traitementpatient::soinsAffiches() const { return _modele->lignes(); }

// Fills the list from the bed's care lines. A failed read is logged and returns before the model
// is touched, so the rows already on show stay.
void Traitementpatient::_loadSoins() {
  try {
    _soinsCharges = sejourHopital::soinsDuLit(_lit.codeChambre, _lit.codeLit);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement des soins : ") + texteErreur(e);
    return;
  }
  // The search text waits for its next change, as the list always did.
  _modele->remplacer(_soinsCharges);
  _modele->redessiner();
}

void Traitementpatient::_filterSoins() {
  // Filters the loaded rows, not those on show, so shortening the search text brings back lines
  // that a longer one had hidden.
  _modele->remplacer(sejourHopital::filtrerSoins(_soinsCharges, _recherche->text()));
}

// Both members come from one duSortie call, so the stay's figures agree with the total that
// includes consultations. If the call throws, neither is assigned: the earlier figures remain and
// the failure is only logged.
void Traitementpatient::infoPatient() {
  try {
    _du = sortieHopital::duSortie(_lit, horloge::maintenant());
    _chiffres = _du.sejour;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors du calcul du séjour : ") + texteErreur(e);
  }
}

QMenu* Traitementpatient::construireMenu() {
  // Done before the labels are built, since the discharge entry below shows _du.total.
  infoPatient();
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuTraitement"));
  m->setAttribute(Qt::WA_DeleteOnClose);
  m->addAction(QStringLiteral("Exporter les Soins"), this, [this] {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  });
  m->addAction(QStringLiteral("Importer les Soins"), this, [this] {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  });
  m->addAction(QStringLiteral("Générer Ordonnance"), this, [this] { _selectDateRangeRDV(); });
  m->addAction(QStringLiteral("Détail Traitement"), this,
               [this] { lancerTache(_openSalesReportRDV10(), QStringLiteral("Détail Traitement")); });
  m->addAction(QStringLiteral("Imprimer Facture"), this,
               [this] { lancerTache(_openSalesReportFacture(), QStringLiteral("Facture")); });
  m->addAction(QStringLiteral("Payer"), this, [this] { _openPayer(); });
  // Two lines: the discharge and what it would leave to pay, consultations included, as its dialog says.
  auto* sortie = new QWidgetAction(m);
  auto* cadre = new QWidget(m);
  cadre->setObjectName(QStringLiteral("entreeSortie"));
  auto* l = disposition::colonne(cadre, {12, 6, 12, 6}, 2);
  auto* titre = new QLabel(QStringLiteral("Marquer la Sortie"), cadre);
  auto* solde = new QLabel(
      QStringLiteral("Solde : ") + montants::formatMontant(_du.total, _chiffres.deviseFirme), cadre);
  solde->setObjectName(QStringLiteral("soldeMenu"));
  // The currency comes from data; plain text keeps QLabel from reading it as markup.
  solde->setTextFormat(Qt::PlainText);
  solde->setProperty("role", "discret");
  l->addWidget(titre);
  l->addWidget(solde);
  sortie->setDefaultWidget(cadre);
  sortie->setText(titre->text() + QLatin1Char('\n') + solde->text());
  sortie->setObjectName(QStringLiteral("marquerSortie"));
  connect(sortie, &QAction::triggered, this, [this] { _openSortie(); });
  // A plain widget inside a QWidgetAction does not trigger the action when clicked, so this filter
  // does it. The frame owns the filter, and both go with the menu.
  new traitementPatient::ClicMenu(cadre, sortie, m);
  m->addAction(sortie);
  return m;
}

// Common end of the painted buttons, the context menu and the keys: 0 deletes, 1 edits, anything
// else administers. The row is copied, as the model may be refilled while the action runs, and an
// empty row stops it.
void Traitementpatient::actionCarte(int rang, int bouton) {
  const Row s = _modele->ligne(rang);
  if (s.isEmpty()) return;
  if (bouton == 0)
    lancerTache(_showDeleteConfirmationDialog(s.value(QStringLiteral("id")).toLongLong()),
                QStringLiteral("Suppression"));
  else if (bouton == 1)
    _showupdateConfirmationDialog(s);
  else
    pointer(s);
}

// Delete, F2 and Return, Enter or Space act on the current card as its three buttons do. Returning
// true keeps the key from the list itself; without a current card the keys pass through.
bool Traitementpatient::eventFilter(QObject* o, QEvent* e) {
  if (o == _liste && e->type() == QEvent::KeyPress && _liste->currentIndex().isValid()) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    const int rang = _liste->currentIndex().row();
    if (k == Qt::Key_Delete) {
      actionCarte(rang, 0);
      return true;
    }
    if (k == Qt::Key_F2) {
      actionCarte(rang, 1);
      return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
      actionCarte(rang, 2);
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void Traitementpatient::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
  _ajouter->raise();
  _voile->setGeometry(rect());
  // The button has just been raised, which would put it over the veil, so while a send runs the
  // veil is raised after it.
  if (_enCours) _voile->raise();
}

void Traitementpatient::setEnCours(bool oui) {
  _enCours = oui;
  _voile->setGeometry(rect());
  _voile->setVisible(oui);
  if (oui) _voile->raise();
}

// Starts one task per kind without waiting for one to end before the next. The list itself lives
// only for this call, but each task gets its pointer by value. The callback checks the page, which
// a send can outlast.
void Traitementpatient::envoyer(std::initializer_list<const EnvoiHopital*> envois) {
  QPointer<Traitementpatient> self(this);
  for (const EnvoiHopital* e : envois)
    lancerTache(traitementPatient::envoyer(e, this,
                                           [self](bool oui) {
                                             if (self) self->setEnCours(oui);
                                           }),
                QStringLiteral("Envoi hôpital"));
}

void Traitementpatient::message(const QString& texte, bool erreur) {
  if (erreur)
    Avis::erreur(texte, 4000, window());
  else
    Avis::info(texte, 4000, window());
}

void Traitementpatient::jouerSonClic() { patientsHopital::jouerSonClic(this); }

// Gives the builder to the print layer, which calls it with the page format. A refusal is shown as
// a warning in its own words, other failures as an error with a prefix, and neither if the page
// has gone meanwhile.
QCoro::Task<> Traitementpatient::imprimer(std::function<QCoro::Task<QByteArray>(FormatPdf)> constructeur) {
  QPointer<Traitementpatient> self(this);
  try {
    co_await ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::document);
  } catch (const RefusHopital& e) {
    if (self) Avis::attention(e.message(), 4000, self->window());
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("erreur : ") + texteErreur(e), 4000, self->window());
  }
}

QCoro::Task<> Traitementpatient::_openSalesReportFacture() {
  // The builder may run after the page has closed, so it carries its own copy of the bed instead
  // of this. The two documents below do the same.
  const LitSejour lit = _lit;
  return imprimer([lit](FormatPdf f) { return documentsSejour::construireFacture(lit, f); });
}

QCoro::Task<> Traitementpatient::_openSalesReportRDV10() {
  const LitSejour lit = _lit;
  return imprimer([lit](FormatPdf f) { return documentsSejour::construireDetail(lit, f); });
}

QCoro::Task<> Traitementpatient::_openSalesReportRDV(QString iuMedecin) {
  const LitSejour lit = _lit;
  return imprimer(
      [lit, iuMedecin](FormatPdf f) { return documentsSejour::construireOrdonnance(lit, iuMedecin, f); });
}

// iu is the balance row that sortir returned, and true asks for the length of stay, which belongs
// only on the voucher of the discharge itself.
QCoro::Task<> Traitementpatient::_openBonsdeSortie(QString iuHospital, QString iu) {
  const QString idPatient = _lit.idPatient;
  return imprimer([idPatient, iuHospital, iu](FormatPdf f) {
    return sortieHopital::construireBon(idPatient, iuHospital, iu, true, f);
  });
}
