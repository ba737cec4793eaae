/*
 * Shows the consultations as a searchable list of painted cards with the day's total, and lets the
 * user edit, delete or reprint one and print two reports over a period. Rows go from the database
 * into _lignes, the search keeps the ranks of those that match, the model exposes these ranks and
 * the delegate paints each card straight from its row. Swipes, clicks and the context menu are
 * caught by an event filter on the list's viewport. Database work and dialogs run as coroutines,
 * so code that touches the screen after a wait first checks a QPointer to it. A saved edit or a
 * deletion ends in recharger(), which reads the rows and the total again.
 */
#include "secteurs/hopital/historique_consulations_screen.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "secteurs/hopital/champ_choix_hopital.h"
#include "secteurs/hopital/dialogue_hopital.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/historique_consultations.h"
#include "secteurs/hopital/rapports_consultations.h"
#include "secteurs/hopital/registre_hopital_screen.h"
#include "secteurs/hopital/soins_patient.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace historiqueConsulationsScreen {
namespace {
constexpr int kDuree = 4000;
constexpr int kSeuilGlisse = CarteGlissable::kSeuil;  // as on the registers' cards

// The card is the cell less 12 on each side and 5 above and below, so two neighbouring cards stand
// 10 apart.
QRect rectCarte(const QRect& cellule) { return cellule.adjusted(12, 5, -12, -5); }
// Painting, the click test and the tooltip all take the button's place from here, so that the
// drawing and the sensitive area cannot drift apart. The argument is the whole cell, not the card.
// For a cell at 0,0 that is 400 wide, the card's right() is 387, and the button starts at x 345, y
// 13.
QRect boutonImprimer(const QRect& cellule) {
  const QRect c = rectCarte(cellule);
  return {c.right() - 12 - 30, c.top() + 8, 30, 30};
}

// The three shapes are fractions of the given rectangle, so the drawing scales with it. The
// painter's pen, brush and hints are put back at the end, because the delegate goes on painting
// with the same painter.
void dessinerImprimante(QPainter& p, const QRectF& r, const QColor& couleur) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(couleur, 1.6));
  p.setBrush(Qt::NoBrush);
  const double w = r.width(), h = r.height();
  p.drawRect(QRectF(r.left() + w * 0.3, r.top() + h * 0.15, w * 0.4, h * 0.22));
  p.drawRoundedRect(QRectF(r.left() + w * 0.15, r.top() + h * 0.37, w * 0.7, h * 0.33), 2, 2);
  p.drawRect(QRectF(r.left() + w * 0.3, r.top() + h * 0.58, w * 0.4, h * 0.27));
  p.restore();
}

// 'r' gives the search glass, 's' the scanner bars, and any other letter the calendar, which the
// date fields ask for with 'c'. The strokes use the colour and size handed over at drawing time,
// so nothing is fixed here but the proportions.
QIcon icone(char genre) {
  return iconeTheme([genre](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.6));
    const double w = t.width(), h = t.height();
    if (genre == 'r') {  // search
      p.drawEllipse(QRectF(w * 0.18, h * 0.18, w * 0.45, h * 0.45));
      p.drawLine(QPointF(w * 0.56, h * 0.56), QPointF(w * 0.82, h * 0.82));
    } else if (genre == 's') {  // scanner
      for (double x : {0.2, 0.3, 0.45, 0.55, 0.7, 0.8})
        p.drawLine(QPointF(w * x, h * 0.25), QPointF(w * x, h * 0.75));
    } else {  // calendar
      p.drawRoundedRect(QRectF(w * 0.18, h * 0.24, w * 0.64, h * 0.58), 2, 2);
      p.drawLine(QPointF(w * 0.18, h * 0.42), QPointF(w * 0.82, h * 0.42));
      p.drawLine(QPointF(w * 0.36, h * 0.16), QPointF(w * 0.36, h * 0.3));
      p.drawLine(QPointF(w * 0.64, h * 0.16), QPointF(w * 0.64, h * 0.3));
    }
  });
}
}  // namespace
}  // namespace historiqueConsulationsScreen

namespace {
// The cards, painted: four lines, each with a left and a right part.
class DelegueConsultations : public QStyledItemDelegate {
 public:
  using Decalage = std::function<int(int rang)>;
  // The shift is asked for at each painting through the callback, so the delegate keeps no swipe
  // state of its own. The model is only pointed to and has to live as long as the delegate; the
  // screen parents both.
  DelegueConsultations(ModeleConsultations* modele, Decalage decalage, QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele), _decalage(std::move(decalage)) {}

  // Must stay in step with paint(), which uses the same line step of font height plus 5. With a
  // font 16 high the cell is 4 * 21 + 34 = 118, the card 108, and the fourth line ends 11 above
  // the card's bottom edge. The height depends on the font alone, which is what lets the view use
  // uniform item sizes.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    const QFontMetrics fm(o.font);
    return {std::max(0, o.rect.width()), 4 * (fm.height() + 5) + 34};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const Row& l = _modele->ligne(i.row());
    const auto& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = historiqueConsulationsScreen::rectCarte(o.rect);
    // Zero for every row but the one being swiped; positive when it is pulled to the right.
    const int dx = _decalage(i.row());
    if (dx != 0) {
      // Under the card being swiped: what letting it go does.
      QPainterPath fond;
      fond.addRoundedRect(QRectF(carte), 10, 10);
      p->fillPath(fond, dx > 0 ? c.accent : c.fondErreur);
      p->setPen(dx > 0 ? c.surAccent : QColor(Qt::white));
      p->drawText(carte.adjusted(18, 0, -18, 0), Qt::AlignVCenter | (dx > 0 ? Qt::AlignLeft : Qt::AlignRight),
                  dx > 0 ? QStringLiteral("Modifier") : QStringLiteral("Supprimer"));
      // Moves what is painted from here on: the coloured ground and its word stay in place while
      // the card slides off them. The final restore() undoes the shift before the next row.
      p->translate(dx, 0);
    }
    // The half pixel inset centres the one pixel border on the pixel grid, which keeps its
    // straight edges sharp.
    QPainterPath face;
    face.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p->fillPath(face, (o.state & QStyle::State_MouseOver) ? c.survol : c.surface);
    // The ring needs an active window too, so the current card loses it when another window takes
    // over.
    const bool focus = (o.state & QStyle::State_HasFocus) && (o.state & QStyle::State_Active);
    p->setPen(focus ? QPen(c.anneau, 2) : QPen(c.separateur, 1));
    p->drawPath(face);

