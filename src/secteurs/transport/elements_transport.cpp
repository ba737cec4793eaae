/*
 * Builds the widgets, dialogs and icons that the transport screens share, and runs their manual
 * transfers. Exporting and importing take one path: an optional period is asked for, a waiting
 * dialog covers the request, then the outcome is shown on the screen. The title bar of a register
 * ties its menu to that path and reloads the list after a successful import. Because a screen can
 * be destroyed while a coroutine is suspended, the coroutines here hold guarded pointers and test
 * them after waiting. Object names matter as well as looks, since the style rules and some lookups
 * depend on them.
 */
#include "secteurs/transport/elements_transport.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/barre_accueil.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "sync/periode_dialogs.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/icone_calendrier.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/surface.h"
#include "ui/theme.h"

// Named: a coroutine frame of this file's public functions holds it.
namespace elementsTransportDetail {
// The period dialog's state while it is open.
class PeriodeDialogue : public QDialog {
 public:
  // iso only selects how the chosen days are written on the two buttons; the result is a pair of
  // QDate values in both cases.
  PeriodeDialogue(QWidget* parent, bool iso)
      : QDialog(parent), _format(iso ? formatsDate::kJourStocke : formatsDate::kJour) {
    setObjectName(QStringLiteral("selectionPeriode"));
    setWindowTitle(QStringLiteral("Sélectionner la période"));
    setModal(true);
    setMinimumWidth(380);
    auto* racine = disposition::colonne(this, {});
    auto* defile = defilement::zone(this);
    auto* interieur = surface::fond(nullptr, "transparent");
    auto* l = disposition::colonne(interieur, {20, 18, 20, 14}, 10);
    auto* titre = libelle::enveloppe(QStringLiteral("Sélectionner la période"), interieur, "titre");
    l->addWidget(titre);
    _debut = ligne(interieur, QStringLiteral("dateDebut"));
    _fin = ligne(interieur, QStringLiteral("dateFin"));
    l->addWidget(_debut);
    l->addWidget(_fin);
    auto* rangee = new QHBoxLayout;
    rangee->addStretch();
    auto* annuler =
        bouton::simple(QStringLiteral("Annuler"), interieur, "discret", QStringLiteral("annuler"));
    _valider = bouton::simple(QStringLiteral("Valider"), interieur, "primaire", QStringLiteral("valider"));
    rangee->addWidget(annuler);
    rangee->addWidget(_valider);
    l->addLayout(rangee);
    l->addStretch();
    defile->setWidget(interieur);
    racine->addWidget(defile);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(_valider, &QPushButton::clicked, this, &QDialog::accept);
    // A slot cannot be awaited, so each picker runs as a task of its own.
    connect(_debut, &QPushButton::clicked, this,
            [this] { lancerTache(choisir(true), QStringLiteral("Période")); });
    connect(_fin, &QPushButton::clicked, this,
            [this] { lancerTache(choisir(false), QStringLiteral("Période")); });
    clavier::retour(this);
    clavier::premierFocus(this, _debut);
    // Must come after the three buttons exist: it writes the placeholder texts and disables
    // Valider, as no day has been chosen yet.
    afficher();
  }
  // Gives nothing until both days are chosen. The same test enables Valider, so an accepted dialog
  // has a full period.
  std::optional<PeriodeTransfert> periode() const {
    if (!_jourDebut.isValid() || !_jourFin.isValid()) return std::nullopt;
    return PeriodeTransfert{_jourDebut, _jourFin};
  }

