/*
 * Shows a branch's extra services as cards in a narrow window or as a table in a wide one, and
 * lets the user add, change and withdraw them. Both views share one row model filled by _charger,
 * and afficher() picks the visible page from the loading flag, the rows and the width. The
 * delegate's pencil and bin call back with a row number, which leads to _formulaire or _supprimer.
 * The form hands over to sauverDialogue, which checks the fields, then _enregistrer writes and
 * reloads. Loads and writes are coroutines, so they test a QPointer to the screen after a wait
 * before touching it.
 */
#include "secteurs/transport/services_transport_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/services_transport_donnees.h"
#include "secteurs/transport/transport_api.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_flottant.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace donneesServices = servicesTransportDonnees;

namespace servicesTransportScreen {
namespace {
// Index of the last heading given to the model in the constructor. The delegate paints and
// hit-tests the buttons in this column, so it must move if a column is added before it.
constexpr int kColActions = 4;

// A suitcase: the register's sign.
void valise(QPainter& p, const QRectF& r, const QColor& c) {
  // Pen and brush are changed here, so the painter is saved and restored for the caller. Nearly
  // all sizes are fractions of r, so one drawing serves the card's badge and the empty page: a 22
  // px wide r gets a 2 px stroke.
  p.save();
  p.setPen(QPen(c, r.width() / 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF corps(r.left() + r.width() * 0.12, r.top() + r.height() * 0.3, r.width() * 0.76,
                     r.height() * 0.58);
  p.drawRoundedRect(corps, r.width() / 10, r.width() / 10);
  p.drawRoundedRect(
      QRectF(r.left() + r.width() * 0.36, r.top() + r.height() * 0.12, r.width() * 0.28, r.height() * 0.18),
      2, 2);
  p.drawLine(QPointF(corps.left() + corps.width() / 3, corps.top()),
             QPointF(corps.left() + corps.width() / 3, corps.bottom()));
  p.drawLine(QPointF(corps.left() + 2 * corps.width() / 3, corps.top()),
             QPointF(corps.left() + 2 * corps.width() / 3, corps.bottom()));
  p.restore();
}

QColor crayon() { return theme::estSombre() ? QColor(0x64, 0xB5, 0xF6) : QColor(0x15, 0x65, 0xC0); }
QColor poubelle() { return theme::estSombre() ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28); }

// The pencil and the bin of a row, at the right of `zone`.
std::pair<QRect, QRect> boutons(const QRect& zone) {
  // Laid out from the right edge: 8 px of margin, the bin, 4 px of gap, the pencil. In a zone from
  // x = 0 to 99 the bin starts at 99 - 8 - 34 = 57 and the pencil at 57 - 4 - 34 = 19. Painting
  // and clicks both take their rectangles from here, which keeps them in step.
  constexpr int c = 34;
  const int y = zone.center().y() - c / 2;
  const QRect bin(zone.right() - 8 - c, y, c, c);
  return {QRect(bin.left() - 4 - c, y, c, c), bin};
}

void peindreBoutons(QPainter* p, const QRect& zone, const QFont& police) {
  const auto [crayon, bin] = boutons(zone);
  QFont f = police;
  f.setPointSizeF(police.pointSizeF() * 1.3);
  p->setFont(f);
  // Qualified because the rectangle named crayon just above hides the colour function of the same
  // name.
  p->setPen(servicesTransportScreen::crayon());
  p->drawText(crayon, Qt::AlignCenter, QStringLiteral("✎"));
  p->setPen(poubelle());
  p->drawText(bin, Qt::AlignCenter, QStringLiteral("✖"));
}

// Cards (list) and the actions column (table); the pencil and the bin call back.
class Delegue : public QStyledItemDelegate {
 public:
  using Action = std::function<void(int rang)>;
  // Both callbacks receive a row number of the model, not the row itself; the screen looks the row
  // up when the click comes.
  Delegue(ModeleLignes* m, bool tableau, Action modifier, Action supprimer, QObject* parent)
      : QStyledItemDelegate(parent),
        _m(m),
        _tableau(tableau),
        _modifier(std::move(modifier)),
        _supprimer(std::move(supprimer)) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (_tableau) return QStyledItemDelegate::sizeHint(o, i).expandedTo(QSize(0, 44));
    // Two text lines, 34 px of padding and the 8 px gap that paint() leaves under the card. With a
    // font 16 px high that is 32 + 34 + 8 = 74, of which the card takes 66. The width is 0 because
    // the list view stretches its rows to the viewport.
    return {0, 2 * QFontMetrics(o.font).height() + 34 + 8};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (_tableau) {
      // In the table, only the actions column is drawn by hand; the others keep the standard
      // painting with the model's text and alignment.
      if (i.column() != kColActions) return QStyledItemDelegate::paint(p, o, i);
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      peindreBoutons(p, o.rect, o.font);
      p->restore();
      return;
    }
    const theme::Couleurs& th = theme::couleurs();
    const Row r = _m->ligne(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The 8 px cut from the bottom are the gap between cards. editorEvent() repeats this
    // adjustment, and the two must stay equal or clicks would miss the painted buttons.
    const QRect carte = o.rect.adjusted(0, 0, -1, -8);
    elementsTransport::fondCarte(p, o, carte, th.separateur);
    const QRect badge(carte.left() + 14, carte.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(theme::estSombre() ? QColor(0x2A, 0x3B, 0x63) : QColor(0xE3, 0xE8, 0xF2));
    p->drawEllipse(badge);
    valise(*p, QRectF(badge).adjusted(9, 9, -9, -9), theme::estSombre() ? QColor(0xC5, 0xD3, 0xF0) : th.lien);
    const auto [crayon, bin] = servicesTransportScreen::boutons(carte);
    const int x = badge.right() + 12;
    // The text gets what is left between the badge and the pencil, with 8 px of air before the
    // pencil. Longer texts are elided to this width, so they never run under the buttons.
    const int w = crayon.left() - 8 - x;
    QFont gras = o.font;
    gras.setBold(true);
    const QFontMetrics fmg(gras), fm(o.font);
    // Centres the two lines as one block. With both fonts 16 px high the block is 16 + 16 + 2 = 34
    // px, so it starts 17 px above the card's centre.
    const int y = carte.center().y() - (fmg.height() + fm.height() + 2) / 2;
    p->setFont(gras);
    p->setPen(th.texte);
    p->drawText(QRect(x, y, w, fmg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fmg.elidedText(enTexte::champ(r, "libelle"), Qt::ElideRight, w));
    QString sous = ServicesTransportScreen::montantAffiche(r.value(QStringLiteral("montant"))) +
                   QLatin1Char(' ') + enTexte::champ(r, "devise");
    if (!enTexte::champ(r, "description").isEmpty())
      sous += QStringLiteral("  ·  ") + enTexte::champ(r, "description");
    p->setFont(o.font);
    p->setPen(th.discret);
    p->drawText(QRect(x, y + fmg.height() + 2, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(sous, Qt::ElideRight, w));
    peindreBoutons(p, carte, o.font);
    p->restore();
  }

  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    // Acts on the release, anywhere in a card but only in the actions column of the table.
    // Releases outside both buttons, or with another mouse button, go on to the base class.
    if (e->type() == QEvent::MouseButtonRelease && (!_tableau || i.column() == kColActions)) {
      const auto* me = static_cast<QMouseEvent*>(e);
      const auto [crayon, bin] =
          servicesTransportScreen::boutons(_tableau ? o.rect : o.rect.adjusted(0, 0, -1, -8));
      if (me->button() == Qt::LeftButton && crayon.contains(me->position().toPoint())) {
        // The table's index belongs to the Entetes proxy, yet its row number holds for the model
        // too, since an identity proxy keeps the order. A sorting proxy in its place would need a
        // mapping here.
        _modifier(i.row());
        // True tells the view that the release has been handled.
        return true;
      }
      if (me->button() == Qt::LeftButton && bin.contains(me->position().toPoint())) {
        _supprimer(i.row());
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

 private:
  ModeleLignes* _m;
  bool _tableau;
  Action _modifier, _supprimer;
};

// The price heading stands right, over its figures.
class Entetes : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Answers the alignment role only, and for the horizontal heading only; the heading texts still
  // come from the source model. Section 1 is the price, matching the right alignment that the
  // model gives its cells.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole)
      return int((section == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return QIdentityProxyModel::headerData(section, o, role);
  }
};

// Makes setViewportMargins public: it is protected in QAbstractScrollArea, and the screen sets the
// margins from outside the view.
class Vue : public QListView {
 public:
  using QAbstractScrollArea::setViewportMargins;
  using QListView::QListView;
};

class IconeValise : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    valise(p, QRectF(rect()).adjusted(4, 4, -4, -4), theme::couleurs().discret);
  }
};

// The colours are written into the text for the theme of the moment. The sheet does not follow a
// later theme change by itself, so changeEvent() builds it again.
QString enTete() {
  const bool sombre = theme::estSombre();
  return QStringLiteral(
             "QHeaderView::section { background: %1; color: %2; font-weight: bold; border: none;"
             " padding: 8px; }")
      .arg(sombre ? QStringLiteral("#2A3B63") : QStringLiteral("#E3E8F2"),
           sombre ? QStringLiteral("#FFFFFF") : QStringLiteral("#002060"));
}
}  // namespace
}  // namespace servicesTransportScreen

ServicesTransportScreen::ServicesTransportScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ServicesTransportScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Services supplémentaires")));

  // The order of the pages is a contract with afficher(), which selects them by number: 0 while
  // loading, then the empty page at 1, the cards at 2 and the table at 3. A page added between
  // them shifts those numbers.
  _pile = elementsTransport::pileAttente(this);

  auto* vide = new QWidget(_pile);
  vide->setObjectName(QStringLiteral("vide"));
  auto* lv = disposition::colonne(vide, {48, 0, 48, 0}, 10);
  lv->addStretch(1);
  auto* icone = new servicesTransportScreen::IconeValise(vide);
  icone->setFixedSize(56, 56);
  icone->setObjectName(QStringLiteral("iconeVide"));
  lv->addWidget(icone, 0, Qt::AlignCenter);
  auto* titre = libelle::enveloppe(QStringLiteral("Aucun service supplémentaire"), vide, "sous-titre");
  titre->setWordWrap(false);
  titre->setAlignment(Qt::AlignCenter);
  lv->addWidget(titre);
  auto* aide = libelle::enveloppe(
      QStringLiteral(
          "Déclarez ici ce que vous facturez en plus du siège : bagage au-delà d'un poids, colis, place "
          "cabine. Ils seront proposés à cocher au moment de vendre la place, et le total du billet se "
          "fera tout seul."),
      vide, "discret");
  aide->setObjectName(QStringLiteral("aideVide"));
  aide->setAlignment(Qt::AlignCenter);
  lv->addWidget(aide);
  lv->addStretch(2);
  _pile->addWidget(vide);

  // One model serves both views, so a single remplacer() refreshes cards and table together. The
  // column numbers follow the headings given at the end of this call.
  _modele = new ModeleLignes(QStringLiteral("iu"),
                             [](const Row& r, int colonne, int role) -> QVariant {
                               if (role == Qt::TextAlignmentRole && colonne == 1)
                                 return int(Qt::AlignRight | Qt::AlignVCenter);
                               if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
                               switch (colonne) {
                                 case 0:
                                   return enTexte::champ(r, "libelle");
                                 case 1:
                                   return montantAffiche(r.value(QStringLiteral("montant")));
                                 case 2:
                                   return enTexte::champ(r, "devise");
                                 case 3:
                                   return enTexte::champ(r, "description");
                                 default:
                                   // The actions cell has no text to display, as the delegate
                                   // paints its glyphs; only the accessible text names the two
                                   // actions.
                                   return role == Qt::AccessibleTextRole ? QStringLiteral("Modifier, Retirer")
                                                                         : QVariant();
                               }
                             },
                             this,
                             {QStringLiteral("Libellé"), QStringLiteral("Prix"), QStringLiteral("Devise"),
                              QStringLiteral("Précision"), QStringLiteral("Actions")});
  // Shared by the two delegates, so a card and a table row lead to the same form and the same
  // question.
  const auto modifier = [this](int rang) { _formulaire(_modele->ligne(rang)); };
  const auto supprimer = [this](int rang) {
    lancerTache(_supprimer(_modele->ligne(rang)), QStringLiteral("Services: retrait"));
  };

  auto* cartes = new servicesTransportScreen::Vue(_pile);
  // Room under the last card for the floating button.
  cartes->setViewportMargins(10, 10, 10, 90);
  _cartes = cartes;
  _cartes->setObjectName(QStringLiteral("cartes"));
  _cartes->setProperty("role", "transparent");
  _cartes->setFrameShape(QFrame::NoFrame);
  // Lets the view measure one card for all. This holds because sizeHint() depends on the font
  // alone; a card whose height varied with its row would need this turned off.
  _cartes->setUniformItemSizes(true);
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Hover events on the viewport let the view track the row under the pointer and flag it in the
  // style option, which paint() passes on to fondCarte.
  _cartes->viewport()->setAttribute(Qt::WA_Hover);
  _cartes->setModel(_modele);
  _cartes->setItemDelegate(
      new servicesTransportScreen::Delegue(_modele, false, modifier, supprimer, _cartes));
  // Activating a card, by keyboard for instance, opens the same form as its pencil.
  connect(_cartes, &QListView::activated, this,
          [this](const QModelIndex& i) { _formulaire(_modele->ligne(i.row())); });
  _pile->addWidget(_cartes);

  _tableau = new QTableView(_pile);
  _tableau->setObjectName(QStringLiteral("tableau"));
  // Wraps the shared model for the table alone; the cards use the model directly.
  auto* entetes = new servicesTransportScreen::Entetes(_tableau);
  entetes->setSourceModel(_modele);
  _tableau->setModel(entetes);
  _tableau->setItemDelegate(
      new servicesTransportScreen::Delegue(_modele, true, modifier, supprimer, _tableau));
  _tableau->verticalHeader()->hide();
  // The hidden vertical header still sets the height of the rows: 44 px, enough for the 34 px
  // buttons.
  _tableau->verticalHeader()->setDefaultSectionSize(44);
  _tableau->setShowGrid(false);
  _tableau->setSelectionBehavior(QAbstractItemView::SelectRows);
  _tableau->setAlternatingRowColors(true);
  // The 24 px are the left and right margins of 12 px around the table in its scrolling page. At
  // the narrowest width where afficher() picks the table, it therefore asks for no more than the
  // screen has.
  _tableau->setMinimumWidth(kLargeurTableau - 24);
  _tableau->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* h = _tableau->horizontalHeader();
  // Label and description share the width that the other columns leave.
  h->setSectionResizeMode(0, QHeaderView::Stretch);
  h->setSectionResizeMode(3, QHeaderView::Stretch);
  h->setSectionResizeMode(servicesTransportScreen::kColActions, QHeaderView::Fixed);
  // The two buttons with their gap and right margin take 34 + 4 + 34 + 8 = 80 px, so 100 leaves
  // some air on the left. The section is fixed so that the user cannot drag it narrower than that.
  h->resizeSection(servicesTransportScreen::kColActions, 100);
  h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  h->setHighlightSections(false);
  auto* cadre = defilement::zone(_pile, QStringLiteral("cadreTableau"));
  auto* interieur = surface::fond(nullptr, "transparent");
  // The bottom margin of 80 px keeps the end of the table clear of the floating button, as the
  // cards' viewport margin does.
  auto* li = disposition::colonne(interieur, {12, 12, 12, 80});
  li->addWidget(_tableau);
  cadre->setWidget(interieur);
  _pile->addWidget(cadre);
  racine->addWidget(_pile, 1);

  // Belongs to no layout: it floats over the pages, and resizeEvent() places it.
  _ajouter = bouton::simple(QStringLiteral("+  Ajouter"), this, "primaire", QStringLiteral("ajouter"));
  _ajouter->setProperty("forme", "pilule");
  _ajouter->setMinimumHeight(48);
  _ajouter->setAccessibleName(QStringLiteral("Ajouter"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _formulaire(); });
  clavier::retour(this);
  clavier::premierFocus(this, _ajouter);
  _tableau->horizontalHeader()->setStyleSheet(servicesTransportScreen::enTete());
  afficher();
  lancerTache(_charger(), QStringLiteral("ServicesTransportScreen"));
  // Gives the reload to run for the services_transport table. It may start while another load is
  // waiting, a case that _charger sorts out with its generation number.
  suiviReception::suivre(this, {QStringLiteral("services_transport")}, [this] { return _charger(); });
}

ServicesTransportScreen::~ServicesTransportScreen() = default;

// Used by the card and by the table's price cell, so that a price reads the same in both.
QString ServicesTransportScreen::montantAffiche(const QVariant& montant) {
  return montants::formatMontantDocument(TransportApi::nombre(montant));
}

bool ServicesTransportScreen::enTableau() const { return width() >= kLargeurTableau; }

// The button needs placing again at each size, and the new width may cross the limit between cards
// and table, so the page is chosen again too.
void ServicesTransportScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  boutonFlottant::placer(_ajouter, this);
  afficher();
}

// Setting the header's sheet sends a style change to the header, not to this screen, so this does
// not call itself in a loop.
void ServicesTransportScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
    _tableau->horizontalHeader()->setStyleSheet(servicesTransportScreen::enTete());
}

// Derives the page from the current state alone, so it can be called at any time and must be
// called after _chargement or _lignes changes. Loading is tested first: otherwise an empty list
// would be announced before the rows have been read.
void ServicesTransportScreen::afficher() {
  if (_chargement)
    _pile->setCurrentIndex(0);
  else if (_lignes.isEmpty())
    _pile->setCurrentIndex(1);
  else
    _pile->setCurrentIndex(enTableau() ? 3 : 2);
}

QCoro::Task<> ServicesTransportScreen::_charger() {
  QPointer<ServicesTransportScreen> self(this);
  // Numbers this load. If load 1 is waiting when load 2 starts, _generation becomes 2; load 1 then
  // resumes with 1, differs and leaves without touching the rows or the flag. Load 2 alone fills
  // the list and ends the waiting page.
  const int generation = ++_generation;
  _chargement = true;
  afficher();
  Rows lignes;
  QString echec;
  try {
    lignes = co_await donneesServices::charger(donneesServices::enLigne());
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // The QPointer must be tested first: _generation is a member, and reading it after the screen is
  // gone would touch freed memory.
  if (!self || generation != _generation) co_return;
  if (!echec.isEmpty()) _dire(QStringLiteral("Chargement impossible : ") + echec, true);
  _lignes = lignes;
  _modele->remplacer(_lignes);
  _chargement = false;
  afficher();
}

void ServicesTransportScreen::_dire(const QString& texte, bool erreur) {
  // A screen that is not visible stays silent, so a background reload does not raise messages over
  // another page.
  if (!isVisible()) return;
  const QColor fond = erreur ? theme::kRougeErreur : QColor();
  if (BarreMessage* b = BarreMessage::montrer(this, texte, 5000, fond))
    b->setProperty("couleur", erreur ? fond : theme::couleurs().fondInfo);
}

// Builds the form and returns it without waiting for an answer: no row means a new service, a row
// fills the fields for a change. The object names set here are how sauverDialogue finds the fields
// again, so rename them in both places.
QDialog* ServicesTransportScreen::_formulaire(const std::optional<Row>& ligne) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("formulaireService"));
  d->setWindowTitle(ligne ? QStringLiteral("Modifier le service") : QStringLiteral("Nouveau service"));
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* racine = disposition::colonne(d, {});
  auto* defile = defilement::zone(d);
  auto* corps = surface::fond(nullptr, "transparent");
  auto* l = disposition::colonne(corps, {22, 18, 22, 14}, 8);
  l->addWidget(libelle::enveloppe(d->windowTitle(), corps, "titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Libellé"), corps, "petit"));
  // Shares its name with the namespace libelle. The later libelle::enveloppe calls still compile,
  // because a name before :: is looked up among namespaces and types, not variables.
  auto* libelle = new QLineEdit(corps);
  libelle->setObjectName(QStringLiteral("libelle"));
  libelle->setAccessibleName(QStringLiteral("Libellé"));
  libelle->setPlaceholderText(QStringLiteral("Bagage, colis, place cabine…"));
  libelle->setMinimumHeight(40);
  l->addWidget(libelle);
  auto* ligneMontant = new QHBoxLayout;
  auto* colPrix = new QVBoxLayout;
  colPrix->addWidget(libelle::enveloppe(QStringLiteral("Prix"), corps, "petit"));
  auto* prix = new QLineEdit(corps);
  prix->setObjectName(QStringLiteral("prix"));
  prix->setAccessibleName(QStringLiteral("Prix"));
  prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  prix->setMinimumHeight(40);
  colPrix->addWidget(prix);
  auto* colDevise = new QVBoxLayout;
  colDevise->addWidget(libelle::enveloppe(QStringLiteral("Devise"), corps, "petit"));
  auto* devise = new QLineEdit(corps);
  devise->setObjectName(QStringLiteral("devise"));
  devise->setAccessibleName(QStringLiteral("Devise"));
  devise->setMinimumHeight(40);
  // setText() sends the cursor to the end, so its position is kept and put back: typing "s"
  // between U and D gives "UsD", then "USD" with the cursor still at 2. textEdited fires for the
  // user's edits only, so setText() does not call this again.
  connect(devise, &QLineEdit::textEdited, devise, [devise](const QString& t) {
    const int pos = devise->cursorPosition();
    devise->setText(t.toUpper());
    devise->setCursorPosition(pos);
  });
  colDevise->addWidget(devise);
  colDevise->addStretch(1);
  ligneMontant->addLayout(colPrix, 2);
  ligneMontant->addLayout(colDevise, 1);
  l->addLayout(ligneMontant);
  l->addWidget(libelle::enveloppe(QStringLiteral("Précision (facultatif)"), corps, "petit"));
  auto* precision = new QPlainTextEdit(corps);
  precision->setObjectName(QStringLiteral("precision"));
  precision->setAccessibleName(QStringLiteral("Précision (facultatif)"));
  precision->setPlaceholderText(QStringLiteral("Au-delà de 20 kg"));
  // Tab moves on to the buttons instead of being typed into the text.
  precision->setTabChangesFocus(true);
  // Two lines of text plus 20 px for frame and margins: 52 px with a line spacing of 16.
  precision->setFixedHeight(2 * precision->fontMetrics().lineSpacing() + 20);
  l->addWidget(precision);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), corps, "discret", QStringLiteral("annuler"));
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), corps, "primaire", QStringLiteral("enregistrer"));
  enregistrer->setMinimumWidth(130);
  // Child of the button, so it is drawn over it and sauverDialogue can find it there. It stays
  // hidden until a write starts.
  auto* anneau = new Anneau(18, enregistrer);
  anneau->setObjectName(QStringLiteral("anneauEnregistrer"));
  anneau->setCouleur(Qt::white);
  anneau->hide();
  boutons->addWidget(annuler);
  boutons->addWidget(enregistrer);
  l->addLayout(boutons);
  defile->setWidget(corps);
  racine->addWidget(defile);
  // The whole form shows when the window has room; it scrolls when it has not.
  const int hauteur = corps->sizeHint().height() + 40;
  d->resize(460, window() ? std::min(hauteur, window()->height() - 40) : hauteur);

  const QString deviseFirme = preferencesTransport::lire("devise");
  if (ligne) {
    libelle->setText(enTexte::champ(*ligne, "libelle"));
    // Uses the field's own text form rather than montantAffiche, since lirePrix has to read this
    // text back on saving.
    prix->setText(
        elementsTransport::texteChamp(TransportApi::nombre(ligne->value(QStringLiteral("montant")))));
    precision->setPlainText(enTexte::champ(*ligne, "description"));
    // A stored service without a currency opens with the firm's, which is then written if the form
    // is saved.
    devise->setText(enTexte::champ(*ligne, "devise").isEmpty() ? deviseFirme
                                                               : enTexte::champ(*ligne, "devise"));
  } else {
    devise->setText(deviseFirme);
  }
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // The row is copied into the lambda, so it outlives the caller's reference. The raw d is valid
  // here because the button that sends the signal is a child of the dialog.
  connect(enregistrer, &QPushButton::clicked, this, [this, d, ligne] {
    lancerTache(sauverDialogue(QPointer<QDialog>(d), ligne), QStringLiteral("Services: enregistrement"));
  });
  // Deletion waits for the event loop, so code still running when the dialog finishes can use it.
  // The QPointers held by coroutines turn null afterwards.
  connect(d, &QDialog::finished, d, &QObject::deleteLater);
  clavier::retour(d);
  clavier::premierFocus(d, libelle);
  // The dialog is passed as a parameter, not captured. The lambda is a temporary that dies at the
  // end of this statement, and its captures with it, while a parameter is copied into the
  // coroutine's frame and lasts as long as the task.
  lancerTache([](QDialog* dlg) -> QCoro::Task<> { co_await dialogueDate::attendre(dlg); }(d),
              QStringLiteral("Services: formulaire"));
  libelle->setFocus();
  return d;
}