    const QFontMetrics fm(o.font);
    QFont gras = o.font;
    gras.setBold(true);
    const int h = fm.height() + 5;
    const QRect corps = carte.adjusted(14, 10, -14, -10);
    const int droite = 170;
    // Paints line n, counted from 0. The right part has a fixed width of 170 and the left one gets
    // what remains less a gap of 8, so a long text on the left is cut with an ellipsis and never
    // runs under an amount. The first line sits 2 higher than the regular step would put it.
    const auto ligne = [&](int n, const QString& gauche, const QString& adroite, const QColor& couleurDroite,
                           bool enGras) {
      const int y = corps.top() + (n == 0 ? 6 : 8) + n * h;
      const QRect rg(corps.left(), y, corps.width() - droite - 8, fm.height());
      const QRect rd(corps.right() - droite, y, droite, fm.height());
      p->setFont(enGras ? gras : o.font);
      p->setPen(n == 0 ? c.texte : c.discret);
      // The metrics come from the painter's current font, which must therefore be set first: bold
      // text is wider, and measuring it with the plain font would cut it too late.
      p->drawText(rg, Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(p->font()).elidedText(gauche, Qt::ElideRight, rg.width()));
      p->setFont(o.font);
      p->setPen(couleurDroite);
      if (!adroite.isEmpty()) p->drawText(rd, Qt::AlignRight | Qt::AlignVCenter, adroite);
    };
    // The right part is left empty because the printer button takes that corner of the card.
    ligne(0, enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "prenom"), {}, c.texte, true);
    // The place is computed from the unshifted cell, but the painter is already translated, so the
    // button travels with its card.
    historiqueConsulationsScreen::dessinerImprimante(*p, historiqueConsulationsScreen::boutonImprimer(o.rect),
                                                     c.lien);
    ligne(1, enTexte::champ(l, "iu"),
          QStringLiteral("Total : ") + montants::formatFixe(lecteurNombre::champ(l, "cout_consultation")),
          c.texte, false);
    ligne(2, enTexte::champ(l, "date_consultation"),
          montants::formatFixe(lecteurNombre::champ(l, "montant_paye")), c.texte, false);
    // The rest is worked out from the two amounts at each painting: a cost of 50 with 20 paid
    // shows 30. A payment above the cost gives a negative figure.
    ligne(3, enTexte::champ(l, "medecin"),
          QStringLiteral("Reste : ") + montants::formatFixe(lecteurNombre::champ(l, "cout_consultation") -
                                                            lecteurNombre::champ(l, "montant_paye")),
          c.erreur, false);
    p->restore();
  }

 private:
  ModeleConsultations* _modele;
  Decalage _decalage;
};
}  // namespace

namespace historiqueConsulationsScreen {
namespace {
// The dialog may be closed while the picker is open, hence the QPointers, and the arguments are
// taken by value so that they live in the coroutine through the wait. The picker opens on today's
// date, not on the one already in the field. Without an answer, or with the field gone, nothing
// changes and choix is not called. An empty choix is allowed.
QCoro::Task<> choisirDate(QPointer<QWidget> sur, QPointer<QLineEdit> champ, QString titre, QDate min,
                          QDate max, std::function<void(QDate)> choix) {
  const std::optional<QDate> d =
      co_await dialogueDate::choisir(sur, titre, horloge::maintenant().date(), min, max);
  if (!d || !champ) co_return;
  champ->setText(d->toString(formatsDate::kJourStocke));
  if (choix) choix(*d);
}

// Same contract as choisirDate(): a cancelled picker or a field that has gone leaves everything as
// it was.
QCoro::Task<> choisirHeure(QPointer<QWidget> sur, QPointer<QLineEdit> champ, QString titre) {
  const std::optional<QTime> t = co_await dialogueHeure::choisir(sur, titre, horloge::maintenant().time());
  if (t && champ) champ->setText(t->toString(formatsDate::kHeure));
}

// A picked date field of the report dialogs: read-only, a calendar icon, a picker from 2020 to 3100.
QLineEdit* champDateRapport(QDialog* d, QVBoxLayout* corps, const QString& libelle, const QString& nom,
                            std::shared_ptr<QDate> cible) {
  // The date lives twice: as text in the field, for the eye, and as a QDate in cible, which is
  // what the reports read. cible is shared between the picker's callback and the code that opened
  // the dialog, and stays a null date until something is picked.
  QLineEdit* e = dialogueHopital::champ(d, corps, libelle, nom, {}, true);
  e->addAction(icone('c'), QLineEdit::TrailingPosition);
  QPointer<QLineEdit> pe(e);
  QPointer<QDialog> pd(d);
  new ChampChoixHopital(
      e,
      [pd, pe, libelle, cible] {
        lancerTache(
            historiqueConsulationsScreen::choisirDate(pd.data(), pe, libelle, QDate(2020, 1, 1),
                                                      QDate(3100, 1, 1), [cible](QDate j) { *cible = j; }),
            QStringLiteral("Rapport des consultations"));
      },
      true);
  return e;
}
// What the edit dialog holds, in the order it is written.
EditionConsultation edition(QDialog* d) {
  // Looks for a multi-line field first, then for a single-line one. The second lookup is not
  // tested for null, so each name asked for below has to be the object name of a field that
  // showEditConsultationDialog() creates.
  const auto texte = [d](const char* nom) {
    if (auto* e = d->findChild<QPlainTextEdit*>(QString::fromLatin1(nom))) return e->toPlainText();
    return d->findChild<QLineEdit*>(QString::fromLatin1(nom))->text();
  };
  // The structure is filled by position and all these values are strings: swapping two of them, or
  // adding a field in the middle of the structure, still compiles but puts one text in another's
  // place.
  return {texte("motif_consultation"), texte("antecedents"),
          texte("symptomes"),          texte("examens_cliniques"),
          texte("examens_physique"),   texte("diagnostic"),
          texte("traitement"),         texte("examens_complementaires"),
          texte("observations"),       texte("prochaine_consultation"),
          texte("heure_prochain"),     texte("medecin"),
          texte("id_medecin"),         texte("telephone"),
          texte("cout_consultation"),  texte("montant_paye")};
}

// The dates are copied into the returned function, since printing calls it later with the page
// format, when the dialog that gave them may be gone.
ConstructeurPdf constructeurConsultations(QDate debut, QDate fin) {
  return [debut, fin](FormatPdf f) { return rapportsConsultations::construireConsultations(f, debut, fin); };
}

// Captures by copy for the same reason; with references, the strings would be those of a call that
// has already returned.
ConstructeurPdf constructeurRendezVous(QDate debut, QDate fin, QString medecin, QString iu) {
  return [=](FormatPdf f) { return rapportsConsultations::construireRendezVous(f, debut, fin, medecin, iu); };
}
}  // namespace
}  // namespace historiqueConsulationsScreen