 private:
  static QPushButton* ligne(QWidget* parent, const QString& nom) {
    auto* b = new QPushButton(parent);
    b->setObjectName(nom);
    b->setProperty("role", "secondaire");
    b->setIcon(iconeCalendrier::filaire());
    b->setMinimumHeight(40);
    return b;
  }
  void afficher() {
    _debut->setText(_jourDebut.isValid() ? QStringLiteral("Début: ") + _jourDebut.toString(_format)
                                         : QStringLiteral("Date de début"));
    _fin->setText(_jourFin.isValid() ? QStringLiteral("Fin: ") + _jourFin.toString(_format)
                                     : QStringLiteral("Date de fin"));
    _valider->setEnabled(periode().has_value());
  }
  QCoro::Task<> choisir(bool debut) {
    QPointer<PeriodeDialogue> self(this);
    // Today is the latest day either picker offers, and also the day it opens on when that end has
    // not been chosen yet.
    const QDate aujourdhui = horloge::maintenant().date();
    // Nothing ties the end to lie after the start beyond where its picker begins.
    const QDate min = debut || !_jourDebut.isValid() ? QDate(2020, 1, 1) : _jourDebut;
    const QDate choisi = debut ? _jourDebut : _jourFin;
    const QString titre = debut ? QStringLiteral("Date de début") : QStringLiteral("Date de fin");
    QCoro::Task<std::optional<QDate>> choix =
        choisirDateSync(this, titre, choisi.isValid() ? choisi : aujourdhui, min, aujourdhui);
    const std::optional<QDate> d = co_await std::move(choix);
    // The dialog may be gone once the picker returns, so it is tested before any member is
    // touched. A dismissed picker gives no day and the earlier choice stays.
    if (!self || !d) co_return;
    (debut ? _jourDebut : _jourFin) = *d;
    afficher();
  }

  QString _format;
  QDate _jourDebut, _jourFin;
  QPushButton* _debut;
  QPushButton* _fin;
  QPushButton* _valider;
};

}  // namespace elementsTransportDetail

namespace {
using elementsTransportDetail::PeriodeDialogue;
}  // namespace