// Checks the fields, writes, and closes the dialog only on success. After a refusal or a failed
// write the form stays open with what was typed, ready for another try.
QCoro::Task<> ServicesTransportScreen::sauverDialogue(QPointer<QDialog> d, std::optional<Row> ligne) {
  QPointer<ServicesTransportScreen> self(this);
  if (!d) co_return;
  auto* libelle = d->findChild<QLineEdit*>(QStringLiteral("libelle"));
  auto* prix = d->findChild<QLineEdit*>(QStringLiteral("prix"));
  auto* devise = d->findChild<QLineEdit*>(QStringLiteral("devise"));
  auto* precision = d->findChild<QPlainTextEdit*>(QStringLiteral("precision"));
  auto* enregistrer = d->findChild<QPushButton*>(QStringLiteral("enregistrer"));
  auto* annuler = d->findChild<QPushButton*>(QStringLiteral("annuler"));
  // The disabled button doubles as the lock: a second call during a write stops here, so one form
  // cannot write twice at once.
  if (!enregistrer->isEnabled()) co_return;
  const QString l = libelle->text().trimmed();
  if (l.isEmpty()) {
    _dire(QStringLiteral("Le libellé est obligatoire"), true);
    co_return;
  }
  // Removes the mark of an earlier try before the price is read again, or a corrected price would
  // keep its old refusal.
  erreurChamp::effacer(prix);
  // An empty field passes as 0, so a free service can be saved; only a text that cannot be a price
  // is refused.
  const lecteurNombre::MontantSaisi montant = donneesServices::lirePrix(prix->text());
  if (!montant) {
    erreurChamp::montrer(prix, montant.refus);
    _dire(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus), true);
    co_return;
  }
  enregistrer->setEnabled(false);
  annuler->setEnabled(false);
  // The ring takes the place of the caption, centred by hand as the button has no layout: 18 px
  // wide in a button of 130, it goes to x = (130 - 18) / 2 = 56.
  enregistrer->setText(QString());
  auto* anneau = enregistrer->findChild<Anneau*>();
  anneau->move((enregistrer->width() - anneau->width()) / 2, (enregistrer->height() - anneau->height()) / 2);
  anneau->show();
  QCoro::Task<bool> ecriture = _enregistrer(l, *montant, donneesServices::devise(devise->text()),
                                            precision->toPlainText().trimmed(), ligne);
  const bool ok = co_await std::move(ecriture);
  // Screen and dialog can each disappear during the write, and the widget pointers found above are
  // children of the dialog, so both are tested before any is used.
  if (!self || !d) co_return;
  anneau->hide();
  enregistrer->setText(QStringLiteral("Enregistrer"));
  enregistrer->setEnabled(true);
  annuler->setEnabled(true);
  if (ok) d->accept();
}