// ---- model ----

void ModeleConsultations::remplacer(const Rows* lignes, QList<int> rangs) {
  // The model keeps the address of the rows and owns no copy, so their owner must outlive it.
  // rangs lists the rows to show by their position in that list. The reset brackets both
  // assignments, so that the view never sees new ranks with old rows.
  beginResetModel();
  _lignes = lignes;
  _rangs = std::move(rangs);
  endResetModel();
}

int ModeleConsultations::rowCount(const QModelIndex& parent) const {
  // Counts the ranks kept by the search, not the rows read. It is 0 before the first remplacer(),
  // and 0 under a valid parent, as a flat list requires.
  return parent.isValid() || !_lignes ? 0 : int(_rangs.size());
}

QVariant ModeleConsultations::data(const QModelIndex& index, int role) const {
  // Only the accessible text is served, for screen readers: the delegate reads the visible content
  // directly from the row.
  if (!index.isValid() || role != Qt::AccessibleTextRole) return {};
  const Row& l = ligne(index.row());
  return enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "prenom") + QStringLiteral(", ") +
         enTexte::champ(l, "iu");
}

// ---- screen ----

HistoriqueConsulationsScreen::HistoriqueConsulationsScreen(QWidget* parent) : QWidget(parent) {
  // Has to be set before initDatabase(), at the end of this constructor, which launches it.
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("HistoriqueConsulationsScreen"));
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreTitre"));
  barre->setMinimumHeight(56);
  auto* lb = disposition::ligne(barre, {8, 6, 8, 6});
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, QStringLiteral("retour"), "retour");
  connect(retour, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  lb->addWidget(retour);
  auto* titres = disposition::colonne(0);
  titres->addWidget(libelle::simple(QStringLiteral("Consultations"), barre, "titre"));
  _total = libelle::simple(QStringLiteral("Total : ") + montants::formatFixe(0), barre);
  _total->setObjectName(QStringLiteral("totalJour"));
  titres->addWidget(_total);
  lb->addLayout(titres, 1);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  auto* bouton =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuEcran"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(bouton);
  // Each pair holds the text shown and the value passed to choisirMenu(), which compares it letter
  // for letter. A value changed here, its spelling included, must be changed there too, or the
  // entry does nothing.
  for (const auto& [libelle, valeur] :
       {std::pair{QStringLiteral("Importer les Consultations"), QStringLiteral("option1")},
        std::pair{QStringLiteral("Exporter les Consultations"), QStringLiteral("option2")},
        std::pair{QStringLiteral("Liste des rendez-vous"), QStringLiteral("Liste rendez-vous")},
        std::pair{QStringLiteral("Rapport des Consulations"), QStringLiteral("Rapport des Consulations")}}) {
    // The value is copied into the lambda because valeur only refers to an element of the
    // temporary list, which is gone once the loop ends.
    QAction* a = menu->addAction(libelle, this, [this, v = valeur] { choisirMenu(v); });
    a->setObjectName(valeur);
  }
  bouton->setMenu(menu);
  lb->addWidget(bouton);
  racine->addWidget(barre);

  auto* bandeau = new QWidget(this);
  auto* lr = disposition::ligne(bandeau, {12, 10, 12, 6});
  _champRecherche = saisie::champ(bandeau, QStringLiteral("recherche"), QStringLiteral("Rechercher..."));
  _champRecherche->setMinimumHeight(38);
  _champRecherche->addAction(historiqueConsulationsScreen::icone('r'), QLineEdit::LeadingPosition);
  QAction* scanner =
      _champRecherche->addAction(historiqueConsulationsScreen::icone('s'), QLineEdit::TrailingPosition);
  scanner->setObjectName(QStringLiteral("scanner"));
  scanner->setToolTip(QStringLiteral("Scanner"));
  lr->addWidget(_champRecherche);
  racine->addWidget(bandeau);
  // The text is lowercased once here, then matched against keys prepared at loading time, so
  // typing does not touch the database.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t.toLower();
    filtrer();
  });

  // Page 0 is the waiting ring and page 1 the list. fetchDepenses() moves to page 1 after a load
  // and nothing goes back to page 0, so a reload leaves the current cards on screen until the new
  // ones are ready.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  auto* anneau = new Anneau(36, attente);
  anneau->setObjectName(QStringLiteral("chargement"));
  la->addWidget(anneau, 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  _modele = new ModeleConsultations(this);
  _vue = new QListView(_pile);
  _vue->setObjectName(QStringLiteral("listeConsultations"));
  _vue->setModel(_modele);
  // Spares the view a size request for each row. This holds only while sizeHint() does not depend
  // on the row's content.
  _vue->setUniformItemSizes(true);
  _vue->setFrameShape(QFrame::NoFrame);
  _vue->setSelectionMode(QAbstractItemView::NoSelection);
  _vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _vue->setMouseTracking(true);
  _vue->setProperty("role", "transparent");
  // Links the swipe state kept by eventFilter() to the painting: only the row under the gesture
  // gets a shift.
  _vue->setItemDelegate(new DelegueConsultations(
      _modele, [this](int rang) { return rang == _rangGlisse ? _decalage : 0; }, _vue));
  // The filter goes on the viewport, since that is the widget of a scroll area that receives the
  // mouse events.
  _vue->viewport()->installEventFilter(this);
  _pile->addWidget(_vue);
  racine->addWidget(_pile, 1);
  _champRecherche->setFocus();
  auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Limits Escape to this screen and its child widgets, so it does not leave the screen while the
  // focus is in another window, such as a dialog, which handles the key itself.
  echap->setContext(Qt::WidgetWithChildrenShortcut);
  connect(echap, &QShortcut::activated, retour, &QToolButton::click);

  lancerTache(lireRole(), QStringLiteral("Historique des consultations"));
  initDatabase();
  suiviReception::suivre(this, {QStringLiteral("consultations")}, [this] { recharger(); });
}