namespace elementsTransport {
namespace {
// Neither Escape nor a click beside it closes the wait: only the end of the request does.
class AttenteDialogue : public QDialog {
 public:
  explicit AttenteDialogue(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {}
  // QDialog routes both Escape and a close request through reject, so an empty body keeps the
  // dialog open. AttenteTransfert::fermer hides the dialog directly for that reason.
  void reject() override {}
};

// A Toast outcome is attached to the window, so it does not depend on the screen being visible;
// the others go through message, green for a success and red for a failure.
void montrerIssue(QWidget* ecran, const IssueTransfert& issue) {
  using G = IssueTransfert::Genre;
  if (issue.genre == G::Toast) {
    Avis::toast(issue.texte, Avis::Longueur::Courte, std::nullopt, ecran ? ecran->window() : nullptr);
    return;
  }
  elementsTransport::message(
      ecran, issue.texte,
      issue.genre == G::Succes ? elementsTransport::Ton::Ajout : elementsTransport::Ton::Echec);
}

// Only the pointer to membre survives the waits, so it must point to a descriptor that outlives
// the task. The screen is guarded instead, as it may close at any wait.
QCoro::Task<IssueTransfert> transferer(QWidget* ecran, const MembreTransfert* membre, bool envoi) {
  QPointer<QWidget> e(ecran);
  std::optional<PeriodeTransfert> periode;
  if (membre->periode) {
    // The stored date format is shown in just one case, sending passengers, which is recognised by
    // the address of its descriptor.
    periode =
        co_await elementsTransport::choisirPeriode(ecran, envoi && membre == &transfertManuel::kPassagers);
    // A cancelled period returns an outcome with empty text before montrerIssue is reached, so
    // nothing is displayed and no transfer starts.
    if (!periode) co_return IssueTransfert{IssueTransfert::Genre::Toast, QString(), 0};
  }
  IssueTransfert issue;
  // The screen can disappear while the period is being chosen; the transfer is then not started.
  if (!e) co_return IssueTransfert{IssueTransfert::Genre::Toast, QString(), 0};
  {
    // The block bounds the life of the wait: if the transfer throws, the destructor closes the
    // dialog. On the normal path fermer has already run and the destructor finds nothing left to
    // do.
    elementsTransport::AttenteTransfert attente(e);
    if (envoi)
      issue = co_await transfertManuel::envoyer(*membre, periode);
    else
      issue = co_await transfertManuel::recevoir(*membre, periode);
    attente.fermer();
  }
  // With the screen gone only the message is skipped; the caller still receives the outcome.
  if (e) montrerIssue(e, issue);
  co_return issue;
}
}  // namespace

// Echec leaves the switch for the final return, which also serves any value outside the
// enumeration. Without a default label, the compiler can warn when a new Ton is not handled.
QColor couleur(Ton ton) {
  switch (ton) {
    case Ton::Ajout:
      return theme::kVertSucces;
    case Ton::Modification:
      return QColor(0x15, 0x65, 0xC0);
    case Ton::Refus:
      return theme::kOrangeAvertissement;
    case Ton::Echec:
      break;
  }
  return theme::kRougeErreur;
}

void message(QWidget* ecran, const QString& texte, Ton ton) {
  // A result that arrives after the user has left the page is dropped, not shown over another one.
  if (!ecran || !ecran->isVisible()) return;
  if (BarreMessage* b = BarreMessage::montrer(ecran, texte, kDureeMessageMs, couleur(ton)))
    b->setProperty("couleur", couleur(ton));
}

QCoro::Task<bool> confirmer(QWidget* ecran, QString titre, QString texte, QString non, QString oui) {
  return questionConfirmation::demander(ecran, QStringLiteral("confirmation"), std::move(titre),
                                        std::move(texte), std::move(non), std::move(oui), 380);
}

// corps must not be null: it receives the layout to fill, while the dialog itself is returned.
QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** corps) {
  const FeuilleBas f = feuilleBas(ecran, nom, titre);
  *corps = f.corps;
  return f.dialogue;
}

// corps must already be installed on a widget, which becomes the parent of both labels. The fixed
// width of the left one lines up the values of successive rows, and the value's object name comes
// from its label, such as "detail_Montant".
void ligneDetail(QVBoxLayout* corps, const QString& libelle, const QString& valeur) {
  auto* ligne = new QHBoxLayout;
  // A name before :: is looked up among namespaces and types only, so the parameter libelle does
  // not hide the namespace of the same name.
  auto* l = libelle::enveloppe(libelle, corps->parentWidget(), "discret");
  l->setFixedWidth(120);
  QFont f = l->font();
  f.setWeight(QFont::DemiBold);
  l->setFont(f);
  auto* v = libelle::enveloppe(valeur, corps->parentWidget());
  v->setObjectName(QStringLiteral("detail_") + libelle);
  v->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ligne->addWidget(l, 0, Qt::AlignTop);
  ligne->addWidget(v, 1);
  corps->addLayout(ligne);
}

VueVide vueVide(QWidget* parent, const QString& glyphe, QLineEdit* recherche) {
  auto* vide = new QWidget(parent);
  vide->setObjectName(QStringLiteral("vide"));
  auto* lv = new QVBoxLayout(vide);
  // One share of the free space goes above and two below, so the block sits a little higher than
  // the middle.
  lv->addStretch(1);
  auto* icone = new QLabel(glyphe, vide);
  icone->setObjectName(QStringLiteral("iconeVide"));
  icone->setProperty("role", "discret");
  QFont fi = icone->font();
  fi.setPointSizeF(fi.pointSizeF() * 3.5);
  icone->setFont(fi);
  icone->setAlignment(Qt::AlignCenter);
  lv->addWidget(icone);
  auto* texte = new QLabel(vide);
  texte->setObjectName(QStringLiteral("texteVide"));
  texte->setTextFormat(Qt::PlainText);
  texte->setProperty("role", "discret");
  texte->setAlignment(Qt::AlignCenter);
  texte->setWordWrap(true);
  lv->addWidget(texte);
  auto* effacer = bouton::simple(QStringLiteral("Effacer la recherche"), vide, "secondaire",
                                 QStringLiteral("effacerRecherche"));
  lv->addWidget(effacer, 0, Qt::AlignCenter);
  lv->addStretch(2);
  // Emptying the field also empties the query and shows every row again.
  QObject::connect(effacer, &QPushButton::clicked, recherche, &QLineEdit::clear);
  return {vide, icone, texte, effacer};
}

// Strong focus lets both Tab and a click reach the card, but nothing is connected here: the screen
// has to watch the card's events, for which appuiCarte gives the test. bord is the side as the
// style sheet spells it, such as "left" or "top".
QFrame* carteAccent(QWidget* parent, const QString& nom, const QString& titre, const QColor& couleur,
                    const char* bord) {
  auto* carte = carte::cadre(parent, nom);
  carte->setCursor(Qt::PointingHandCursor);
  carte->setFocusPolicy(Qt::StrongFocus);
  carte->setAccessibleName(titre);
  // Selecting by object name keeps the border off the labels inside the card, so nom must be
  // usable as a style selector. The focus rule repeats the accent side because its "border"
  // shorthand would otherwise replace it.
  carte->setStyleSheet(
      QStringLiteral("QFrame#%1 { border-%3: 4px solid %2; } QFrame#%1:focus { border: 2px solid "
                     "palette(highlight); border-%3: 4px solid %2; }")
          .arg(nom, couleur.name(), QLatin1String(bord)));
  return carte;
}

QLabel* iconeCarte(QWidget* carte, const QString& icone, const QColor& couleur, const QString& nom) {
  QLabel* i = libelleNomme(icone, carte, nom);
  i->setFixedSize(38, 38);
  i->setAlignment(Qt::AlignCenter);
  // The alpha runs from 0 to 255, so 46 tints the square at about 18 % of the card's colour.
  i->setStyleSheet(
      QStringLiteral("QLabel { background: rgba(%1, %2, %3, 46); border-radius: 10px; font-size: 18px; }")
          .arg(couleur.red())
          .arg(couleur.green())
          .arg(couleur.blue()));
  return i;
}

// The suffix makes the object names of one home distinct: "Bus" gives barreBus, titreBus,
// sousTitreBus, menuBus and defileBus. ecran must not have a layout yet, since this function
// installs one.
CadreAccueil cadreAccueil(QWidget* ecran, const QString& suffixe, std::function<void()> succursaleChangee,
                          int margeBas) {
  CadreAccueil c{};
  auto* racine = c.racine = new QVBoxLayout(ecran);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  const BarreAccueil barre = barreAccueil::creer(
      ecran, racine,
      {.nom = QStringLiteral("barre") + suffixe,
       .nomTitre = QStringLiteral("titre") + suffixe,
       .echelleTitre = 1.2,
       .nomSousTitre = QStringLiteral("sousTitre") + suffixe,
       .roleSousTitre = "petit",
       .marges = {16, 8, 12, 8},
       .succursaleChangee = std::move(succursaleChangee),
       .logo =
           [](QWidget* b) {
             auto* logo = new QLabel(b);
             logo->setObjectName(QStringLiteral("logoProduit"));
             logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(120, 40)));
             logo->setContentsMargins(8, 0, 8, 0);
             return logo;
           },
       .nomMenu = QStringLiteral("menu") + suffixe});
  c.titre = barre.titre;
  c.menu = barre.menu;

  c.defile = defilement::zone(ecran, QStringLiteral("defile") + suffixe);
  c.contenu = surface::fond(c.defile, "transparent");
  c.colonne = disposition::colonne(c.contenu, {16, 16, 16, margeBas}, 14);
  // The content receives its layout before it is handed to the scroll area, the order QScrollArea
  // requires for the content to show.
  c.defile->setWidget(c.contenu);
  // The viewport's events, resizes among them, go to ecran first; the screen must override
  // eventFilter to make use of them.
  c.defile->viewport()->installEventFilter(ecran);
  racine->addWidget(c.defile, 1);
  return c;
}