// Returns whether the service was written, not whether the reload went well: _charger reports its
// own failure. The row, if there is one, only supplies the iu, and an empty iu makes the data
// layer create a new service.
QCoro::Task<bool> ServicesTransportScreen::_enregistrer(QString libelle, double montant, QString devise,
                                                        QString description, std::optional<Row> ligne) {
  QPointer<ServicesTransportScreen> self(this);
  QString echec;
  try {
    const QString iu = ligne ? enTexte::champ(*ligne, "iu") : QString();
    // Named, not a temporary of the co_await expression, which GCC destroys twice.
    QCoro::Task<QString> ecriture =
        donneesServices::enregistrer(donneesServices::enLigne(), libelle, montant, devise, description, iu);
    co_await std::move(ecriture);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // With the screen gone there is nowhere to report to. The caller tests its own pointer before
  // reading the result, so false closes nothing here.
  if (!self) co_return false;
  if (!echec.isEmpty()) {
    _dire(QStringLiteral("Enregistrement impossible : ") + echec, true);
    co_return false;
  }
  // Reads the list again rather than patching the model, so the new or renamed service takes its
  // place in the order of labels.
  co_await _charger();
  if (!self) co_return true;
  _dire(ligne ? QStringLiteral("Service modifié") : QStringLiteral("Service ajouté"));
  co_return true;
}

// Takes the row by value. The list may be reloaded while the question is open, and a row number
// could then point to another service; the copy keeps the label shown and the iu withdrawn
// together.
QCoro::Task<> ServicesTransportScreen::_supprimer(Row ligne) {
  QPointer<ServicesTransportScreen> self(this);
  const QString libelle = enTexte::champ(ligne, "libelle");
  const bool oui = co_await elementsTransport::confirmer(
      this, QStringLiteral("Retirer ce service ?"),
      QStringLiteral("« ") + libelle +
          QStringLiteral(" » ne sera plus proposé à la vente. Les billets déjà émis ne changent pas."),
      QStringLiteral("Annuler"), QStringLiteral("Retirer"));
  if (!self || !oui) co_return;
  QString echec;
  try {
    co_await donneesServices::supprimer(donneesServices::enLigne(), enTexte::champ(ligne, "iu"));
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!self) co_return;
  if (!echec.isEmpty()) {
    _dire(QStringLiteral("Suppression impossible : ") + echec, true);
    co_return;
  }
  // The reload makes the row disappear, since charger only reads services whose status is still 0.
  co_await _charger();
  if (self) _dire(QStringLiteral("Service retiré"));
}