HistoriqueConsulationsScreen::~HistoriqueConsulationsScreen() = default;

// Copies of the rows as shown, thus after the search and in the model's order.
Rows HistoriqueConsulationsScreen::affichees() const {
  Rows r;
  for (int i = 0; i < _modele->rowCount(); ++i) r.append(_modele->ligne(i));
  return r;
}

// An empty preference leaves _role unset, and a deletion asked for in that state passes an empty
// role.
QCoro::Task<> HistoriqueConsulationsScreen::lireRole() {
  QPointer<HistoriqueConsulationsScreen> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  const QString r = PreferencesStore::instance().texte(QStringLiteral("role"));
  if (!r.isEmpty()) _role = r;
  update();
}

// The two tasks are independent: either may end first, and a failing one does not hold back the
// other. Each has its own generation counter.
void HistoriqueConsulationsScreen::initDatabase() {
  lancerTache(fetchDepenses(), QStringLiteral("Historique des consultations"));
  lancerTache(lireNombreVentes(), QStringLiteral("Historique des consultations"));
}

void HistoriqueConsulationsScreen::recharger() { initDatabase(); }

// The number is taken before the first wait, so that the order of the calls decides and not the
// order of the answers. If a reload starts while load 1 is waiting, the counter goes to 2; load 1
// then finds 1 != 2 and drops its rows. A failed load is logged and leaves the list as it was.
QCoro::Task<> HistoriqueConsulationsScreen::fetchDepenses() {
  QPointer<HistoriqueConsulationsScreen> self(this);
  const int generation = ++_generationLignes;
  Rows r;
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    r = historiqueConsultations::charger();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des consultations: ") +
                                texteErreur(e);
    co_return;
  }
  // Only the answer to the latest load is shown.
  if (!self || generation != _generationLignes) co_return;
  // The model points to _lignes and still holds the old ranks until filtrer() resets it. There
  // must be no wait between the two, or a painting could use an old rank on the new rows.
  _lignes = std::move(r);
  // One key for each row, in the same order, so that a position found among the keys is also the
  // position of the row.
  _cles.clear();
  _cles.reserve(_lignes.size());
  for (const Row& l : _lignes) _cles.append(historiqueConsultations::cleRecherche(l));
  _chargement = false;
  // Applies the search text still in the field, so that a reload does not bring back the cards it
  // had hidden.
  filtrer();
  _pile->setCurrentIndex(1);
}

// Bundles what the day's counting needs: the owner, the coroutine that reads the total, the
// function that shows it and the start of the error message. The reader answers nullopt when the
// screen has gone or a newer count has begun.
ComptageVentes HistoriqueConsulationsScreen::comptage() {
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            // self sits in the coroutine's own frame and stays readable after the wait. The
            // captured this belongs to the closure kept by the screen and must not be used before
            // self has been checked.
            QPointer<HistoriqueConsulationsScreen> self(this);
            const int generation = ++_generationTotal;
            co_await DatabaseService::instance().database();
            if (!self) co_return std::nullopt;
            // The date is taken after the wait, at the moment of the query.
            const double total = historiqueConsultations::totalDuJour(horloge::maintenant().date());
            // A later count is under way: its total is the one to show.
            if (!self || generation != _generationTotal) co_return std::nullopt;
            co_return total;
          },
          [this](double total) {
            _totalJour = total;
            _total->setText(QStringLiteral("Total : ") + montants::formatFixe(total));
          },
          QStringLiteral("Erreur lors du comptage des ventes : ")};
}