// Only the exact codes "USD" and "EURO" are replaced by a symbol; any other, such as "FC", is
// printed as it stands.
QString formatDevise(const QString& devise, double montant) {
  QString symbole = devise;
  if (devise == QLatin1String("USD"))
    symbole = QStringLiteral("$");
  else if (devise == QLatin1String("EURO"))
    symbole = QStringLiteral("€");
  return montants::formatDeviseDevant(montant, symbole);
}

// The comparison is exact, so an unknown, empty or lower-case code gets the grey at the end.
QColor couleurDevise(const QString& devise) {
  if (devise == QLatin1String("USD")) return QColor(0x2E, 0x7D, 0x32);
  if (devise == QLatin1String("FC")) return QColor(0x15, 0x65, 0xC0);
  if (devise == QLatin1String("EURO")) return QColor(0xC4, 0x5A, 0x00);
  if (devise == QLatin1String("FCFA")) return QColor(0x7B, 0x1F, 0xA2);
  return QColor(0x61, 0x61, 0x61);
}

QString texteChamp(double valeur) {
  // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 gives "0,3", not a
  // long tail of digits. Trailing zeros are dropped, so 15 stays "15".
  QString t = QString::number(valeur, 'g', 15);
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

AttenteTransfert::AttenteTransfert(QWidget* ecran) {
  _dialogue = new AttenteDialogue(ecran ? ecran->window() : nullptr);
  _dialogue->setObjectName(QStringLiteral("attenteTransfert"));
  _dialogue->setAttribute(Qt::WA_StyledBackground);
  _dialogue->setProperty("role", "carte");
  _dialogue->setModal(true);
  auto* l = disposition::ligne(_dialogue, {28, 24, 28, 24});
  l->addWidget(new Anneau(34, _dialogue), 0, Qt::AlignCenter);
  // open returns at once, unlike exec, so the caller goes on to start its request while the dialog
  // blocks input to the window.
  _dialogue->open();
}

AttenteTransfert::~AttenteTransfert() { fermer(); }

// May be called several times: the pointer is cleared first, so a second call, including the
// destructor's, returns immediately. Deletion is left to the event loop, so events still pending
// for the dialog do not meet a freed object.
void AttenteTransfert::fermer() {
  if (!_dialogue) return;
  QDialog* d = _dialogue;
  _dialogue = nullptr;
  d->hide();
  d->deleteLater();
}

// Null once fermer has run.
QDialog* AttenteTransfert::dialogue() const { return _dialogue; }

QCoro::Task<std::optional<PeriodeTransfert>> choisirPeriode(QWidget* ecran, bool iso) {
  QPointer<elementsTransportDetail::PeriodeDialogue> d =
      new elementsTransportDetail::PeriodeDialogue(ecran ? ecran->window() : nullptr, iso);
  const int code = co_await attendreDialogueSync(d);
  // The dialog can be destroyed along with its window during the wait; that counts as a
  // cancellation, and the pointer is tested before the period is read.
  if (code != QDialog::Accepted || !d) co_return std::nullopt;
  co_return d->periode();
}

QCoro::Task<IssueTransfert> exporter(QWidget* ecran, const MembreTransfert* membre) {
  return elementsTransport::transferer(ecran, membre, true);
}

QCoro::Task<IssueTransfert> importer(QWidget* ecran, const MembreTransfert* membre) {
  return elementsTransport::transferer(ecran, membre, false);
}
// n must be at least 1, as it divides. Cards fill row by row: with five cards and n = 2, the last
// (i = 4) lands in row 2, column 0. colonnes remembers the current layout, so a resize that keeps
// the same count costs nothing; starting it at 0 forces the first placement.
void placerGrille(QGridLayout* grille, const QList<QFrame*>& cartes, int n, int* colonnes) {
  if (n == *colonnes) return;
  *colonnes = n;
  for (QFrame* c : cartes) grille->removeWidget(c);
  for (int i = 0; i < cartes.size(); ++i) grille->addWidget(cartes.at(i), i / n, i % n);
}

// Tells whether an event activates a card: a left button release, or Return, Enter or Space for
// the keyboard. The type is checked before each cast because the cast itself verifies nothing.
bool appuiCarte(QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease)
    return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
  if (e->type() != QEvent::KeyPress) return false;
  const int touche = static_cast<QKeyEvent*>(e)->key();
  return touche == Qt::Key_Return || touche == Qt::Key_Enter || touche == Qt::Key_Space;
}

void fondCarte(QPainter* p, const QStyleOptionViewItem& option, const QRect& carte, const QColor& bord) {
  const theme::Couleurs& th = theme::couleurs();
  QPainterPath chemin;
  // The half-pixel inset centres a one-pixel outline on whole pixels, which keeps its straight
  // sides sharp.
  chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p->fillPath(chemin, (option.state & QStyle::State_MouseOver) ? th.survol : th.surface);
  const bool focus = option.state & QStyle::State_HasFocus;
  p->setPen(QPen(focus ? th.anneau : bord, focus ? 2 : 1));
  p->drawPath(chemin);
}

// taille is in pixels of the 40 by 40 drawing, not of the icon on screen: in a list made by choix,
// whose icons are 20 wide, the letter appears at half that size. The circle leaves 2 pixels around
// it for its smoothed edge.
QIcon pastille(const QString& texte, const QColor& couleur, bool gras, int taille) {
  QPixmap px(40, 40);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur);
  p.drawEllipse(QRectF(2, 2, 36, 36));
  QFont f;
  if (gras) f.setBold(true);
  f.setPixelSize(taille);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, texte);
  return QIcon(px);
}

QIcon iconeRecherche() {
  return iconeTheme([](QPainter& g, const QSizeF& t, const QColor& c) {
    // The drawing uses a grid of 20 by 20 units, stretched to the requested size. The lens has its
    // centre at 8.25 and a radius of 4.75, so its rim crosses the diagonal near 11.6, and the
    // handle starts there at 11.8.
    g.scale(t.width() / 20, t.height() / 20);
    g.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    g.drawEllipse(QRectF(3.5, 3.5, 9.5, 9.5));
    g.drawLine(QPointF(11.8, 11.8), QPointF(16.5, 16.5));
  });
}