void HistoriqueConsulationsScreen::filtrer() {
  // Passes the address of the member, not a copy: only the list of ranks is built anew at each
  // keystroke.
  _modele->remplacer(&_lignes, historiqueConsultations::filtrer(_cles, _recherche));
}

// There are three ways to fail: a refusal, whose own message is shown before the list is read
// again; any other error, which is shown with the list untouched; and a false answer, reported as
// a lack of the Admin role. The decision is taken in supprimer() from the role passed to it, not
// here.
QCoro::Task<> HistoriqueConsulationsScreen::changeDepenseStatus(qint64 id) {
  QPointer<HistoriqueConsulationsScreen> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  bool fait = false;
  try {
    fait = historiqueConsultations::supprimer(id, _role.value_or(QString()));
  } catch (const RefusHopital& e) {
    Avis::attention(e.message(), historiqueConsulationsScreen::kDuree, window());
    recharger();
    co_return;
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), historiqueConsulationsScreen::kDuree, window());
    co_return;
  }
  if (!fait) {
    Avis::attention(
        QStringLiteral("Impossible de supprimer. Seul un utilisateur avec le rôle Admin peut supprimer"),
        historiqueConsulationsScreen::kDuree, window());
    co_return;
  }
  recharger();
}

// The row is received by value because a reload can replace _lignes while the question is on
// screen. The id deleted is thus the one of the card the user acted on, whatever now stands at
// that rank.
QCoro::Task<> HistoriqueConsulationsScreen::demanderSuppression(Row ligne) {
  QPointer<HistoriqueConsulationsScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmer l'action"),
      QStringLiteral("Voulez-vous vraiment supprimer cette consultation ?"), QStringLiteral("Annuler"),
      QStringLiteral("Confirmer"));
  if (!self || !oui) co_return;
  co_await changeDepenseStatus(ligne.value(QStringLiteral("id")).toLongLong());
}

// The new screen is pushed without parameters, so the patient's iu and full name are handed over
// first, through remettreFiche().
void HistoriqueConsulationsScreen::reimprimer(const Row& ligne) {
  soinsPatient::remettreFiche(enTexte::champ(ligne, "iu"), enTexte::champ(ligne, "nom") + QLatin1Char(' ') +
                                                               enTexte::champ(ligne, "prenom"));
  Navigateur::de(this)->push(QStringLiteral("ImprimerConsultationScreen"));
}

// Import and export open the same screen and differ only by the tab shown first, 1 or 0. A value
// that matches none of the four is ignored.
void HistoriqueConsulationsScreen::choisirMenu(const QString& valeur) {
  if (valeur == QLatin1String("option1")) {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  } else if (valeur == QLatin1String("option2")) {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  } else if (valeur == QLatin1String("Liste rendez-vous")) {
    _selectDateRangeRDV();
  } else if (valeur == QLatin1String("Rapport des Consulations")) {
    // The lambda captures nothing and takes the screen as a parameter on purpose. It is a
    // temporary destroyed at the end of this statement, and captures would go with it, while
    // parameters are kept in the coroutine's frame across its waits.
    lancerTache(
        [](QPointer<HistoriqueConsulationsScreen> self) -> QCoro::Task<> {
          const std::optional<QVariantMap> p = co_await self->choisirPlageDates();
          if (!self || !p) co_return;
          const QDate debut = p->value(QStringLiteral("startDate")).toDate();
          const QDate fin = p->value(QStringLiteral("endDate")).toDate();
          // A period with a date missing prints nothing, silently.
          if (debut.isValid() && fin.isValid()) co_await self->_openSalesReport(debut, fin);
        }(this),
        QStringLiteral("Rapport des consultations"));
  }
}