QLineEdit* champ(QVBoxLayout* l, QWidget* parent, const QString& nom, const QString& libelle, int hauteur) {
  l->addWidget(libelle::simple(libelle, parent, "petit"));
  auto* e = new QLineEdit(parent);
  e->setObjectName(nom);
  // The visible label is a separate widget with no buddy link to the field, so screen readers get
  // the text from here. choix does the same.
  e->setAccessibleName(libelle);
  e->setMinimumHeight(hauteur);
  l->addWidget(e);
  return e;
}

QComboBox* choix(QVBoxLayout* l, QWidget* parent, const QString& nom, const QString& libelle) {
  l->addWidget(libelle::simple(libelle, parent, "petit"));
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->setAccessibleName(libelle);
  c->setIconSize(QSize(20, 20));
  c->setMinimumHeight(40);
  l->addWidget(c);
  return c;
}

QLabel* libelleNomme(const QString& texte, QWidget* parent, const QString& nom) {
  QLabel* l = libelle::simple(texte, parent);
  // An empty name leaves the label without an object name.
  if (!nom.isEmpty()) l->setObjectName(nom);
  return l;
}

// The waiting page is added first, so it has index 0 and is the one shown until the caller
// switches. Pages added later take the following indexes.
QStackedWidget* pileAttente(QWidget* parent) {
  auto* pile = new QStackedWidget(parent);
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(34, attente), 0, Qt::AlignCenter);
  la->addStretch();
  pile->addWidget(attente);
  return pile;
}

QStackedWidget* pileRegistre(QWidget* parent, const QString& glyphe, QLineEdit* recherche, VueVide* vide) {
  QStackedWidget* pile = pileAttente(parent);
  *vide = vueVide(pile, glyphe, recherche);
  // The empty view becomes index 1, after the waiting page; the page a caller adds next gets index
  // 2.
  pile->addWidget(vide->page);
  return pile;
}

// Replaces what the arrow does. It is found by the object name "retour", and a bar without one is
// left as it is.
void dirigerRetour(QFrame* barre, QWidget* ecran, std::function<void()> retour) {
  auto* fleche = barre->findChild<QToolButton*>(QStringLiteral("retour"));
  if (!fleche) return;
  // Cuts the links from the click to ecran first; otherwise an earlier action bound to it would
  // run along with the new one.
  QObject::disconnect(fleche, &QToolButton::clicked, ecran, nullptr);
  QObject::connect(fleche, &QToolButton::clicked, ecran, std::move(retour));
}

// Without a membre the bar has only its title and way back: no transfer menu is made and recharger
// is not used.
QFrame* barreRegistre(QWidget* ecran, const QString& titre, const MembreTransfert* membre,
                      const QString& libelleExporter, std::function<QCoro::Task<>()> recharger) {
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(ecran, titre, &droite);
  // The registers leave by putting a new transport home in their place.
  const auto retour = [ecran] {
    // Outside a navigator the action does nothing.
    if (auto* n = Navigateur::de(ecran)) n->replace(QStringLiteral("TransportLogistiqueDashboard"));
  };
  dirigerRetour(barre, ecran, retour);
  // The keyboard's way back shares the arrow's action, so both leave the register in the same
  // manner.
  clavier::retour(ecran, retour);
  if (!membre) return barre;
  QMenu* menu = nullptr;
  QToolButton* bouton =
      boutonMenu(barre, QStringLiteral("menuRegistre"), QStringLiteral("menuTransfert"), &menu);
  QAction* importer = menu->addAction(QStringLiteral("Importer"));
  importer->setObjectName(QStringLiteral("Importer"));
  QAction* exporter = menu->addAction(libelleExporter);
  exporter->setObjectName(QStringLiteral("Exporter"));
  QObject::connect(importer, &QAction::triggered, ecran, [ecran, membre, recharger] {
    // The inner lambda captures nothing and takes its data as parameters, which are copied into
    // the coroutine frame. Captures would live in the temporary lambda, which is gone once the
    // task is first suspended.
    lancerTache(
        [](QPointer<QWidget> self, const MembreTransfert* m,
           std::function<QCoro::Task<>()> relire) -> QCoro::Task<> {
          const IssueTransfert i = co_await elementsTransport::importer(self, m);
          // A fetch changed the table: the list shows it at once.
          if (self && i.genre == IssueTransfert::Genre::Succes) co_await relire();
        }(ecran, membre, recharger),
        QStringLiteral("Importer"));
  });
  QObject::connect(exporter, &QAction::triggered, ecran, [ecran, membre] {
    lancerTache(
        [](QPointer<QWidget> self, const MembreTransfert* m) -> QCoro::Task<> {
          // The outcome is dropped here because transferer has already shown it.
          co_await elementsTransport::exporter(self, m);
        }(ecran, membre),
        QStringLiteral("Exporter"));
  });
  droite->addWidget(bouton);
  return barre;
}

void preparerListe(QListView* vue, ModeleLignes* modele) {
  vue->setObjectName(QStringLiteral("liste"));
  vue->setProperty("role", "transparent");
  vue->setFrameShape(QFrame::NoFrame);
  vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  vue->setSelectionMode(QAbstractItemView::SingleSelection);
  vue->setModel(modele);
  // Lets the viewport receive hover events, so that the row under the pointer can be drawn with
  // the hover colour of fondCarte.
  vue->viewport()->setAttribute(Qt::WA_Hover);
}