// A press arms a gesture, moves shift the card and the release decides what was meant. Returning
// false lets the view handle the event as usual, while true keeps it from the view.
bool HistoriqueConsulationsScreen::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet != _vue->viewport()) return QWidget::eventFilter(objet, evenement);
  switch (evenement->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(evenement);
      // Only the left button arms a gesture. With another button, moves and releases find
      // _appuiValide false and go through untouched.
      if (m->button() == Qt::LeftButton) {
        _appui = m->position().toPoint();
        _appuiValide = true;
      }
      return false;
    }
    case QEvent::MouseMove: {
      if (!_appuiValide) return false;
      const int dx = static_cast<QMouseEvent*>(evenement)->position().toPoint().x() - _appui.x();
      // Small movements are taken as the tremor of a click: up to 8 the card does not start to
      // move.
      if (std::abs(dx) > 8) {
        // The row is that of the press point, not of the pointer, so the same card follows even
        // when the hand drifts over its neighbour. A press below the last card gives -1, which no
        // painted row has.
        _rangGlisse = _vue->indexAt(_appui).row();
        _decalage = dx;
        _vue->viewport()->update();
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      if (!_appuiValide) return false;
      _appuiValide = false;
      const int dx = static_cast<QMouseEvent*>(evenement)->position().toPoint().x() - _appui.x();
      // The card returns to its place before any dialog opens. The choice below uses the distance
      // measured at the release, so clearing this state does not affect it.
      _rangGlisse = -1;
      _decalage = 0;
      _vue->viewport()->update();
      const QModelIndex i = _vue->indexAt(_appui);
      if (!i.isValid()) return true;
      // A copy, because the dialogs opened from here outlive this call and a reload may replace
      // the rows meanwhile.
      const Row ligne = _modele->ligne(i.row());
      // The threshold itself counts as a swipe, in both directions. A shorter gesture is a click,
      // and prints only if the press was on the button: in a 400 wide cell at 0,0, a press at
      // 350,20 released 5 further prints, while one at 100,20 does nothing.
      if (dx >= historiqueConsulationsScreen::kSeuilGlisse)
        showEditConsultationDialog(this, ligne);
      else if (dx <= -historiqueConsulationsScreen::kSeuilGlisse)
        lancerTache(demanderSuppression(ligne), QStringLiteral("Historique des consultations"));
      else if (historiqueConsulationsScreen::boutonImprimer(_vue->visualRect(i)).contains(_appui))
        reimprimer(ligne);
      return true;
    }
    case QEvent::ContextMenu: {
      // The card's three actions without a swipe: the mouse's right button or the keyboard's menu key.
      auto* c = static_cast<QContextMenuEvent*>(evenement);
      // The position of a keyboard request says nothing about the card meant, so the current one
      // is used. The mouse asks for the card under the pointer.
      const QModelIndex i =
          c->reason() == QContextMenuEvent::Keyboard ? _vue->currentIndex() : _vue->indexAt(c->pos());
      if (!i.isValid()) return true;
      const Row ligne = _modele->ligne(i.row());
      QMenu m(this);
      m.addAction(QStringLiteral("Modifier"), this,
                  [this, ligne] { showEditConsultationDialog(this, ligne); });
      m.addAction(QStringLiteral("Supprimer"), this, [this, ligne] {
        lancerTache(demanderSuppression(ligne), QStringLiteral("Historique des consultations"));
      });
      m.addAction(QStringLiteral("Imprimer"), this, [this, ligne] { reimprimer(ligne); });
      // exec() runs its own event loop until the menu closes, and the list may be reloaded in that
      // time. This is why the actions hold copies of the row. From the keyboard, the menu opens at
      // the centre of the card.
      m.exec(c->reason() == QContextMenuEvent::Keyboard
                 ? _vue->viewport()->mapToGlobal(_vue->visualRect(i).center())
                 : c->globalPos());
      return true;
    }
    case QEvent::ToolTip: {
      auto* h = static_cast<QHelpEvent*>(evenement);
      const QModelIndex i = _vue->indexAt(h->pos());
      // The tip belongs to the printer button alone. Elsewhere on the list hideText() removes the
      // one that may still be showing.
      if (i.isValid() && historiqueConsulationsScreen::boutonImprimer(_vue->visualRect(i)).contains(h->pos()))
        QToolTip::showText(h->globalPos(), QStringLiteral("Imprimer"), _vue->viewport());
      else
        QToolTip::hideText();
      return true;
    }
    default:
      return QWidget::eventFilter(objet, evenement);
  }
}

// ---- edit ----