// Returns null when the model gives an empty row for rang, so the caller must allow for no menu.
// Otherwise the menu deletes itself on closing and the returned pointer must not be kept beyond
// that.
QMenu* menuCarte(QWidget* ecran, QListView* vue, ModeleLignes* modele, int rang, QPoint global,
                 std::function<void(const Row&)> modifier, std::function<void(qint64)> supprimer) {
  const Row ligne = modele->ligne(rang);
  if (ligne.isEmpty()) return nullptr;
  auto* menu = new QMenu(ecran);
  menu->setObjectName(QStringLiteral("menuCarte"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* m = menu->addAction(QStringLiteral("✎  Modifier"));
  m->setObjectName(QStringLiteral("Modifier"));
  QAction* s = menu->addAction(QStringLiteral("🗑  Supprimer"));
  s->setObjectName(QStringLiteral("Supprimer"));
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  // The row and its id are copied into the actions, so a list reloaded while the menu is open does
  // not change which row they act on.
  QObject::connect(m, &QAction::triggered, ecran, [modifier, ligne] { modifier(ligne); });
  QObject::connect(s, &QAction::triggered, ecran, [supprimer, id] { supprimer(id); });
  // A null point, (0, 0), stands for no position: the menu then opens at the centre of the row.
  // popup returns without waiting for a choice.
  menu->popup(global.isNull() ? vue->viewport()->mapToGlobal(vue->visualRect(modele->index(rang, 0)).center())
                              : global);
  return menu;
}

QToolButton* boutonMenu(QWidget* barre, const QString& nom, const QString& nomMenu, QMenu** menu) {
  auto* bouton = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, nom, "retour");
  bouton->setAccessibleName(QStringLiteral("Menu"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  *menu = new QMenu(bouton);
  (*menu)->setObjectName(nomMenu);
  // setMenu does not take ownership, which is why the menu was created with the button as its
  // parent.
  bouton->setMenu(*menu);
  return bouton;
}

// The icon and title come back empty through the two pointers, for the caller to fill, and the
// close button is returned unconnected. The title's stretch pushes that button to the right edge.
QToolButton* enteteFormulaire(QVBoxLayout* f, QWidget* parent, QLabel** icone, QLabel** titre) {
  auto* entete = new QHBoxLayout;
  *icone = new QLabel(parent);
  (*icone)->setObjectName(QStringLiteral("iconeFormulaire"));
  (*icone)->setProperty("role", "sous-titre");
  entete->addWidget(*icone);
  *titre = new QLabel(parent);
  (*titre)->setObjectName(QStringLiteral("titreFormulaire"));
  (*titre)->setProperty("role", "sous-titre");
  entete->addWidget(*titre, 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), parent,
                               QStringLiteral("fermerFormulaire"));
  fermer->setAccessibleName(QStringLiteral("Fermer"));
  entete->addWidget(fermer);
  f->addLayout(entete);
  return fermer;
}

// Returns the cancel button and gives the save button through sauver, without a text; neither is
// connected here. The name "enregistrer" is the one DestinationsPage searches for when Return is
// pressed in the amount, so the two must stay equal.
QPushButton* boutonsFormulaire(QVBoxLayout* f, QWidget* parent, QPushButton** sauver) {
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("ANNULER"), parent, "discret", QStringLiteral("annuler"));
  *sauver = new QPushButton(parent);
  (*sauver)->setObjectName(QStringLiteral("enregistrer"));
  (*sauver)->setProperty("role", "primaire");
  boutons->addWidget(annuler);
  boutons->addWidget(*sauver);
  f->addLayout(boutons);
  return annuler;
}

}  // namespace elementsTransport