QDialog* HistoriqueConsulationsScreen::showEditConsultationDialog(QWidget* ecran, const Row& ligne) {
  // Builds the dialog, starts its wait as a task and returns without waiting for an answer. The
  // fields are named after the row's columns, and edition() finds them again by these names when
  // the user saves.
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d =
      dialogueHopital::cadre(ecran, QStringLiteral("dialogueModifConsultation"),
                             QStringLiteral("Consultation : ") + enTexte::champ(ligne, "nom") +
                                 QLatin1Char(' ') + enTexte::champ(ligne, "prenom"),
                             &corps, &pied, {.hauteurMin = 260, .hauteurMax = 760, .titreCentre = false});
  QWidget* p = corps->parentWidget();
  dialogueHopital::champ(p, corps, QStringLiteral("Téléphobe"), QStringLiteral("telephone"),
                         enTexte::champ(ligne, "telephone"));
  // The second name serves twice: to read the row's value and to name the field for edition(). The
  // labels go through fromUtf8() because of their accents.
  for (const auto& [libelle, colonne] :
       {std::pair{"Motif", "motif_consultation"}, std::pair{"Antécédents", "antecedents"},
        std::pair{"Symptômes", "symptomes"}, std::pair{"Examen Clinique", "examens_cliniques"},
        std::pair{"Examen Physique", "examens_physique"}, std::pair{"Diagnostic", "diagnostic"},
        std::pair{"Traitement", "traitement"}, std::pair{"Examen complémentaire", "examens_complementaires"},
        std::pair{"Observations", "observations"}}) {
    // The loop variable does not hide the namespace here: before ::, C++ looks only for
    // namespaces, types and templates.
    corps->addWidget(libelle::simple(QString::fromUtf8(libelle), p));
    auto* e = new QPlainTextEdit(enTexte::champ(ligne, colonne), p);
    e->setObjectName(QString::fromLatin1(colonne));
    e->setAccessibleName(QString::fromUtf8(libelle));
    // Makes Tab go to the next field instead of typing a tab, so the form can be filled from the
    // keyboard.
    e->setTabChangesFocus(true);
    const int h = e->fontMetrics().lineSpacing();
    // Three to five lines of text plus 14 for the borders and margins: with a line spacing of 16,
    // between 62 and 94.
    e->setMinimumHeight(3 * h + 14);
    e->setMaximumHeight(5 * h + 14);
    corps->addWidget(e);
  }
  QPointer<QLineEdit> prochaine = dialogueHopital::champ(
      p, corps, QStringLiteral("Date prochain rendez-vous"), QStringLiteral("prochaine_consultation"),
      enTexte::champ(ligne, "prochaine_consultation"), true);
  QPointer<QLineEdit> heure =
      dialogueHopital::champ(p, corps, QStringLiteral("Heure du prochain rendez-vous"),
                             QStringLiteral("heure_prochain"), enTexte::champ(ligne, "heure_prochain"), true);
  QPointer<QLineEdit> medecin = dialogueHopital::champ(
      p, corps, QStringLiteral("Medecin"), QStringLiteral("medecin"), enTexte::champ(ligne, "medecin"), true);
  QPointer<QLineEdit> id =
      dialogueHopital::champ(p, corps, QStringLiteral("ID Médécin"), QStringLiteral("id_medecin"),
                             enTexte::champ(ligne, "id_medecin"));
  QLineEdit* cout =
      dialogueHopital::champ(p, corps, QStringLiteral("Coût"), QStringLiteral("cout_consultation"),
                             montants::formatFr(lecteurNombre::champ(ligne, "cout_consultation")));
  // Only suggests a numeric layout to on-screen keyboards. It filters nothing, and the text is
  // judged when it is saved.
  cout->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QLineEdit* paye =
      dialogueHopital::champ(p, corps, QStringLiteral("Montant Payé"), QStringLiteral("montant_paye"),
                             montants::formatFr(lecteurNombre::champ(ligne, "montant_paye")));
  // The amount paid cannot be typed over, but edition() still reads this field and sends its text
  // along with the others.
  paye->setEnabled(false);
  corps->addStretch(1);
  QPointer<QDialog> pd(d);
  // No callback is given: unlike in the reports, the text written in the field is itself the value
  // saved.
  new ChampChoixHopital(
      prochaine,
      [pd, prochaine] {
        lancerTache(historiqueConsulationsScreen::choisirDate(pd.data(), prochaine,
                                                              QStringLiteral("Date prochain rendez-vous"),
                                                              QDate(2000, 1, 1), QDate(2101, 1, 1), {}),
                    QStringLiteral("Historique des consultations"));
      },
      true);
  new ChampChoixHopital(
      heure,
      [pd, heure] {
        lancerTache(historiqueConsulationsScreen::choisirHeure(
                        pd.data(), heure, QStringLiteral("Heure du prochain rendez-vous")),
                    QStringLiteral("Historique des consultations"));
      },
      true);
  // One choice fills both the name and the id, so that the two describe the same doctor. Each
  // pointer is tested on its own, as the dialog may have closed before the answer.
  new ChampChoixHopital(
      medecin,
      [pd, medecin, id] {
        if (!pd) return;
        patientsHopital::choisirMedecin(pd, QStringLiteral("Choisissez un médécin"), QStringLiteral(" - "),
                                        [medecin, id](const QString& nom, const QString& iu) {
                                          if (medecin) medecin->setText(nom);
                                          if (id) id->setText(iu);
                                        });
      },
      true);
  QPushButton* modifier =
      dialogueHopital::annulerEt(d, pied, QStringLiteral("Modifier"), QStringLiteral("modifier"));
  // The dialog is the connection's context, so the link ends with it. The row is copied, since the
  // caller's one is gone by the time the button is clicked.
  connect(modifier, &QPushButton::clicked, d, [this, d, ligne] {
    lancerTache(enregistrerEdition(d, ligne), QStringLiteral("Historique des consultations"));
  });
  // The dialog is passed as a parameter and not captured, because the lambda is destroyed at the
  // end of the statement while its coroutine goes on waiting.
  lancerTache([](QDialog* dlg) -> QCoro::Task<> { co_await dialogueDate::attendre(dlg); }(d),
              QStringLiteral("Historique des consultations"));
  return d;
}

QCoro::Task<> HistoriqueConsulationsScreen::enregistrerEdition(QDialog* dialogue, Row ligne) {
  QPointer<QDialog> d(dialogue);
  QPointer<HistoriqueConsulationsScreen> self(this);
  // The fields are read before the first wait: what is saved is what stood there at the click,
  // even if the dialog changes or closes afterwards.
  const EditionConsultation e = historiqueConsulationsScreen::edition(d);
  QWidget* fenetre = window();
  co_await DatabaseService::instance().database();
  // Both are needed below: the screen to reload its list, the dialog to show a refusal or to
  // close.
  if (!self || !d) co_return;
  try {
    const int n = historiqueConsultations::modifier(enTexte::champ(ligne, "iu"), e);
    // Fewer than one row changed is reported as a failure, without an exception. The dialog then
    // closes just as after a success.
    if (n < 1) {
      Avis::erreur(QStringLiteral("Échec de la mise à jour"), historiqueConsulationsScreen::kDuree, fenetre);
    } else {
      recharger();
      Avis::info(QStringLiteral("Consultation mise à jour"), historiqueConsulationsScreen::kDuree, fenetre);
    }
  } catch (const RefusHopital& r) {
    // A cost that is no number is refused: the dialog stays for it to be corrected.
    erreurChamp::montrer(d->findChild<QLineEdit*>(QStringLiteral("cout_consultation")), r.message());
    Avis::attention(r.message(), historiqueConsulationsScreen::kDuree, fenetre);
    // Leaves before accept(), which makes a refusal the one outcome that keeps the dialog open
    // with the text typed. The other paths reach the line that closes it.
    co_return;
  } catch (const std::exception& x) {
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(x), historiqueConsulationsScreen::kDuree, fenetre);
  }
  d->accept();
}

// ---- reports ----

QCoro::Task<std::optional<QVariantMap>> HistoriqueConsulationsScreen::choisirPlageDates() {
  // Answers nullopt on a cancel, else a map with startDate and endDate. Valider accepts without
  // checking, so either date may be null and the caller has to test them.
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(this, QStringLiteral("dialoguePeriode"),
                                      QStringLiteral("Sélectionnez une période"), &corps, &pied,
                                      {.hauteurMin = 260, .hauteurMax = 300, .titreCentre = false});
  // Shared between this coroutine and the pickers' callbacks. After the wait only these dates are
  // read, not the dialog's fields, so it does not matter whether the dialog still exists.
  auto debut = std::make_shared<QDate>(), fin = std::make_shared<QDate>();
  historiqueConsulationsScreen::champDateRapport(d, corps, QStringLiteral("Date de début"),
                                                 QStringLiteral("dateDebut"), debut);
  historiqueConsulationsScreen::champDateRapport(d, corps, QStringLiteral("Date de fin"),
                                                 QStringLiteral("dateFin"), fin);
  corps->addStretch(1);
  QPushButton* valider =
      dialogueHopital::annulerEt(d, pied, QStringLiteral("Valider"), QStringLiteral("valider"));
  connect(valider, &QPushButton::clicked, d, &QDialog::accept);
  const int r = co_await dialogueDate::attendre(d);
  if (r != QDialog::Accepted) co_return std::nullopt;
  co_return QVariantMap{{QStringLiteral("startDate"), *debut}, {QStringLiteral("endDate"), *fin}};
}

// Uses no member of the screen, before or after the wait, so it needs no QPointer and may end
// after the user has left the screen. The PDF is not made here: printing receives the function
// that builds it.
QCoro::Task<> HistoriqueConsulationsScreen::_openSalesReport(QDate debut, QDate fin) {
  try {
    co_await ImpressionRoutee::layoutPdf(historiqueConsulationsScreen::constructeurConsultations(debut, fin),
                                         UsageImpression::document,
                                         {FormatPdf::a4(), QStringLiteral("Rapport des Consultations")});
  } catch (const std::exception& e) {
    // A failing report prints nothing and says nothing on screen.
    qWarning().noquote() << QStringLiteral("Rapport des consultations : ") + texteErreur(e);
  }
}

// Unlike choisirPlageDates(), this form checks itself and launches the report from its button, so
// nobody waits for its result and it is returned at once.
QDialog* HistoriqueConsulationsScreen::_selectDateRangeRDV() {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(this, QStringLiteral("dialoguePeriodeMedecin"),
                                      QStringLiteral("Sélectionnez une période et un médecin"), &corps, &pied,
                                      {.hauteurMin = 260, .hauteurMax = 460, .titreCentre = false});
  auto debut = std::make_shared<QDate>(), fin = std::make_shared<QDate>();
  auto choix = std::make_shared<std::pair<QString, QString>>();  // name, iu
  historiqueConsulationsScreen::champDateRapport(d, corps, QStringLiteral("Date de début"),
                                                 QStringLiteral("dateDebut"), debut);
  historiqueConsulationsScreen::champDateRapport(d, corps, QStringLiteral("Date de fin"),
                                                 QStringLiteral("dateFin"), fin);
  QPointer<QLineEdit> medecin =
      dialogueHopital::champ(d, corps, QStringLiteral("Médecin"), QStringLiteral("medecin"), {}, true);
  // Must stay the last field added before its label is hidden: the label is found by its position
  // from the end of the layout.
  QPointer<QLineEdit> id =
      dialogueHopital::champ(d, corps, QStringLiteral("ID Médecin"), QStringLiteral("idMedecin"), {}, true);
  // The doctor's code stays with the form: the user knows doctors by name.
  corps->itemAt(corps->count() - 2)->widget()->hide();
  id->hide();
  // Comes after the hiding, because one more item would shift the count from the end and the field
  // would be hidden in place of its label.
  corps->addStretch(1);
  QPointer<QDialog> pd(d);
  new ChampChoixHopital(
      medecin,
      [pd, medecin, id, choix] {
        if (!pd) return;
        patientsHopital::choisirMedecin(pd, QStringLiteral("Choisissez un médecin"), QStringLiteral(" "),
                                        [medecin, id, choix](const QString& nom, const QString& iu) {
                                          *choix = {nom, iu};
                                          if (medecin) medecin->setText(nom);
                                          if (id) id->setText(iu);
                                        });
      },
      true);
  QPushButton* valider =
      dialogueHopital::annulerEt(d, pied, QStringLiteral("Valider"), QStringLiteral("valider"));
  connect(valider, &QPushButton::clicked, d, [this, d, debut, fin, choix] {
    // Checks the values kept by the callbacks, not the texts in the fields. With one of the four
    // missing, the notice is shown and the form stays open with what was already chosen.
    if (!debut->isValid() || !fin->isValid() || choix->first.isEmpty() || choix->second.isEmpty()) {
      Avis::attention(QStringLiteral("Veuillez remplir tous les champs."),
                      historiqueConsulationsScreen::kDuree, d);
      return;
    }
    // The dates and names are passed by value, so the report has its own copies and the dialog can
    // be closed right after, without waiting for the printing.
    lancerTache(_openSalesReportRDV(*debut, *fin, choix->first, choix->second),
                QStringLiteral("Liste des rendez-vous"));
    d->accept();
  });
  lancerTache([](QDialog* dlg) -> QCoro::Task<> { co_await dialogueDate::attendre(dlg); }(d),
              QStringLiteral("Liste des rendez-vous"));
  return d;
}

// Like _openSalesReport(), it uses nothing of the screen. A failure goes to the log alone, and the
// user sees no message.
QCoro::Task<> HistoriqueConsulationsScreen::_openSalesReportRDV(QDate debut, QDate fin, QString medecin,
                                                                QString iuMedecin) {
  try {
    co_await ImpressionRoutee::layoutPdf(
        historiqueConsulationsScreen::constructeurRendezVous(debut, fin, medecin, iuMedecin),
        UsageImpression::document, {FormatPdf::a4(), QStringLiteral("Rendez-vous")});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Liste des rendez-vous : ") + texteErreur(e);
  }
}
